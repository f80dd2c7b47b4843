/*
 * Fills a battle's room with invented robots and takes turns stepping the ones already in it. Each
 * step first sends the gathered reports when they are due, then lets the robot at the front of the
 * queue act and puts it at the back. Generation is separate: it loads the names, builds actors
 * that serve only as records in CreateList and uploads them, without touching the queue. Both
 * paths fetch the battle state anew and do nothing when it is null.
 */
#include "battle/robots/AIPlayerManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/robots/AICommon.h"
#include "foundation/LoadManager.h"
#include "net/FightRequest.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// Upload once more than this much game time (ms) has gathered.
constexpr std::int32_t kUploadAfter = 200;
// Reborn points a robot may start at: the first 100 of the map.
constexpr std::size_t kStartPoints = 100;
// Both are excluded by the draws: a robot starts at level 0 to 19 with 0 to 99 experience.
constexpr std::int32_t kMaxStartLevel = 20, kMaxStartExp = 100;

using RobotActionList = platform::sproto::RecordList<UdpSprotoType::RobotAction>;

// True for an empty name too, so the empty pieces SplitNames keeps are rejected here. Only spaces
// count as blank; a tab or line break makes a name usable.
bool Blank(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
}

}  // namespace

AIPlayerManager::AIPlayerManager(FightManager& manager) : m_FightManager(&manager) {
    Init();
}

void AIPlayerManager::Init() {
    DeltaTime = 0;
    LeaveList.clear();
    RobotActions = std::make_shared<RobotActionList>();
    CreateList.clear();
}

void AIPlayerManager::Update(std::int32_t delta) {
    DeltaTime += delta;
    // The comparison is strict: with steps of 50 ms, the fourth reaches 200 and sends nothing, the
    // fifth reaches 250 and does. The upload precedes the turn below, so a record left by that
    // turn goes out with a later batch.
    if (DeltaTime > kUploadAfter) {
        SendAIAciton();
        // Starts from zero whether or not anything was sent; time beyond the limit is not carried
        // over.
        DeltaTime = 0;
    }
    FightData* info = m_FightManager->FightInfo();
    if (info == nullptr) {
        return;
    }
    auto& queue = info->AIPlayerQueue();
    if (queue.empty()) {
        return;
    }
    // Round robin: with seven robots queued, each acts once in seven steps. The local pointer
    // keeps the robot alive while it is out of the queue.
    std::shared_ptr<EntityActor> robot = std::move(queue.front());
    queue.pop_front();
    // A dead robot, or one without an object, uses up its turn but keeps its place in the queue.
    if (robot->Obj && !robot->IsDeath) {
        robot->Execute();
    }
    queue.push_back(std::move(robot));
}

void AIPlayerManager::SendAIAciton() {
    FightData* info = m_FightManager->FightInfo();
    if (info == nullptr) {
        return;
    }
    for (const std::shared_ptr<EntityActor>& robot : info->AIPlayerQueue()) {
        if (robot->RobotAction) {
            // The actor gives its record away here, so the same report cannot go out twice.
            robot->RobotAction->SetUid(robot->Uid());
            RobotActions->push_back(std::move(robot->RobotAction));
            robot->RobotAction.reset();
        }
    }
    if (RobotActions->empty()) {
        return;
    }
    auto leaves = std::make_shared<platform::sproto::IntegerList>(LeaveList.begin(), LeaveList.end());
    FightRequest::UploadRobots(RobotActions, nullptr, std::move(leaves));
    LeaveList.clear();
    // A new list instead of clear(): the request received the same shared list, and clearing it
    // would empty the batch for any holder.
    RobotActions = std::make_shared<RobotActionList>();
}

// Pieces are not trimmed: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece,
// so the result always has at least one entry.
std::vector<std::string> AIPlayerManager::SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(',', start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return names;
        }
        start = end + 1;
    }
}

void AIPlayerManager::GenerateAIPlayer() {
    FightData* info = m_FightManager->FightInfo();
    if (info == nullptr || static_cast<std::int32_t>(info->ActorEntityDic().Count()) >= kRoomSize) {
        return;
    }
    // The callback holds a bare this, so it must test this weak pointer before touching any
    // member; m_Alive is destroyed together with the manager.
    std::weak_ptr<int> alive = m_Alive;
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        kNamesFile, [this, alive](std::shared_ptr<engine::TextAsset> asset) {
            if (alive.expired()) {
                return;  // the battle ended before the names arrived
            }
            if (!asset) {
                engine::Log::Warning(
                    fmt::format("{} is missing: the robots get names made from their ids", kNamesFile));
            }
            Generate(asset ? SplitNames(asset->Text()) : std::vector<std::string>{});
        });
}

void AIPlayerManager::Generate(const std::vector<std::string>& names) {
    FightData* info = m_FightManager->FightInfo();
    if (info == nullptr) {
        return;
    }
    const ActorTable& actors = info->ActorEntityDic();
    // Counted again because actors may have joined while the names were loading. With five actors
    // present, three robots are made.
    const std::int32_t num = kRoomSize - static_cast<std::int32_t>(actors.Count());
    if (num <= 0) {
        return;
    }
    // Robots made earlier in this loop are not in the actor table, so CreateList has to be
    // searched as well. The name check does the same.
    const auto uidTaken = [this, &actors](std::int64_t uid) {
        return actors.Find(uid) != nullptr || std::any_of(CreateList.begin(), CreateList.end(),
                                                          [uid](const auto& r) { return r->Uid() == uid; });
    };
    const auto nameTaken = [this, &actors](const std::string& name) {
        const auto same = [&name](const auto& entry) { return entry.second->Name == name; };
        return std::any_of(actors.Entries().begin(), actors.Entries().end(), same) ||
               std::any_of(CreateList.begin(), CreateList.end(),
                           [&name](const auto& r) { return r->Name == name; });
    };
    const std::vector<engine::Vector2>& points = SceneData::GetInstance().RebornPoints;
    const auto starts = static_cast<int>(std::min(points.size(), kStartPoints));

    // Must come before the loop, since both checks read CreateList: robots of the previous
    // generation would otherwise count as taken.
    CreateList.clear();
    for (std::int32_t i = 0; i < num; ++i) {
        std::int64_t uid = engine::Random::Range(kUidMin, kUidMax);
        // Counting starts at 1 because the draw above is the first of the kMaxDraws.
        for (int draws = 1; uidTaken(uid) && draws < kMaxDraws; ++draws) {
            uid = engine::Random::Range(kUidMin, kUidMax);
        }
        // Skipped when the drawn id is free. Otherwise it walks up from kUidMin: with 100 and 101
        // taken it stops at 102. If all are taken it ends on 998, still taken, which the next
        // check catches.
        for (std::int64_t next = kUidMin; uidTaken(uid) && next < kUidMax; ++next) {
            uid = next;  // the draws kept hitting taken ids: the first free one
        }
        if (uidTaken(uid)) {
            engine::Log::Warning("no free robot id left: the room is not filled");
            // Leaves only the loop; the robots already made are still uploaded.
            break;
        }
        auto robot = std::make_shared<EntityActor>(uid);
        // These draws use the engine's random source, not AICommon::GetRandom, so SetDrawForTests
        // has no effect on them.
        robot->SetSkinId(engine::Random::Range(AICommon::RobotSkinMin, AICommon::RobotSkinMax));
        robot->SetBulletId(engine::Random::Range(AICommon::RobotBulletMin, AICommon::RobotBulletMax));
        robot->SetDir(0);
        // Without reborn points there is nothing to index, and the robot keeps the position its
        // constructor gave it.
        if (starts > 0) {
            robot->Pos = points[static_cast<std::size_t>(engine::Random::Range(0, starts))];
        }
        robot->SetLevel(engine::Random::Range(0, kMaxStartLevel));
        robot->SetCurrentExp(engine::Random::Range(0, kMaxStartExp));

        std::string name;
        bool drawn = false;
        // An empty list skips the loop, as there would be no valid index to draw. After a failed
        // run, name holds the last rejected draw, which the fallback overwrites.
        for (int draws = 0; !names.empty() && draws < kMaxDraws && !drawn; ++draws) {
            name = names[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
            drawn = !Blank(name) && !nameTaken(name);
        }
        // For uid 345 this tries "Robot345", then "Robot345-1", "Robot345-2" and so on. It ends
        // because each try differs and only finitely many names are taken.
        for (int k = 0; !drawn; ++k) {
            name = k == 0 ? fmt::format("Robot{}", uid) : fmt::format("Robot{}-{}", uid, k);
            drawn = !nameTaken(name);
        }
        robot->Name = name;
        CreateList.push_back(std::move(robot));
    }
    if (!CreateList.empty()) {
        UploadRobot(CreateList);
    }
}

void AIPlayerManager::UploadRobot(const std::vector<std::shared_ptr<EntityActor>>& players) {
    auto list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::RobotStatus>>();
    for (const std::shared_ptr<EntityActor>& player : players) {
        auto status = std::make_shared<UdpSprotoType::RobotStatus>();
        status->SetUid(player->Uid());
        status->SetName(player->Name);
        status->SetLevel(player->Level());
        status->SetExp(player->CurrentExp());
        status->SetSkin(player->SkinId());
        status->SetWeapon(player->BulletId());
        status->SetShadow(player->ShadowId());
        status->SetDirection(player->StoredDir());
        status->SetPos(FightRequest::Pos(player->Pos));
        list->push_back(std::move(status));
    }
    // Only the middle argument carries new robots; SendAIAciton uses the same request with the
    // other two.
    FightRequest::UploadRobots(nullptr, std::move(list), nullptr);
}
