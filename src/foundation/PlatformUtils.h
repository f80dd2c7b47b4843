// Calls into the host application by method name, and the distribution channel it reports.
//
// Every call goes to platform::Host::Current(). A host failure never escapes: it is logged once
// ("host call <method> failed: <reason>", never with the arguments, which may carry tokens) and the
// call reports it (false / no value) so the caller can end its step.
//
// Thread: main thread only. Lifetime: static; the channel name is cached for the run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Host.h"

class PlatformUtils {
public:
    PlatformUtils() = delete;

    // The channel name: asked from the host ("getChannel") on the first read that succeeds, then
    // cached. Every read logs "currentplatform=========================" followed by the name. Empty
    // while the host cannot tell.
    static const std::string& CurrentPlatform();
    // Forgets the cached channel name (tests, or after a host switch).
    static void ResetCurrentPlatform();

    // The host's static "getChannel" (not cached); none when the host fails.
    static std::optional<std::string> GetChannel();

    // Calls a static / instance method of the host's current activity with the arguments in order.
    // Returns false when the host failed (logged).
    template <class... A>
    static bool CallJavaStatic(std::string_view methodName, A&&... args) {
        return Invoke(true, methodName, {platform::HostArg(std::forward<A>(args))...}).has_value();
    }
    template <class... A>
    static bool CallJava(std::string_view methodName, A&&... args) {
        return Invoke(false, methodName, {platform::HostArg(std::forward<A>(args))...}).has_value();
    }
    // The same for static methods with a string or boolean result; none when the host failed or
    // answered another kind of value (logged).
    template <class... A>
    static std::optional<std::string> CallJavaStaticString(std::string_view methodName, A&&... args) {
        return AsString(methodName, Invoke(true, methodName, {platform::HostArg(std::forward<A>(args))...}));
    }
    template <class... A>
    static std::optional<bool> CallJavaStaticBool(std::string_view methodName, A&&... args) {
        return AsBool(methodName, Invoke(true, methodName, {platform::HostArg(std::forward<A>(args))...}));
    }

    // Channel name to channel id, used in pay orders.
    static const std::map<std::string, std::int32_t, std::less<>>& PlatformDic();
    // The id of CurrentPlatform() in PlatformDic; a channel without one logs the error "Unregister
    // this channel,Please register it" and gives none.
    static std::optional<std::int32_t> GetChannelId();

private:
    static std::optional<platform::HostResult> Invoke(bool isStatic, std::string_view methodName,
                                                      std::vector<platform::HostArg> args);
    static std::optional<std::string> AsString(std::string_view methodName,
                                               const std::optional<platform::HostResult>& result);
    static std::optional<bool> AsBool(std::string_view methodName,
                                      const std::optional<platform::HostResult>& result);
};
