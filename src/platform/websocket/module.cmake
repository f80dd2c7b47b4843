# The WebSocket client stands on Boost.Beast (header-only) and OpenSSL for wss.
find_package(OpenSSL REQUIRED)
client_link(${LAYER_TARGET} OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# Boost.Asio's fences are fine under ThreadSanitizer; GCC warns about every one of them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
  target_compile_options(${LAYER_TARGET} PRIVATE -Wno-tsan)
endif()
