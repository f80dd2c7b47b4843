# The per-player chat database (SqliteHelper).
find_package(SQLite3 REQUIRED)
client_link(${LAYER_TARGET} SQLite::SQLite3)

# The player model and the profile record hold lobby records: the generated messages must exist
# before this library compiles (the generating rule belongs to net, in this same folder scope).
target_include_directories(${LAYER_TARGET} PUBLIC "${CLIENT_GEN_ROOT}")
target_sources(${LAYER_TARGET} PRIVATE "${CLIENT_GEN_ROOT}/net/protocol/SprotoType.h")
