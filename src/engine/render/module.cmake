# The renderer: SDL2 (window, renderer, software surfaces), SDL_image (PNG files of captures) and
# SDL_ttf (text rasters); pictures come from the asset layer, the interface's draw list and fonts
# from the UI toolkit.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_ttf REQUIRED)
client_link(${LAYER_TARGET} engine_assets engine_ui SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf)
