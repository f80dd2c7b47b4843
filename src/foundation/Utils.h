// Small host helpers that are not cached (see PlatformUtils.h for the failure rules).
//
// Thread: main thread only.
#pragma once

#include <optional>
#include <string>

class Utils {
public:
    Utils() = delete;
    // The host's "getChannel", asked afresh on every call; none when the host fails.
    static std::optional<std::string> GetChannel();
    // The host's "getIMEI" (the device id); none when the host fails.
    static std::optional<std::string> GetIMEI();
};
