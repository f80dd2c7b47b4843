#include "foundation/PlatformUtils.h"

#include <exception>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {

std::optional<std::string>& CachedPlatform() {
    static std::optional<std::string> name;  // m_CurrentPlatform
    return name;
}

}  // namespace

const std::string& PlatformUtils::CurrentPlatform() {
    auto& cached = CachedPlatform();
    if (!cached) {
        cached = GetChannel();
    }
    static const std::string unknown;
    const std::string& name = cached ? *cached : unknown;
    engine::Log::Info("currentplatform=========================" + name);
    return name;
}

void PlatformUtils::ResetCurrentPlatform() {
    CachedPlatform().reset();
}

std::optional<std::string> PlatformUtils::GetChannel() {
    return CallJavaStaticString("getChannel");
}

const std::map<std::string, std::int32_t, std::less<>>& PlatformUtils::PlatformDic() {
    static const std::map<std::string, std::int32_t, std::less<>> table{
        {"QB_360", 4}, {"QB_XIAOMI", 5}, {"QB_OPPO", 6}, {"QB_UC", 7}};
    return table;
}

std::optional<std::int32_t> PlatformUtils::GetChannelId() {
    const auto& table = PlatformDic();
    auto it = table.find(CurrentPlatform());
    if (it == table.end()) {
        engine::Log::Error("Unregister this channel,Please register it");
        return std::nullopt;
    }
    return it->second;
}

std::optional<platform::HostResult> PlatformUtils::Invoke(bool isStatic, std::string_view methodName,
                                                          std::vector<platform::HostArg> args) {
    try {
        platform::IHost& host = platform::Host::Current();
        return isStatic ? host.CallStatic(methodName, args) : host.Call(methodName, args);
    } catch (const std::exception& failure) {
        engine::Log::Error(fmt::format("host call {} failed: {}", methodName, failure.what()));
    } catch (...) {
        engine::Log::Error(fmt::format("host call {} failed: unknown exception", methodName));
    }
    return std::nullopt;
}

std::optional<std::string> PlatformUtils::AsString(std::string_view methodName,
                                                   const std::optional<platform::HostResult>& result) {
    if (!result) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&*result)) {
        return *text;
    }
    engine::Log::Error(fmt::format("host call {} gave no text", methodName));
    return std::nullopt;
}

std::optional<bool> PlatformUtils::AsBool(std::string_view methodName,
                                          const std::optional<platform::HostResult>& result) {
    if (!result) {
        return std::nullopt;
    }
    if (const auto* flag = std::get_if<bool>(&*result)) {
        return *flag;
    }
    engine::Log::Error(fmt::format("host call {} gave no boolean", methodName));
    return std::nullopt;
}
