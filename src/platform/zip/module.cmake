# The archive reader and writer stand on libzip (through pkg-config, as in engine/assets).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
client_link(${LAYER_TARGET} PkgConfig::LIBZIP)
