# The game server's script and its program (included from CMakeLists.txt beside this file).
add_library(testserver_lib STATIC TestServer.cpp Script.cpp BattleServer.cpp)
target_compile_options(testserver_lib PRIVATE ${CLIENT_WARNINGS} ${TESTSERVER_NO_TSAN_WARNING})
target_include_directories(testserver_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(testserver_lib PUBLIC testserver_ws net platform_kcp platform_sproto engine_core)

add_executable(testserver main.cpp)
target_compile_options(testserver PRIVATE ${CLIENT_WARNINGS})
target_link_libraries(testserver PRIVATE testserver_lib)
