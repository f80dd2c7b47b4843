#include "foundation/MessageCenter.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/NetWorkManager.h"
#include "net/UserHelper.h"
#include "ui/UIManager.h"

std::int64_t MessageCenter::FrameDeltaMs(float frameSeconds) {
    const float ms = frameSeconds * 1000.0f;
    return static_cast<std::int64_t>(std::nearbyint(ms));  // default rounding: nearest, ties to even
}

void MessageCenter::Awake() {
    auto& helper = UserHelper::GetInstance();
    m_TcpToken = helper.OnMessageUpdate.Subscribe([queues = m_Queues](const RoundRobinData& item) {
        Push(queues->m_TcpQueueLock, queues->m_TcpQueue, item);
    });
    m_KcpToken = helper.OnKcpSyncUpdateAction.Subscribe([queues = m_Queues](const RoundRobinData& item) {
        Push(queues->m_KcpQueueLock, queues->m_KcpQueue, item);
    });
}

void MessageCenter::Push(std::mutex& lock, std::deque<RoundRobinData>& queue, const RoundRobinData& item) {
    std::lock_guard guard(lock);
    queue.push_back(item);
}

void MessageCenter::OnMessageUpdate(const RoundRobinData& item) {
    Push(m_Queues->m_TcpQueueLock, m_Queues->m_TcpQueue, item);
}

void MessageCenter::OnKcpSyncUpdateAction(const RoundRobinData& item) {
    Push(m_Queues->m_KcpQueueLock, m_Queues->m_KcpQueue, item);
}

bool MessageCenter::TakeOne(std::mutex& lock, std::deque<RoundRobinData>& queue, RoundRobinData& out) {
    std::lock_guard guard(lock);
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

void MessageCenter::Update() {
    Step(engine::Time::DeltaTime());
}

void MessageCenter::Step(float frameSeconds) {
    const std::int64_t delta = FrameDeltaMs(frameSeconds);
    GlobalManager::TimerOne().Update(delta);
    GlobalManager::TimerInterval().Update(delta);

    auto& q = *m_Queues;
    RoundRobinData item;
    if (TakeOne(q.m_TcpQueueLock, q.m_TcpQueue, item)) {
        UIManager::GetInstance().ShowBusyingUI(false);  // one busy request has ended
        if (item.Handle)
            item.Handle(std::move(item.Object));
    }
    for (int i = 0; i < kMaxBattleResultsPerFrame; ++i) {
        if (!TakeOne(q.m_KcpQueueLock, q.m_KcpQueue, item))
            break;
        if (item.Handle)
            item.Handle(std::move(item.Object));
    }
    GlobalManager::Update();
}

std::size_t MessageCenter::TcpQueueCount() const {
    std::lock_guard lock(m_Queues->m_TcpQueueLock);
    return m_Queues->m_TcpQueue.size();
}

std::size_t MessageCenter::KcpQueueCount() const {
    std::lock_guard lock(m_Queues->m_KcpQueueLock);
    return m_Queues->m_KcpQueue.size();
}

void MessageCenter::OnApplicationPause(bool paused) {
    engine::Log::Info(paused ? "OnApplicationPause: paused" : "OnApplicationPause: resumed");
    GlobalData::IsPause.store(paused);
}

void MessageCenter::OnApplicationQuit() {
    UserHelper::GetInstance().DisConnect();
}

void MessageCenter::OnDestroy() {
    auto& helper = UserHelper::GetInstance();
    helper.OnMessageUpdate.Unsubscribe(m_TcpToken);
    helper.OnKcpSyncUpdateAction.Unsubscribe(m_KcpToken);
    NetWorkManager::GetInstance().DisConnect();
    NetWorkManager::GetInstance().KcpDisConnect();
}
