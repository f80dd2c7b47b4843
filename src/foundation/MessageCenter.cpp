/*
 * Moves network results from two queues onto the frame loop. Awake subscribes handlers that only
 * push; Step, called from Update, advances the timers, pops items and runs their callbacks.
 * Queueing and running are kept apart so that callbacks run inside Step and not where a result is
 * raised.
 */
#include "foundation/MessageCenter.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/NetService.h"
#include "foundation/ScreenService.h"

std::int64_t MessageCenter::FrameDeltaMs(float frameSeconds) {
    const float ms = frameSeconds * 1000.0f;
    return static_cast<std::int64_t>(std::nearbyint(ms));  // default rounding: nearest, ties to even
}

void MessageCenter::Awake() {
    auto& net = NetService::Get();
    // Captures the shared queues by value rather than this, so the handler never touches the
    // component itself.
    m_TcpToken = net.SubscribeOnMessageUpdate(
        [queues = m_Queues](const PumpItem& item) { queues->m_TcpQueue.Push(item); });
    m_KcpToken = net.SubscribeOnKcpSyncUpdateAction(
        [queues = m_Queues](const PumpItem& item) { queues->m_KcpQueue.Push(item); });
}

void MessageCenter::OnMessageUpdate(const PumpItem& item) {
    m_Queues->m_TcpQueue.Push(item);
}

void MessageCenter::OnKcpSyncUpdateAction(const PumpItem& item) {
    m_Queues->m_KcpQueue.Push(item);
}

void MessageCenter::Update() {
    Step(engine::Time::DeltaTime());
}

void MessageCenter::Step(float frameSeconds) {
    const std::int64_t delta = FrameDeltaMs(frameSeconds);
    GlobalManager::TimerOne().Update(delta);
    GlobalManager::TimerInterval().Update(delta);

    auto& q = *m_Queues;
    PumpItem item;
    // One lobby item per frame: three waiting items take three frames.
    if (q.m_TcpQueue.TryPop(item)) {
        // Comes before the callback, so the busy request is released even if the callback throws
        // or is empty.
        ScreenService::Get().ShowBusyingUI(false, {});  // one busy request has ended
        if (item.Handle)
            item.Handle(std::move(item.Object));
    }
    // With 120 items waiting, successive frames run 50, 50 and 20. Items queued by a callback
    // during the loop count towards the same limit, so the loop always ends.
    for (int i = 0; i < kMaxBattleResultsPerFrame; ++i) {
        if (!q.m_KcpQueue.TryPop(item))
            break;
        if (item.Handle)
            item.Handle(std::move(item.Object));
    }
    GlobalManager::Update();
}

std::size_t MessageCenter::TcpQueueCount() const {
    return m_Queues->m_TcpQueue.Size();
}

std::size_t MessageCenter::KcpQueueCount() const {
    return m_Queues->m_KcpQueue.Size();
}

void MessageCenter::OnApplicationPause(bool paused) {
    engine::Log::Info(paused ? "OnApplicationPause: paused" : "OnApplicationPause: resumed");
    GlobalData::IsPause.store(paused);
}

void MessageCenter::OnApplicationQuit() {
    NetService::Get().DisConnect();
}

void MessageCenter::OnDestroy() {
    auto& net = NetService::Get();
    // Unsubscribing comes before closing, so results raised by the closing sessions are no longer
    // queued through these subscriptions.
    net.UnsubscribeOnMessageUpdate(m_TcpToken);
    net.UnsubscribeOnKcpSyncUpdateAction(m_KcpToken);
    net.CloseSessions();
}
