// The work item of the per-frame pump: a callback and the payload to call it with. The network side
// makes them and knows the type by its own names (RoundRobinData, MainThreadCallBack in
// net/RoundRobinData.h); the pump queues each item, runs its callback once on the main thread and
// drops it.
#pragma once

#include <any>
#include <functional>
#include <utility>

struct PumpItem {
    // A callback taking one payload object, always run on the main thread (MainThreadCallBack).
    using Callback = std::function<void(std::any)>;

    PumpItem() = default;
    // The payload first, then the callback.
    PumpItem(std::any object, Callback handle) : Handle(std::move(handle)), Object(std::move(object)) {}

    Callback Handle;
    std::any Object;
};
