# The sproto codec reads and writes the bytes of outside input: it also warns on every implicit
# conversion (cmake/ClientLayers.cmake).
target_compile_options(${LAYER_TARGET} PRIVATE ${CLIENT_CODEC_WARNINGS})
