/*
 * Answers host calls from fixed settings: both call forms go through Answer, which picks the reply
 * by method name alone and ignores the arguments.
 */
#include "platform/host/DesktopHost.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace platform {

DesktopHostSettings DesktopHostSettings::Load(const engine::PrefsStore& store) {
    DesktopHostSettings settings;
    // The field's default is passed as the fallback, so an absent key leaves it unchanged.
    settings.Channel = store.GetString("host.channel", settings.Channel);
    settings.DeviceId = store.GetString("host.deviceId", settings.DeviceId);
    settings.LoginParams = store.GetString("host.loginParams", settings.LoginParams);
    return settings;
}

DesktopHost::DesktopHost(DesktopHostSettings settings) : m_Settings(std::move(settings)) {}

HostResult DesktopHost::Answer(std::string_view method) const {
    if (method == "getChannel") {
        return m_Settings.Channel;
    }
    if (method == "getIMEI") {
        return m_Settings.DeviceId;
    }
    if (method == "onReLoginEvent") {
        return m_Settings.LoginParams;
    }
    // Derived from LoginParams, so it cannot disagree with what onReLoginEvent returns.
    if (method == "isLoginState") {
        return !m_Settings.LoginParams.empty();
    }
    // An unknown method throws no HostError; the caller gets the empty alternative and must check
    // what the result holds before reading a string or boolean.
    engine::Log::Info(fmt::format("desktop host: no channel service for \"{}\"", method));
    return std::monostate{};
}

HostResult DesktopHost::CallStatic(std::string_view method, const std::vector<HostArg>&) {
    return Answer(method);
}

HostResult DesktopHost::Call(std::string_view method, const std::vector<HostArg>&) {
    return Answer(method);
}

void DesktopHost::SetReceiver(HostReceiver receiver) {
    m_Receiver = std::move(receiver);
}

}  // namespace platform
