# The UDP socket stands on Boost.Asio (header-only) and a thread of its own.
find_package(Boost REQUIRED)
client_link(${LAYER_TARGET} Boost::headers Threads::Threads)
