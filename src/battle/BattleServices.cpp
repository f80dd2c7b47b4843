#include "battle/BattleServices.h"

#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "foundation/BattleService.h"

namespace {

class Battle final : public IBattleService {
public:
    bool GameStart() const override { return FightManager::GetInstance().GameStart; }
    std::unique_ptr<IBattleLoop> CreateMainLoop() override { return std::make_unique<MainLoopManager>(); }
    void LeaveRoom() override { FightManager::GetInstance().LeaveRoom(); }
};

}  // namespace

void InstallBattleServices() {
    static Battle battle;
    BattleService::Install(&battle);
}
