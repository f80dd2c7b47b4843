# Extra needs of the net library (LAYER_TARGET = net). Each part of the folder adds its own below.

# Generated lobby and battle messages and protocol tables.
include(${CMAKE_CURRENT_LIST_DIR}/protocol/module.cmake)
