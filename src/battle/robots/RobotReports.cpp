// A robot's reports: what the main client observes about a robot (hits it causes, traps it places,
// pickups, position commits, revive requests) gathers in the robot's pending RobotAction for the
// next upload, bits accumulating and lists growing; a later pos or displacement replaces an earlier
// one. Death and revival run on every client.
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/robots/AIPlayerManager.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

constexpr std::int64_t kHitBit = 0x8;
constexpr std::int64_t kTrapBit = 0x10;
constexpr std::int64_t kCommitBit = 0x20;
constexpr std::int64_t kPickUpBit = 0x40;
constexpr std::int64_t kRebornBit = 0x100;
// Actors, not counting those already leaving, from which a dead robot leaves for good.
constexpr std::size_t kCrowded = 9;
// Battle time before a dead robot asks to revive, s.
constexpr float kRebornDelay = 5.0f;

void AddBits(UdpSprotoType::RobotAction& action, std::int64_t bits) {
    action.SetActions(action.actions() | bits);
}

}  // namespace

void EntityActor::AICommitPos(engine::Vector2 position, std::int32_t displacement) {
    UdpSprotoType::RobotAction& action = PendingAction();
    AddBits(action, kCommitBit);
    action.SetPos(FightRequest::Pos(position));
    action.SetDisplacement(displacement);
}

void EntityActor::AIAddTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions) {
    UdpSprotoType::RobotAction& action = PendingAction();
    AddBits(action, kTrapBit);
    action.SetTrapskillid(skillid);
    auto list = action.trappos();
    if (!list) {
        list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Pos>>();
        action.SetTrappos(list);
    }
    for (const engine::Vector2& at : positions) {
        list->push_back(FightRequest::Pos(at));
    }
}

void EntityActor::AIHit(AttackType type,
                        std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> uposs,
                        std::int32_t skillid, std::int32_t trapid) {
    UdpSprotoType::RobotAction& action = PendingAction();
    AddBits(action, kHitBit);
    auto hit = std::make_shared<UdpSprotoType::Hit>();
    hit->SetType(static_cast<std::int64_t>(type));
    hit->SetUpos(std::move(uposs));
    if (skillid != 0) {
        hit->SetSkillid(skillid);
    }
    if (trapid != 0) {
        hit->SetTrapdynamicid(trapid);
    }
    auto list = action.hit();
    if (!list) {
        list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Hit>>();
        action.SetHit(list);
    }
    list->push_back(std::move(hit));
}

void EntityActor::AIPickUp(std::int32_t id, engine::Vector2 /*position*/) {
    UdpSprotoType::RobotAction& action = PendingAction();
    AddBits(action, kPickUpBit);
    auto list = action.resourceid();
    if (!list) {
        list = std::make_shared<platform::sproto::IntegerList>();
        action.SetResourceid(list);
    }
    list->push_back(id);
}

void EntityActor::AIDeath() {
    FightManager& fight = FightManager::GetInstance();
    FightData* info = fight.FightInfo();
    AIPlayerManager* robots = fight.RobotManager();
    if (info == nullptr || robots == nullptr) {
        return;
    }
    const std::size_t present = info->ActorEntityDic().Count();
    const std::size_t leaving = robots->LeaveList.size();
    if (present >= leaving + kCrowded) {
        robots->LeaveList.push_back(m_Uid);
        return;
    }
    std::weak_ptr<EntityActor> self;
    for (const auto& entry : info->ActorEntityDic().Entries()) {
        if (entry.second.get() == this) {
            self = entry.second;
        }
    }
    fight.TimerOne().Add(kRebornDelay, [self] {
        if (const std::shared_ptr<EntityActor> robot = self.lock(); robot && !robot->IsCleared()) {
            robot->AIReborn();
        }
    });
}

void EntityActor::AIReborn() {
    AddBits(PendingAction(), kRebornBit);
}
