# The game server's script and its program (included from CMakeLists.txt beside this file).
add_library(testserver_lib STATIC TestServer.cpp Script.cpp World.cpp WorldShop.cpp WorldSocial.cpp WorldActivity.cpp WorldAccounts.cpp Room.cpp BattleServer.cpp)
target_sources(testserver_lib PRIVATE WorldChat.cpp)  # the chat section
target_sources(testserver_lib PRIVATE WorldBag.cpp)  # the bag, wishing well and treasure wheel section
# The default world; a program run may name another (--world FILE).
target_compile_definitions(testserver_lib PRIVATE TESTSERVER_WORLD_FILE="${CMAKE_CURRENT_SOURCE_DIR}/world.json")
target_compile_options(testserver_lib PRIVATE ${CLIENT_WARNINGS} ${TESTSERVER_NO_TSAN_WARNING})
target_include_directories(testserver_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(testserver_lib PUBLIC testserver_ws net platform_kcp platform_sproto engine_core)

add_executable(testserver main.cpp)
target_compile_options(testserver PRIVATE ${CLIENT_WARNINGS})
target_link_libraries(testserver PRIVATE testserver_lib testserver_update)
