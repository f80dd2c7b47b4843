# The WebSocket client stands on Boost.Beast, compiled once in platform_asio, and OpenSSL for wss.
client_link(${LAYER_TARGET} platform_asio)
# Boost.Asio's fences are fine under ThreadSanitizer; GCC warns about every one of them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
  target_compile_options(${LAYER_TARGET} PRIVATE -Wno-tsan)
endif()
