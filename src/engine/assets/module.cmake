# Bundle files are zip archives read through libzip; pictures are decoded by SDL_image (no window
# needed, so headless runs decode too). libzip comes through pkg-config: Debian's CMake package for it
# names the zipcmp tools, which are packaged separately and are not installed.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
client_link(${LAYER_TARGET} PkgConfig::LIBZIP SDL2_image::SDL2_image SDL2::SDL2)
