# Animation: the animator and the 2-D skeletal runtime, which read their data and pictures from the
# asset layer.
client_link(${LAYER_TARGET} engine_assets)
