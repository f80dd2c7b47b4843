// What the battle facade (FightRequest) uses of the battle: queueing one received key frame for the
// battle's game step, as a PerFrame record on SyncData's frame queue (raising its newest frame).
//
// The battle installs its implementation at start-up (battle/BattleServices.h,
// InstallBattleServices()). While nothing is installed the fallback drops the frame and logs its
// first call once.
//
// Thread: main thread only (the key-frame slot runs through the per-frame pump). Lifetime: see
// foundation/ServiceSlot.h.
#pragma once

#include <memory>

#include "foundation/ServiceSlot.h"

namespace UdpSprotoType {
class FrameActions;
}

class IFrameSyncService {
public:
    virtual ~IFrameSyncService() = default;

    // FightRequest.ParseFrameAction: one pushed key frame (never null) into the frame queue. A uid
    // named twice keeps its last action; the rest of the frame is still taken (logged once).
    virtual void ParseFrameAction(const std::shared_ptr<UdpSprotoType::FrameActions>& frame) = 0;

    // The answer while nothing is installed (see above).
    static IFrameSyncService& Fallback();
};

using FrameSyncService = ServiceSlot<IFrameSyncService>;
