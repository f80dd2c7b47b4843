/*
 * Connects the lower layers' service interfaces to the battle code. Battle passes room and loop
 * calls on, and FrameSync turns each received key frame into a record at the end of SyncData's
 * queue. InstallBattleServices puts both in place at start-up.
 */
#include "battle/BattleServices.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "battle/ActorComponents.h"
#include "battle/BattleComponents.h"
#include "battle/FightManager.h"
#include "battle/LoadFightRoom.h"
#include "battle/MainLoopManager.h"
#include "battle/SyncData.h"
#include "battle/TimeUpScreens.h"
#include "foundation/BattleService.h"
#include "net/FightRequest.h"
#include "net/FrameSyncService.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

class Battle final : public IBattleService {
public:
    bool GameStart() const override { return FightManager::GetInstance().GameStart; }
    std::unique_ptr<IBattleLoop> CreateMainLoop() override { return std::make_unique<MainLoopManager>(); }
    void LeaveRoom() override { FightManager::GetInstance().LeaveRoom(); }
    void LoadFightRoom(std::int32_t type) override {
        // Type 1 is the time mode; any other value enters the free mode.
        LoadFightRoom::Enter(type == 1 ? GameType::TimeMode : GameType::FreeMode);
    }
    void LeaveRoomByRequest() override { LoadFightRoom::LeaveRoom(); }
};

// The key frames of the battle facade into SyncData: the push's fields as they are, its time x 10.
class FrameSync final : public IFrameSyncService {
public:
    void ParseFrameAction(const std::shared_ptr<UdpSprotoType::FrameActions>& frame) override {
        auto& sync = SyncData::Instance();
        auto& queue = sync.FrameQueue();
        // The record is created in the queue and filled in place, which avoids a copy. The
        // reference holds as long as nothing else is queued before the method ends.
        queue.emplace_back();
        PerFrame& record = queue.back();
        record.Time = frame->time() * 10;
        record.Frame = static_cast<std::int32_t>(frame->frame());
        // The newest number only rises: after frame 12, a late frame 11 is queued but leaves it at
        // 12.
        if (record.Frame > sync.NewestFrame)
            sync.NewestFrame = record.Frame;
        record.TrapList = frame->addtrap();
        record.NewPlayers = frame->newplayers();
        record.LeavePlayers = frame->leaveplayers();
        record.RefreshSource = frame->refreshresource();
        record.RefreshItemBox = frame->refreshitembox();
        record.MainClient = frame->HasMainclient() ? frame->mainclient() : 0;
        // A frame without actions stays queued, since its time and its other lists still count.
        if (!frame->actions())
            return;
        int duplicates = 0;
        for (const auto& action : *frame->actions()) {
            if (!action)
                continue;
            if (!record.AddPlayerAction(action->uid(), action))
                ++duplicates;
        }
        // Duplicates are counted first so that a frame logs one line, however many there are.
        if (duplicates > 0)
            engine::Log::Error(fmt::format(
                "key frame {}: {} action(s) of a player already in the frame replaced the earlier one",
                record.Frame, duplicates));
    }
};

}  // namespace

void InstallBattleServices() {
    // Static because Install is given their addresses, which must stay valid after this function
    // returns.
    static Battle battle;
    static FrameSync frames;
    RegisterBattleComponents();
    BattleService::Install(&battle);
    FrameSyncService::Install(&frames);
    FightRequest::SetTimeOverHandler(&FightTimeUp::TimeOver);
    RegisterActorComponents();
}
