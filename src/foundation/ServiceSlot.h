// The installed implementation of a service interface.
//
// The game layers stand in one order (foundation < data < net < ui < battle, shop, social; see
// src/CMakeLists.txt) and a layer includes only the layers below it. Where a lower layer must call a
// higher one, the lower layer owns a small interface with the calls it needs, and the higher layer
// installs its implementation at start-up (the launcher calls each layer's installer); tests install
// doubles from tests/support instead. The interfaces so far:
//
//   interface        header                     installed by                      for
//   IScreenService   foundation/ScreenService.h ui: InstallScreenServices()       pump, send entry, flows
//   IBattleService   foundation/BattleService.h battle: InstallBattleServices()   GlobalManager's battle step
//   INetService      foundation/NetService.h    net: InstallNetServices()         the per-frame pump
//   ISoundSettings   foundation/SoundSettings.h data: InstallDataServices()       SoundManager's switches
//   IChatService     foundation/ChatService.h   social: InstallSocialServices()   GlobalManager::SaveChat
//
// Each interface names a fallback that answers while nothing is installed: it does nothing, logs
// the first call of each operation once, and returns the neutral answer its header gives.
//
// Thread: Get() may be called from any thread; Install() is meant for start-up and for tests, on the
// main thread, while no other thread uses the service. Lifetime: the slot does not own what it holds;
// an installed implementation must stay alive until it is replaced or uninstalled.
#pragma once

#include <atomic>

template <class Interface>
class ServiceSlot {
public:
    ServiceSlot() = delete;

    // The installed implementation, or Interface::Fallback() while none is installed.
    static Interface& Get() {
        Interface* installed = s_Installed.load(std::memory_order_acquire);
        return installed != nullptr ? *installed : Interface::Fallback();
    }

    // Installs `service` (null uninstalls) and returns the one it replaces (null when none was).
    static Interface* Install(Interface* service) {
        return s_Installed.exchange(service, std::memory_order_acq_rel);
    }

    static bool Installed() { return s_Installed.load(std::memory_order_acquire) != nullptr; }

private:
    static inline std::atomic<Interface*> s_Installed{nullptr};
};
