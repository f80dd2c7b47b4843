# Audio sources over SDL_mixer; clips come from the asset layer.
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
client_link(${LAYER_TARGET} engine_assets SDL2::SDL2 SDL2_mixer::SDL2_mixer)
