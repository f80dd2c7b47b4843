# The checksum list's digests come from OpenSSL's MD5.
find_package(OpenSSL REQUIRED)
client_link(${LAYER_TARGET} OpenSSL::Crypto)
