// What the foundation uses of the network side: the two hand-off events through which every network
// result reaches the per-frame pump (UserHelper.OnMessageUpdate for the lobby side,
// UserHelper.OnKcpSyncUpdateAction for the battle side), and for GlobalManager's connection flows
// the session requests of RequestManager, the time-out handlers of UserHelper and the heartbeat
// switches and closing of NetWorkManager. Each operation is named after the call it stands for.
//
// The network side installs its implementation at start-up (net/NetServices.h,
// InstallNetServices()). While nothing is installed the fallback answers: subscribing gives token
// 0 and no results ever arrive, requests are dropped (their callbacks never run), the rest does
// nothing; each logs its first call once.
//
// Thread: main thread only, except that a subscribed handler is called on the network threads (the
// socket thread, a WebSocket I/O thread) and must only queue; callbacks given to requests and
// time-out handlers run on the main thread through the pump. Lifetime: see ServiceSlot.h; a
// subscription stays until it is removed by its token.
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

    // --- for the connection flows ---

    // RequestManager.TcpConnect / SetKcpConv / KcpConnect: `done` runs once the session answers.
    virtual void TcpConnect(std::function<void()> done) = 0;
    virtual void SetKcpConv(std::function<void()> done) = 0;
    virtual void KcpConnect(std::function<void()> done) = 0;
    // RequestManager.GetServerTimeRequest: `done` gets the reply's recvtime and sendtime (ms).
    virtual void GetServerTimeRequest(std::function<void(std::int64_t, std::int64_t)> done) = 0;
    // UserHelper.AddTcpOutTimeHandler / AddKcpOutTimeHandler: the session's time-out action.
    virtual void AddTcpOutTimeHandler(PumpItem::Callback callback) = 0;
    virtual void AddKcpOutTimeHandler(PumpItem::Callback callback) = 0;
    // NetWorkManager.SetTcpHeartBeat / SetKcpHeartBeat.
    virtual void SetTcpHeartBeat(bool on) = 0;
    virtual void SetKcpHeartBeat(bool on) = 0;
    // NetWorkManager.Init (a fresh lobby socket), DisConnect (the lobby session), KcpDisConnect.
    virtual void InitTcp() = 0;
    virtual void TcpDisConnect() = 0;
    virtual void KcpDisConnect() = 0;

    // The answer while nothing is installed (see above).
    static INetService& Fallback();
};

using NetService = ServiceSlot<INetService>;
