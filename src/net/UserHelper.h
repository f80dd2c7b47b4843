// The one door between game code and the sessions: sending on the lobby and battle sessions, the
// numbered main-thread callback slots (EmitType), the push routing, and the hand-off of every
// network result to the main thread.
//
// Sending runs on the caller's (main) thread. Routing runs on the socket thread or the WebSocket's
// I/O thread and only raises OnMessageUpdate (lobby side) or OnKcpSyncUpdateAction (battle side)
// with a RoundRobinData {payload, callback}; the per-frame pump queues it and runs the callback on
// the main thread. Results for an empty slot, or raised while nobody subscribes, are dropped.
//
// Payloads: a reply or push body as std::shared_ptr<platform::sproto::SprotoTypeBase>, the error
// code of slot ERRORCODE as std::int64_t, the error text of slot ERROR as std::string, nothing
// (empty std::any) for CONNET, DISCONNET and the time-outs. The typed forms of Send, KcpSend and
// AddCallBack make the cast once and hand the callback its own type (TypedCallBack.h); new code
// uses them. The untyped forms stay for the specified callers.
//
// Thread: the slot table has a lock of its own; a callback taken out of it is used after the lock
// is released, and no lock of this class is held while NetWorkManager is called or an event is
// raised. Lifetime: one instance, created on first use by GetInstance, never destroyed.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/sproto/ProtocolTable.h"

#include "net/EmitType.h"
#include "net/MainThreadCallBack.h"
#include "net/NetEvent.h"
#include "net/NetWorkManager.h"
#include "net/RoundRobinData.h"
#include "net/TypedCallBack.h"

class UserHelper {
public:
    using Body = std::shared_ptr<platform::sproto::SprotoTypeBase>;

    static UserHelper& GetInstance();

    // Sends message T (an entry of Protocol: Protocol::getuser, ...) on the lobby session. With a
    // callback and showBusy, shows the busy indicator first (the pump releases it before it runs
    // each lobby result). A message with a reply (IsExitsRes) gets a session number and its reply
    // reaches `callback` on the main thread; an error reply goes to slot ERRORCODE instead.
    template <class T>
    void Send(Body body, MainThreadCallBack callback, bool showBusy = true) {
        Send(T::Tag, T::Name, IsExitsRes<T>(), std::move(body), std::move(callback), showBusy);
    }
    // Typed: the callback takes std::shared_ptr<typename T::Response>, e.g.
    //   Send<Protocol::getuser>(request, [](std::shared_ptr<SprotoType::getuser::response> reply) {...});
    // a reply of another type is logged ("reply to getuser: expected ...") and the callback skipped.
    template <class T, class F>
    requires TypedCallBack<F, typename T::Response>
    void Send(Body body, F callback, bool showBusy = true) {
        Send<T>(std::move(body), Typed<typename T::Response>("reply to", T::Name, std::move(callback)),
                showBusy);
    }
    // Sends message T (an entry of UdpProtocol) on the battle session; never shows the indicator.
    template <class T>
    void KcpSend(Body body, MainThreadCallBack callback = nullptr) {
        KcpSend(T::Tag, IsExitsRes<T>(), std::move(body), std::move(callback));
    }
    // Typed, as Send.
    template <class T, class F>
    requires TypedCallBack<F, typename T::Response>
    void KcpSend(Body body, F callback) {
        KcpSend<T>(std::move(body), Typed<typename T::Response>("reply to", T::Name, std::move(callback)));
    }
    // The battle inputs sent without naming a holder (hit, reborn, upgradeability,
    // uploadrobotaction): never a session, whatever the entry.
    template <class T>
    void KcpSendWithoutType(Body body) {
        KcpSend(T::Tag, false, std::move(body), nullptr);
    }
    // Accepts a request and sends nothing (the `connectudp` builder's door).
    void UdpSend(Body body, std::string_view type, MainThreadCallBack callback);

    // The has-response rule: true when the message has a response body (a holder with `response`).
    template <class T>
    static constexpr bool IsExitsRes() {
        return T::HasResponse;
    }
    static bool IsExitsRes(const platform::sproto::ProtocolEntry* type) {
        return type && type->HasResponse();
    }

    // Puts callback into slot CONNET (unless taken) and opens the lobby session.
    void Connect(MainThreadCallBack callback);
    bool IsConnected() const;
    // Closes both sessions, then empties every slot except the three registered once for the run
    // (ERRORCODE, ERROR, DISCONNET), so later server and socket errors still reach their dialogs.
    void DisConnect();

    // The time-out actions of the sessions: each queues `callback` (no payload) to the main thread.
    void AddTcpOutTimeHandler(MainThreadCallBack callback);
    void AddKcpOutTimeHandler(MainThreadCallBack callback);

    // Slots. A missing callback is ignored. A taken slot is logged ("The key is exist in
    // dictionary.key = " and the slot's name) and kept unless bRemoveOld.
    void AddCallBack(EmitType slot, MainThreadCallBack callback, bool bRemoveOld);
    // Typed: Result is the slot's payload (the push's body type, std::int64_t for ERRORCODE,
    // std::string for ERROR), e.g.
    //   AddCallBack<SprotoType::chatmsgnotice::request>(EmitType::SYNC_CHAT,
    //       [](std::shared_ptr<SprotoType::chatmsgnotice::request> push) {...}, true);
    // a payload of another type is logged ("slot SYNC_CHAT: expected ...") and the callback skipped.
    template <class Result, class F>
    requires TakesResult<F, Result>
    void AddCallBack(EmitType slot, F callback, bool bRemoveOld) {
        AddCallBack(slot, Typed<Result>("slot", EmitTypeName(slot), std::move(callback)), bRemoveOld);
    }
    void RemoveCallBack(EmitType slot);
    MainThreadCallBack GetCallBack(EmitType slot) const;

    // Hand-off to the main thread: raises the event with {payload, callback}; nothing for a missing
    // callback or when the event has no subscriber.
    void DoCallBack(MainThreadCallBack callback, std::any payload);
    void DoKcpCallBack(MainThreadCallBack callback, std::any payload);

    // The pushes, by their body type (socket thread).
    void TcpPushMsg(const Body& body);
    void KcpPushMsg(const Body& body);

    // Raised with every lobby-side / battle-side result (network threads).
    NetEvent<RoundRobinData> OnMessageUpdate;
    NetEvent<RoundRobinData> OnKcpSyncUpdateAction;

private:
    UserHelper();
    template <class Result, class F>
    static MainThreadCallBack Typed(std::string_view what, std::string_view name, F callback) {
        std::string where(what);
        where.append(" ").append(name);
        return typed_callback::Wrap<Result>(std::move(where), std::move(callback));
    }
    void Send(std::int64_t tag, std::string_view name, bool addSession, Body body,
              MainThreadCallBack callback, bool showBusy);
    void KcpSend(std::int64_t tag, bool addSession, Body body, MainThreadCallBack callback);
    void RegServerMsg();
    void SubscribeSessionEvents();
    void RaiseSlot(EmitType slot, std::any payload);
    static bool SlotOf(const Body& body, EmitType& slot);

    mutable std::mutex m_SlotLock;
    std::map<EmitType, MainThreadCallBack> _eventHandlerDict;
};
