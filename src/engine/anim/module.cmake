# Animation: the animator and the 2-D skeletal runtime, which read their data and pictures from the
# asset layer and draw through the renderer.
client_link(${LAYER_TARGET} engine_assets engine_render)
