// The work item that carries one network result from a network thread to the main thread: the
// callback and the payload to call it with. Made by UserHelper, queued by MessageCenter, run there
// once and dropped.
#pragma once

#include <any>
#include <utility>

#include "net/MainThreadCallBack.h"

struct RoundRobinData {
    RoundRobinData() = default;
    // The payload first, then the callback.
    RoundRobinData(std::any object, MainThreadCallBack handle)
        : Handle(std::move(handle)), Object(std::move(object)) {}

    MainThreadCallBack Handle;
    std::any Object;
};
