// What the per-frame pump uses of the network side: the two hand-off events through which every
// network result reaches it (UserHelper.OnMessageUpdate for the lobby side,
// UserHelper.OnKcpSyncUpdateAction for the battle side) and closing the sessions.
//
// The network side installs its implementation at start-up (net/NetServices.h,
// InstallNetServices()). While nothing is installed the fallback answers: subscribing gives token
// 0 and no results ever arrive, closing does nothing; each logs its first call once.
//
// Thread: subscribing, unsubscribing and closing on the main thread; a subscribed handler is called
// on the network threads (the socket thread, a WebSocket I/O thread) and must only queue. Lifetime:
// see ServiceSlot.h; a subscription stays until it is removed by its token.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/PumpItem.h"
#include "foundation/ServiceSlot.h"

class INetService {
public:
    using ResultHandler = std::function<void(const PumpItem&)>;

    virtual ~INetService() = default;

    // Subscribes to the lobby-side / battle-side results; returns the token for the unsubscribe.
    virtual std::uint64_t SubscribeOnMessageUpdate(ResultHandler handler) = 0;
    virtual std::uint64_t SubscribeOnKcpSyncUpdateAction(ResultHandler handler) = 0;
    virtual void UnsubscribeOnMessageUpdate(std::uint64_t token) = 0;
    virtual void UnsubscribeOnKcpSyncUpdateAction(std::uint64_t token) = 0;

    // UserHelper.DisConnect(): closes both sessions and empties the callback slots (on quit).
    virtual void DisConnect() = 0;
    // NetWorkManager.DisConnect(), then NetWorkManager.KcpDisConnect(): closes both sessions.
    virtual void CloseSessions() = 0;

    // The answer while nothing is installed (see above).
    static INetService& Fallback();
};

using NetService = ServiceSlot<INetService>;
