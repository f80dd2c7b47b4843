#The KCP control block does the arithmetic of outside sequence numbers and lengths : it also warns on
#every implicit conversion(cmake / ClientLayers.cmake).
target_compile_options(${LAYER_TARGET} PRIVATE ${CLIENT_CODEC_WARNINGS})
