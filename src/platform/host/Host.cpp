#include "platform/host/Host.h"

#include "platform/host/DesktopHost.h"

namespace platform {
namespace {

std::shared_ptr<IHost>& Installed() {
    static auto* host = new std::shared_ptr<IHost>();  // never destroyed: callers may run during exit
    return *host;
}

}  // namespace

IHost& Host::Current() {
    auto& host = Installed();
    if (!host) {
        host = std::make_shared<DesktopHost>();
    }
    return *host;
}

void Host::Install(std::shared_ptr<IHost> host) {
    Installed() = std::move(host);
}

}  // namespace platform
