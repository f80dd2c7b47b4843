# The UDP socket stands on Boost.Asio (compiled once in platform_asio) and a thread of its own.
client_link(${LAYER_TARGET} platform_asio)
# GCC warns under ThreadSanitizer that Asio's handler fences are not modelled; the scheduler's own
# locks order the handlers, so the warning (raised inside the Boost headers) says nothing here.
target_compile_options(${LAYER_TARGET} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
