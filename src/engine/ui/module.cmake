# The UI toolkit: canvases, layout, widgets, events and the draw list. Sprites come from the asset
# layer; text is measured with SDL_ttf (no window needed); pointer, key and text input can come
# from engine/input (UIInputBridge).
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
client_link(${LAYER_TARGET} engine_assets engine_input SDL2_ttf::SDL2_ttf SDL2::SDL2)
