# The HTTP client and the downloader stand on libcurl (easy and multi interfaces) and a worker thread.
find_package(CURL REQUIRED)
client_link(${LAYER_TARGET} CURL::libcurl Threads::Threads)
