# Boost.Asio and Boost.Beast in their separate-compilation mode: this library holds their compiled
# code (BoostAsioBeast.cpp); linking it gives a target the definitions that select the mode. Every
# target whose files include Asio or Beast links platform_asio (the WebSocket and UDP libraries do,
# and pass it on).
find_package(Boost REQUIRED)
find_package(OpenSSL REQUIRED)
target_compile_definitions(${LAYER_TARGET} PUBLIC BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
client_link(${LAYER_TARGET} Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# GCC warns under ThreadSanitizer that Asio's fences are not modelled; the scheduler's own locks
# order the handlers, so the warning (raised inside the Boost headers, in every file that includes
# them) says nothing of our code: every user of Asio gets the same option from here.
target_compile_options(${LAYER_TARGET} PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
