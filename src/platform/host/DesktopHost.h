// The host on the desktop: there is no distribution channel application, so the answers come from
// settings given at construction (the launcher reads them, e.g. with DesktopHostSettings::Load from a
// key-value store file).
//
// Answers: "getChannel" the channel name, "getIMEI" the device id, "onReLoginEvent" the login
// parameter string, "isLoginState" whether that string is non-empty. Every other method is a no-op
// with no result (logged by name only). The login parameter string carries access tokens: it is
// never logged.
//
// Thread: main thread only.
#pragma once

#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "platform/host/Host.h"

namespace platform {

struct DesktopHostSettings {
    std::string Channel = "desktop";  // an ordinary channel: the login screen's manual panel is used
    std::string DeviceId = "desktop-device";
    std::string LoginParams;  // six fields joined by '#', or empty

    // Reads "host.channel", "host.deviceId" and "host.loginParams" from a store; a missing key keeps
    // the default above.
    static DesktopHostSettings Load(const engine::PrefsStore& store);
};

class DesktopHost final : public IHost {
public:
    explicit DesktopHost(DesktopHostSettings settings = {});

    HostResult CallStatic(std::string_view method, const std::vector<HostArg>& args) override;
    HostResult Call(std::string_view method, const std::vector<HostArg>& args) override;
    void SetReceiver(HostReceiver receiver) override;

private:
    HostResult Answer(std::string_view method) const;

    DesktopHostSettings m_Settings;
    HostReceiver m_Receiver;
};

}  // namespace platform
