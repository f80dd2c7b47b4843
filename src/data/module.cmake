# The per-player chat database (SqliteHelper).
find_package(SQLite3 REQUIRED)
client_link(${LAYER_TARGET} SQLite::SQLite3)

# The design tables' layouts (data/TableLayouts.h) are header-only and game-free: the table
# compiler reads them through this target, which sees that one header and nothing else of the game.
client_include_link(table_layouts data/TableLayouts.h data/TableLayouts.h _table_layouts_root)
add_library(table_layouts INTERFACE)
target_include_directories(table_layouts INTERFACE "${_table_layouts_root}")
