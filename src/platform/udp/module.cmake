# The UDP socket stands on Boost.Asio (header-only) and a thread of its own.
find_package(Boost REQUIRED)
client_link(${LAYER_TARGET} Boost::headers Threads::Threads)
# GCC warns under ThreadSanitizer that Asio's handler fences are not modelled; the scheduler's own
# locks order the handlers, so the warning (raised inside the Boost headers) says nothing here.
target_compile_options(${LAYER_TARGET} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
