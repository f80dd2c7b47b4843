# The per-player chat database (SqliteHelper).
find_package(SQLite3 REQUIRED)
client_link(${LAYER_TARGET} SQLite::SQLite3)
