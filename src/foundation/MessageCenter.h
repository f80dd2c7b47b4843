// The per-frame pump: the scene component through which every network result reaches game code.
//
// Once per rendered frame (Update, main thread) it advances the global timer tables by the frame
// time in ms, runs at most one queued lobby result (releasing one busy-indicator request first),
// runs at most 50 queued battle results, and then runs GlobalManager's per-frame step. The two
// queues are filled by UserHelper's hand-off events on the network threads, reached through the
// network side's service (NetService.h); the busy indicator is the screen service's
// (ScreenService.h). Items are PumpItem (PumpItem on the network side).
//
// Failure: a callback that throws ends that frame's step (the engine logs it); the item is not run
// again and the rest waits for the next frames. No lock is held while a callback runs.
//
// Thread: OnMessageUpdate / OnKcpSyncUpdateAction from any thread (they only queue); everything else on the
// main thread. Lifetime: placed in the start scene on an object that survives scene loads; waking subscribes
// to the hand-off events, destruction unsubscribes and closes both sessions, quitting closes them and clears
// the callback slots.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "platform/dispatch/BoundedQueue.h"

#include "foundation/PumpItem.h"

class MessageCenter : public engine::Component {
public:
    static constexpr int kMaxBattleResultsPerFrame = 50;

    // The frame time in ms: seconds × 1000 in single precision, rounded to nearest, ties to even
    // (0.0165 s gives 16, 0.0335 s gives 34).
    static std::int64_t FrameDeltaMs(float frameSeconds);

    // Queue one item (network threads).
    void OnMessageUpdate(const PumpItem& item);
    void OnKcpSyncUpdateAction(const PumpItem& item);

    // One frame's pump with the given frame time (Update calls it with the engine's delta).
    void Step(float frameSeconds);

    // Items waiting (any thread; for tests and diagnostics).
    std::size_t TcpQueueCount() const;
    std::size_t KcpQueueCount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    // The queues live apart from the component, shared with the subscriptions, so a raise that
    // started just before the component went away still finds them.
    // Unbounded: every item is the result of a request or push that the sessions already took in
    // through their own bounded receive queues, and dropping one would lose a callback.
    struct Queues {
        platform::BoundedQueue<PumpItem> m_TcpQueue{"lobby results"};
        platform::BoundedQueue<PumpItem> m_KcpQueue{"battle results"};
    };

    std::shared_ptr<Queues> m_Queues = std::make_shared<Queues>();
    std::uint64_t m_TcpToken = 0;
    std::uint64_t m_KcpToken = 0;
};
