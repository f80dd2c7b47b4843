/*
 * Carries network results to main-thread callbacks. A reply travels with the callback given at
 * send time, while pushes and session events look theirs up by slot in _eventHandlerDict, guarded
 * by m_SlotLock. Both paths end in a RoundRobinData raised on OnMessageUpdate for lobby traffic
 * and session events, or on OnKcpSyncUpdateAction for battle traffic. The constructor wires the
 * events and push routes, so they are in place before the instance can be used.
 */
#include "net/UserHelper.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "foundation/GlobalManager.h"
#include "foundation/ScreenService.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// One row ties a body type to its slot. The battle flag decides which push method RegServerMsg
// registers, and with it the queue and the game status check.
struct PushRoute {
    std::type_index type;
    EmitType slot;
    bool battle;
};

// The push table: body type, its slot, and which queue carries it.
const std::array<PushRoute, 7>& PushRoutes() {
    static const std::array<PushRoute, 7> routes{{
        {typeid(UdpSprotoType::FrameActions), EmitType::SYNC_PLAYERACTIONS, true},
        {typeid(UdpSprotoType::timeup::request), EmitType::SYNC_TIMEUP, true},
        {typeid(SprotoType::worldchatnotice::request), EmitType::SYNC_WORLDCHAT, false},
        {typeid(SprotoType::chatmsgnotice::request), EmitType::SYNC_CHAT, false},
        {typeid(SprotoType::updatetask::request), EmitType::SYNC_UPDATETASK, false},
        {typeid(SprotoType::msgremind::request), EmitType::SYNC_MSGREMIND, false},
        {typeid(SprotoType::payresult::request), EmitType::SYNC_PAYRESULT, false},
    }};
    return routes;
}

// The slots registered once for the run by the lobby facade; they survive DisConnect.
bool IsStartUpSlot(EmitType slot) {
    // CONNET is not in this list: DisConnect clears it, which lets the next Connect register its
    // callback although it does not replace an existing one.
    return slot == EmitType::ERRORCODE || slot == EmitType::ERROR || slot == EmitType::DISCONNET;
}

}  // namespace

UserHelper& UserHelper::GetInstance() {
    static UserHelper* instance = new UserHelper();  // never destroyed, like the sessions
    return *instance;
}

UserHelper::UserHelper() {
    SubscribeSessionEvents();
    RegServerMsg();
}

// The lambdas capture this and are not unsubscribed, which relies on the instance never being
// destroyed. Callbacks are looked up when an event fires, so a slot filled later still receives
// later events, and an event whose slot is empty is dropped.
void UserHelper::SubscribeSessionEvents() {
    auto& net = NetWorkManager::GetInstance();
    net.OnRequestError.Subscribe([this](const std::any& code) { RaiseSlot(EmitType::ERRORCODE, code); });
    net.OnSocketError.Subscribe([this](const std::any& what) { RaiseSlot(EmitType::ERROR, what); });
    net.OnSocketClose.Subscribe([this](const std::any& sender) { RaiseSlot(EmitType::DISCONNET, sender); });
    net.OnSocketConnet.Subscribe([this](const std::any& sender) { RaiseSlot(EmitType::CONNET, sender); });
}

// Handlers are keyed by body type and the slot is resolved again on arrival, so a new push of
// either kind needs just a row in PushRoutes.
void UserHelper::RegServerMsg() {
    auto& net = NetWorkManager::GetInstance();
    for (const auto& route : PushRoutes()) {
        if (route.battle) {
            net.AddResHandler(route.type, [this](Body body) { KcpPushMsg(body); });
        } else {
            net.AddResHandler(route.type, [this](Body body) { TcpPushMsg(body); });
        }
    }
}

void UserHelper::Send(std::int64_t tag, std::string_view name, bool addSession, Body body,
                      MainThreadCallBack callback, bool showBusy) {
    // Without a callback showBusy has no effect.
    if (callback && showBusy)
        ScreenService::Get().ShowBusyingUI(true, name);
    MessageHandler wrapper;
    if (callback) {
        // The reply is boxed as Body itself because std::any_cast matches the exact type:
        // request_detail::Typed asks for a Body and would reject a boxed pointer to the derived
        // response.
        wrapper = [this, callback = std::move(callback)](Body reply) {
            DoCallBack(callback, std::any(reply));
        };
    }
    NetWorkManager::GetInstance().AddRequest(tag, std::move(body), addSession, std::move(wrapper));
}

void UserHelper::KcpSend(std::int64_t tag, bool addSession, Body body, MainThreadCallBack callback) {
    MessageHandler wrapper;
    if (callback) {
        // Same wrapping as in Send, but the reply goes to the battle queue through DoKcpCallBack.
        wrapper = [this, callback = std::move(callback)](Body reply) {
            DoKcpCallBack(callback, std::any(reply));
        };
    }
    NetWorkManager::GetInstance().KcpSend(tag, std::move(body), addSession, std::move(wrapper));
}

void UserHelper::UdpSend(Body, std::string_view, MainThreadCallBack) {}

void UserHelper::Connect(MainThreadCallBack callback) {
    // Registered before connecting, so that even an immediate connect event finds it. If CONNET is
    // already taken, the older callback stays and this one is dropped.
    AddCallBack(EmitType::CONNET, std::move(callback), false);
    NetWorkManager::GetInstance().Connect();
}

bool UserHelper::IsConnected() const {
    return NetWorkManager::GetInstance().IsConneted();
}

void UserHelper::DisConnect() {
    // The session is disconnected before m_SlotLock is taken, so an event raised during that call
    // can still look up its slot.
    NetWorkManager::GetInstance().DisConnect();
    std::lock_guard lock(m_SlotLock);
    std::erase_if(_eventHandlerDict, [](const auto& entry) { return !IsStartUpSlot(entry.first); });
}

// The action keeps its own copy of the callback and copies it again on each run, so it can fire
// repeatedly. The payload is an empty std::any, not a Body.
void UserHelper::AddTcpOutTimeHandler(MainThreadCallBack callback) {
    NetWorkManager::GetInstance().SetTcpOutTimeAction(
        [this, callback = std::move(callback)] { DoCallBack(callback, std::any()); });
}

void UserHelper::AddKcpOutTimeHandler(MainThreadCallBack callback) {
    NetWorkManager::GetInstance().SetKcpOutTimeAction(
        [this, callback = std::move(callback)] { DoKcpCallBack(callback, std::any()); });
}

void UserHelper::AddCallBack(EmitType slot, MainThreadCallBack callback, bool bRemoveOld) {
    if (!callback)
        return;
    // Records whether the slot was in use before this call. With bRemoveOld false a used slot
    // keeps its old callback; with true it is replaced. Both cases write the log line, after the
    // lock is released.
    bool taken;
    {
        std::lock_guard lock(m_SlotLock);
        taken = _eventHandlerDict.count(slot) != 0;
        if (!taken || bRemoveOld) {
            _eventHandlerDict[slot] = std::move(callback);
        }
    }
    if (taken)
        engine::Log::Info(fmt::format("The key is exist in dictionary.key = {}", EmitTypeName(slot)));
}

void UserHelper::RemoveCallBack(EmitType slot) {
    std::lock_guard lock(m_SlotLock);
    _eventHandlerDict.erase(slot);
}

// Returns a copy, so the lock is not held while the callback is queued or run. A copy already
// queued therefore still runs after RemoveCallBack or DisConnect. A free slot gives nullptr, which
// DoCallBack and DoKcpCallBack ignore.
MainThreadCallBack UserHelper::GetCallBack(EmitType slot) const {
    std::lock_guard lock(m_SlotLock);
    const auto it = _eventHandlerDict.find(slot);
    return it == _eventHandlerDict.end() ? nullptr : it->second;
}

void UserHelper::DoCallBack(MainThreadCallBack callback, std::any payload) {
    if (!callback)
        return;
    OnMessageUpdate.Raise(RoundRobinData(std::move(payload), std::move(callback)));
}

void UserHelper::DoKcpCallBack(MainThreadCallBack callback, std::any payload) {
    if (!callback)
        return;
    OnKcpSyncUpdateAction.Raise(RoundRobinData(std::move(payload), std::move(callback)));
}

void UserHelper::RaiseSlot(EmitType slot, std::any payload) {
    DoCallBack(GetCallBack(slot), std::move(payload));
}

// Compares the exact dynamic type, so a class derived from a listed one does not match. On false,
// slot is left unset and callers must return without reading it.
bool UserHelper::SlotOf(const Body& body, EmitType& slot) {
    if (!body)
        return false;
    const platform::sproto::SprotoTypeBase& message = *body;
    const std::type_index type(typeid(message));
    for (const auto& route : PushRoutes()) {
        if (route.type == type) {
            slot = route.slot;
            return true;
        }
    }
    return false;
}

void UserHelper::TcpPushMsg(const Body& body) {
    EmitType slot;
    if (!SlotOf(body, slot))
        return;
    DoCallBack(GetCallBack(slot), std::any(body));
}

void UserHelper::KcpPushMsg(const Body& body) {
    // Battle pushes count only while a room is loading or fighting.
    const auto status = GlobalManager::GameStatus();
    // The status is checked when the push arrives, not when its callback runs: a push queued
    // during Fight is still delivered if the status changes before the main thread gets to it.
    if (status != GameStatus::Loading && status != GameStatus::Fight)
        return;
    EmitType slot;
    if (!SlotOf(body, slot))
        return;
    DoKcpCallBack(GetCallBack(slot), std::any(body));
}
