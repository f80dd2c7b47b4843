# Animation: the animator and the 2-D skeletal runtime, which read their data and pictures from the
# asset layer and draw through the renderer, and the tweens, which also reach the rect transforms and
# graphics of engine/ui.
client_link(${LAYER_TARGET} engine_assets engine_render engine_ui)
