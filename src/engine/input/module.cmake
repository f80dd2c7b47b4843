# Input: the translation of SDL2's events (keyboard, mouse, touch, text) into the engine's input.
find_package(SDL2 REQUIRED)
client_link(${LAYER_TARGET} SDL2::SDL2)
