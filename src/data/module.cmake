# The per-player chat database (SqliteHelper).
find_package(SQLite3 REQUIRED)
client_link(${LAYER_TARGET} SQLite::SQLite3)

# The player model and the profile record hold lobby records (generated; src/CMakeLists.txt makes
# every game library wait for them).
target_include_directories(${LAYER_TARGET} PUBLIC "${CLIENT_GEN_ROOT}")
