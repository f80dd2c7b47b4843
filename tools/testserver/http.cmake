# The HTTP side of the loopback server (included from CMakeLists.txt beside this file): a game-free
# HTTP/1.1 server (testserver_http, also used by the platform HTTP tests).
add_library(testserver_http STATIC HttpServer.cpp)
target_compile_options(testserver_http PRIVATE ${CLIENT_WARNINGS})
target_include_directories(testserver_http PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
find_package(OpenSSL REQUIRED)
target_link_libraries(testserver_http PUBLIC Threads::Threads PRIVATE OpenSSL::SSL OpenSSL::Crypto)

# The client's HTTP endpoints (update check, asset server, receipt check) on that server.
add_library(testserver_update STATIC UpdateServer.cpp)
target_compile_options(testserver_update PRIVATE ${CLIENT_WARNINGS})
target_include_directories(testserver_update PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(testserver_update PUBLIC testserver_http engine_core)
