#include "foundation/Utils.h"

#include "foundation/PlatformUtils.h"

std::optional<std::string> Utils::GetChannel() {
    return PlatformUtils::CallJavaStaticString("getChannel");
}

std::optional<std::string> Utils::GetIMEI() {
    return PlatformUtils::CallJavaStaticString("getIMEI");
}
