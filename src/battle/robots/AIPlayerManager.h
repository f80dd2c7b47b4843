// The robot manager of one battle: on the main client it invents robots to fill the room up to
// eight actors, gives one robot a turn of the robot tree per game step, and uploads the robots'
// reports every fifth game step (when more than 200 ms of steps have gathered).
//
// Every client holds one (the battle manager makes it with the battle state and drops it with the
// battle) and keeps the same robot queue; only the main client steps it. Robots the main client
// generates appear only once the server lists them as new players of a key frame.
//
// Thread: main thread only, inside the game step. Lifetime: owned by FightManager, from
// InitGameFight to LeaveRoom.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sproto/Encoder.h"

#include "net/protocol/UdpSprotoTypeFwd.h"

class EntityActor;
class FightManager;

class AIPlayerManager {
public:
    // Actors a room holds; the names file.
    static constexpr std::int32_t kRoomSize = 8;
    static constexpr const char* kNamesFile = "Text/username.txt";
    // Draws of a uid or a name before the generation falls back (see GenerateAIPlayer).
    static constexpr int kMaxDraws = 200;
    // Robot uids are drawn from [kUidMin, kUidMax).
    static constexpr std::int32_t kUidMin = 100, kUidMax = 999;

    explicit AIPlayerManager(FightManager& manager);

    // DeltaTime 0 and the three lists emptied.
    void Init();
    // One game step of delta ms on the main client: the upload cadence, then one robot's turn.
    void Update(std::int32_t delta);
    // Takes every robot's pending record and uploads them with LeaveList; nothing is sent without a
    // record (leaves then wait for the next upload that carries one).
    void SendAIAciton();
    // Invents 8 - (actors in the room) robots and reports them (UploadRobot). The names come from
    // the names file (loaded for the call). Draws are bounded: a uid that stays taken after
    // kMaxDraws draws is the first free one of the range (no robot when none is free); a name that
    // stays blank or taken is made from the robot's uid.
    void GenerateAIPlayer();
    // One new-robot record per robot, in list order, uploaded without actions or leaves.
    void UploadRobot(const std::vector<std::shared_ptr<EntityActor>>& players);

    // Game time gathered since the last upload, ms.
    std::int32_t DeltaTime = 0;
    // The robots of the last generation (records only, never shown).
    std::vector<std::shared_ptr<EntityActor>> CreateList;
    // Robots to report as leaving with the next upload.
    std::vector<std::int64_t> LeaveList;
    // The batch being uploaded.
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::RobotAction>> RobotActions;

    // The generation with the names list already split (the names file's pieces).
    void Generate(const std::vector<std::string>& names);
    // The names file's text split at every ',' (empty pieces kept).
    static std::vector<std::string> SplitNames(const std::string& text);

private:
    FightManager* m_FightManager;
    // Read by the names file's callback: the manager is gone when it has expired.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};
