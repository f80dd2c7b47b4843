// The bridge to the host application: calls into it by method name, the distribution channel it
// reports, the channel's pay orders and user-data reports, and (as a scene component) the receiver
// of the host's calls back into the client.
//
// Every call goes to platform::Host::Current(). A host failure never escapes: it is logged once
// ("host call <method> failed: <reason>", never with the arguments, which may carry tokens) and the
// call reports it (false / no value) so the caller can end its step.
//
// The component: while it is awake, the host's calls back (object name, method name, one string)
// are delivered on the main thread to the scene object of that name by GameObject::SendMessage; it
// answers "SwitchLogin" and "ExitGame" itself. The start-up adds it to its own kept object.
//
// Thread: main thread only. Lifetime: static members for the run (the channel name is cached);
// the component lives with its object and drops the host's receiver when destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "platform/host/Host.h"

class PayData;

class PlatformUtils : public engine::Component {
public:
    // The login parameter string last handed over by the host's switch-login call (it carries
    // access tokens: never logged).
    static inline std::string LoginParams;

    // Sends a pay order for the current channel. transform's object name and the method name
    // callback tell the host where to report the result; data is the server's order "a,b,c".
    // Nothing before the channel name was read, or for a channel without pay orders. Returns false
    // when the order was refused ("QB_UC" needs three parts) or the host failed.
    static bool DealOrder(const engine::Transform& transform, const PayData& payData, std::string_view data,
                          std::string_view callback);
    // On "QB_360" only, reports the player to the host; data is "enterServer" or "exitServer".
    static void UploadUserData(std::string_view data);

    // Host callbacks (also reachable by name through SendMessage).
    // Stores the new login parameters and goes back to the login screen (GlobalManager::ReLogin).
    void SwitchLogin(const std::string& data);
    // The host's back button: reports "exitServer" when a player is logged in.
    void ExitGame(const std::string& text);
    // Registers the component type and its two methods (done by the first Awake).
    static void RegisterType();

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

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static std::optional<platform::HostResult> Invoke(bool isStatic, std::string_view methodName,
                                                      std::vector<platform::HostArg> args);
    static std::optional<std::string> AsString(std::string_view methodName,
                                               const std::optional<platform::HostResult>& result);
    static std::optional<bool> AsBool(std::string_view methodName,
                                      const std::optional<platform::HostResult>& result);
};
