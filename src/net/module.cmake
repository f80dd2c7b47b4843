# Extra needs of the net library (LAYER_TARGET = net). The generated messages are a library of their
# own below data (protocol/module.cmake), which net reaches through data.
