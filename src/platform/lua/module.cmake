# Lua 5.4 from the Debian archive (liblua5.4-dev), for the sandboxed hot-fix states.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
client_link(${LAYER_TARGET} PkgConfig::LUA54)
