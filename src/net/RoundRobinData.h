// The work item that carries one network result from a network thread to the main thread: the
// callback and the payload to call it with. Made by UserHelper, queued by MessageCenter, run there
// once and dropped. The per-frame pump lies below the network side and owns the type (PumpItem);
// this is the network side's name for it.
#pragma once

#include <type_traits>

#include "foundation/PumpItem.h"
#include "net/MainThreadCallBack.h"

// RoundRobinData(payload, callback): the payload first, then the callback; fields Handle, Object.
using RoundRobinData = PumpItem;

static_assert(std::is_same_v<MainThreadCallBack, PumpItem::Callback>);
