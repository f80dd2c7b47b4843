// What the HTTP client and the downloader share of libcurl: the one global set-up and the options
// every transfer gets. Internal to platform/http.
#pragma once

#include <curl/curl.h>

namespace platform::http::detail {

// Runs curl_global_init once for the process (thread-safe).
void EnsureCurlInit();

// The options of every transfer: no signals (worker threads), http and https only, loopback never
// through a proxy, no redirects.
void SetCommonOptions(CURL* easy);

}  // namespace platform::http::detail
