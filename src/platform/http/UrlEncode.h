// Percent-encoding for the parts of a URL built from values (query values, form fields, path
// segments from a downloaded list), so a value can never change what the URL says.
//
// Thread: any thread (pure).
#pragma once

#include <string>
#include <string_view>

#include "platform/http/HttpClient.h"

namespace platform::http {

// Every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX (upper-case hex), UTF-8
// sequences byte by byte: "a b&c" gives "a%20b%26c".
std::string UrlEncode(std::string_view text);

// "k1=v1&k2=v2" with every name and value encoded; the body of a form POST and the query of a GET.
std::string BuildQuery(const FormFields& fields);

// A '/'-separated relative path with each segment encoded and the separators kept:
// "sub dir/a#b.zip" gives "sub%20dir/a%23b.zip".
std::string EncodePath(std::string_view relativePath);

// The last '/'-separated segment of a URL's path (query and fragment cut off), percent-decoded; the
// local file name that a download keeps by default. Empty when the URL's path ends in '/'.
std::string LastPathSegment(std::string_view url);

}  // namespace platform::http
