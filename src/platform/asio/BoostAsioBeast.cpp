// Boost.Asio (with its TLS part) and Boost.Beast compiled once for the whole build: every file that
// uses them sees BOOST_ASIO_SEPARATE_COMPILATION and BOOST_BEAST_SEPARATE_COMPILATION (module.cmake)
// and links this library, so their non-template code is built here and nowhere else.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
