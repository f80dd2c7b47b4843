# The WebSocket client stands on Boost.Beast (header-only) and OpenSSL for wss.
find_package(OpenSSL REQUIRED)
client_link(${LAYER_TARGET} OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
