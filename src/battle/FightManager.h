// The battle manager: one game step per key frame (Update), the battle state of the room
// (FightInfo), the battle's own timer tables, its scene layers and object pools, and the room's
// local teardown.
//
// For now the game step runs what exists of the battle, in its order: the attack cooldown, the
// battle timers, the key frame's new traps, joining actors and main client, the robots' step on the
// main client (AIPlayerManager), every actor's revive (when dead and its action has bit 0x100) and
// per-step update, the frame's leaving actors, the frame is dropped, the traps' step. The map
// resources and item boxes take their places in Update (marked there) as they come. The layers
// below reach the manager through the battle service (battle/BattleServices.h installs it).
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "platform/sproto/Encoder.h"

#include "battle/FightData.h"
#include "battle/robots/AIPlayerManager.h"
#include "foundation/PoolManager.h"
#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"
#include "net/GameType.h"
#include "net/protocol/UdpSprotoTypeFwd.h"

namespace engine {
class Asset;
}

class FightManager {
public:
    static FightManager& GetInstance();

    // Set when the room has finished loading, cleared at the time-up and when the room is left. The
    // per-frame step of GlobalManager runs the battle loop only while it is set and the game status
    // is Fight.
    bool GameStart = false;

    // The attack cooldown runs (set by the on-screen attack buttons); DuringTime is the battle time
    // in ms since it began. The game step clears both once 1500 ms have passed.
    bool IsCD = false;
    std::int32_t DuringTime = 0;

    // The main client last named by a key frame (0 before any, and after the room is left), and
    // whether that is this client (it then runs and reports the robots).
    std::int64_t MainClient = 0;
    bool IsMainClient = false;

    // A new battle state for a room being entered: FightInfo becomes a new record (the previous one,
    // if any, is cleared and dropped).
    void InitGameFight();
    // The current battle state; null before the first room entry and after a room is left. Valid
    // until InitGameFight or LeaveRoom.
    FightData* FightInfo() const { return m_FightInfo.get(); }
    // The robot manager of the battle, made with the battle state; null before the first room entry
    // and after a room is left. Every client holds one; only the main client steps it.
    AIPlayerManager* RobotManager() const { return m_AIPlayerManager.get(); }

    // One game step of delta ms: applies SyncData's current key frame (when one is current) and
    // drops it afterwards.
    void Update(std::int32_t delta);
    // Actors that join: for each entry in order, a new actor with its identity, looks, position
    // (the wire's hundredths / 100), and hit points, experience and level where given; robots also
    // are set up (InitAI) and go to the end of the robot queue. The player's own uid is skipped (the enter
    // reply makes that actor), and so is a uid already in the room (a second join keeps the first actor).
    void UpdateEnter(const platform::sproto::RecordList<UdpSprotoType::UserStatus>& list);
    // Actors that leave: UpdateLeaveRoom for each uid in the room, in list order; others are ignored.
    void UpdateLeave(const platform::sproto::IntegerList& list);
    // Takes the actor out of the room: out of the actor table, its info panel removed, a robot out
    // of the robot queue (the queue goes on with the robot that followed it), then cleared. A player
    // (not a robot) leaving the main client's room lets the robot manager fill it up again.
    void UpdateLeaveRoom(std::int64_t uid);
    // Makes the actor's scene object from "Prefabs/Actor/player.prefab" (asynchronously): placed at
    // its Pos and named after it, with its PlayerController, trigger and info components, its info
    // panel, shadow effect, skin and weapon look; then action (may be empty). A template that does
    // not load, or a skin the skeleton lacks, is logged and the actor gets no object; an object that
    // arrives after the actor was cleared is released. ActorCreation.cpp.
    void CreatePlayer(const std::shared_ptr<EntityActor>& entity, std::function<void()> action);
    // Stops every actor at the time-up, in the actor table's order.
    void GameOver();
    // Revives the actor of uid outside the key frames: its scene object active and at reborn point
    // index (counted from 0; one the map lacks is logged and the actor revives where it is), IsDeath
    // cleared, the actor reset (EntityActor::Reset); the player's own actor raises "Revive" with its
    // uid and closes the free-mode result screen; the actor's info panel is shown again. An actor
    // not in the room, or no battle state, does nothing.
    void UpdateReborn(std::int64_t uid, std::int64_t index);
    // Activates the scene object of every actor whose current hit points are above 0.
    void ShowPlayers();
    // A key frame named uid the main client: MainClient = uid; IsMainClient = (uid is the player's);
    // the main client then fills the room with robots (AIPlayerManager::GenerateAIPlayer).
    void UpdateMainClient(std::int64_t uid);

    // The game type of the room being entered or played; kept after the room is left until the
    // next entry.
    ::GameType GameType = ::GameType::FreeMode;

    // Tears the battle down locally, in this order: both timer tables cleared; the cooldown, the
    // start flag and the main client cleared; the layer caches forgotten; the ticker, every actor
    // info panel, the heads-up display and the result screen of the game type closed; the scene
    // data cleared; the key-frame queue emptied; each actor's assets and the room's assets released;
    // the battle state cleared (FightInfo becomes null); each existing object pool cleared and
    // forgotten; unreferenced assets unloaded. Sends nothing. Without a battle state (a second
    // call) the actors' releases and the state's clearing are skipped; the rest runs again.
    void LeaveRoom();

    // The map's point file, "Json/" + scenename + ".json": its lists are appended to SceneData, then
    // `action` runs (when given) and the file's reference is given back. A missing or malformed file
    // is logged and adds nothing; the action still runs.
    void LoadSceneData(const std::string& scenename, std::function<void()> action);

    // The room's preloads (asynchronous loads that take a reference; nothing waits for them) and
    // their releases, which give the references back by the same paths.
    // The kill-notice template and the six ability icons (into FightInfo's AddPointSprite; `action`
    // runs after each icon arrives).
    void PreLoadUITexture(std::function<void()> action);
    // The fight sounds, the map-resource templates, the signal pictures, the hit-point pop-ups and
    // the actor info panel.
    void PreLoadRes();
    // Two shared effects, then the assets of each item skill (picture, effect, bomb, buff and trap
    // effects as the tables give them).
    void PreLoadSkill();
    // The actor template "Prefabs/Actor/player.prefab"; `action` gets it when given.
    void PreLoadPlayer(std::function<void(std::shared_ptr<engine::Asset>)> action);
    // The assets of an actor's weapon and skin (bullet, explosion, death effect, weapon material).
    void PreLoadActor(const EntityActor& entity);
    void UnLoadActor(const EntityActor& entity);
    void UnPreLoadUITexture();
    void UnLoadRes();
    void UnPreLoadSkill();
    void UnPreLoadPlayer();
    // UnPreLoadPlayer, UnLoadRes, UnPreLoadUITexture, UnPreLoadSkill, in this order.
    void UnLoadFightRes();

    // The paths of the preloads above, in load order.
    static std::vector<std::string> ResPaths();
    static std::vector<std::string> SkillPaths();
    static std::vector<std::string> ActorPaths(const EntityActor& entity);
    // The item skills whose assets the room preloads.
    static constexpr std::int32_t kPreloadSkills[] = {902, 903, 904, 905, 906, 907, 909,
                                                      913, 915, 916, 917, 919, 920, 921};

    // Map items (FightManagerRes.cpp). Refreshed map resources, each on its resource point: an id
    // already shown is replaced, its old object back to the item pool (so no stale item stays
    // visible or reports pickups); an id without a resource point is logged and skipped. Null or
    // empty: nothing.
    void UpdateSource(const platform::sproto::RecordList<UdpSprotoType::Resource>* list);
    // The drops of a death at pos (wire units): the ids not shown yet fill the free places around
    // pos in offset order (the centre when there are fewer places than drops).
    void RefreshDrop(const platform::sproto::RecordList<UdpSprotoType::Resource>* list,
                     const UdpSprotoType::Pos* pos);
    // Puts the item into ResDic (replacing and returning the one of its id) and shows it with the
    // kind of its item row (CreateRes).
    void ShowRes(const std::shared_ptr<ResEntity>& entity);
    // Shows one item: an object of the item pool under StaticId, "Prefabs/Props/<StaticId>.prefab",
    // with its ResController, under the resource layer at Pos; kind 3 (experience) at scale
    // (2, 2, 0). An item already Gone when its object arrives sends the object back to the pool.
    void CreateRes(const std::shared_ptr<ResEntity>& entity, std::int32_t type);
    // The item's object back to the item pool (when it has arrived; otherwise on arrival, as Gone).
    void ReturnRes(ResEntity& entity);
    // The drop offsets: up to count points on rings of radius 0.5 k around (x, y), see
    // FightManagerRes.cpp; count 0 or less leaves the list empty.
    void GenerateDropPos(float x, float y, std::int32_t count);
    const std::vector<engine::Vector3>& DropPosList() const { return m_DropPosList; }
    // The offsets around (x, y) whose 0.1-radius circle touches no "Ground" collider, in offset
    // order, at most total of them (possibly fewer).
    std::vector<engine::Vector3> GetDropPos(float x, float y, std::int32_t total);
    // Hides item box id (it stays in SkillBoxDic).
    void PickUpSkillBox(std::int32_t id);
    // Boxes 2001..2010 in order: each shown or made (CreateSkillBox); with ids given, those not
    // listed are hidden again. Null: all ten shown.
    void UpdateSkillBox(const platform::sproto::IntegerList* ids);
    // Shows the live box of id and runs callback with it; otherwise makes it from
    // "Prefabs/Props/props_box.prefab" under parent at its item point, with its SkillBoxController,
    // into SkillBoxDic, then callback. While a box loads, further calls wait for it (one object per
    // box) and their callbacks run on arrival, in order. A box the map has no item point for is logged
    // and not made.
    void CreateSkillBox(std::int32_t id, engine::GameObject* parent,
                        std::function<void(engine::GameObject*)> callback);
    // An effect back to the effect pool after seconds of real time (when the object still exists).
    void RecycleEffect(engine::GameObject* obj, const std::string& name, float seconds);

    // The battle's own one-shot and repeating tables, created empty on first read; advanced by the
    // battle's game step and cleared by LeaveRoom. References stay valid for the run.
    ::TimerOne& TimerOne();
    ::TimerInterval& TimerInterval();

    // The object pools of the battle, each created on first access (lifetime, check period in s):
    // bullets by table id (60, 1), effects by name (60, 1), map resources and drops by table id
    // (60, 1), skill, trap and buff effects by name (60, 5). Valid until LeaveRoom.
    PoolManager<std::int32_t>& BulletPool();
    PoolManager<std::string>& EffectPool();
    PoolManager<std::int32_t>& ItemPool();
    PoolManager<std::string>& SkillPool();

    // Effects back to their pools once they have played. RecycleParticleEffect: after the object's
    // EffectDuration (4 s without one) on the battle's TimerOne, the object, when it still exists,
    // goes back to EffectPool under name. RecycleSkillEffect: after seconds of real time on the
    // global one-shot timers, the object, when it still exists and is active, goes back to
    // SkillPool under name (an effect already hidden is left alone).
    void RecycleParticleEffect(engine::GameObject* obj, const std::string& name);
    void RecycleSkillEffect(engine::GameObject* obj, const std::string& name, float seconds);
    // The effect duration of an effect object (seconds), or fallback when it has none.
    static float EffectSeconds(const engine::GameObject& obj, float fallback);

    // The battle's scene layers, empty scene objects under which battle objects are placed:
    // "ResLayer" (map resources and drops), "PropLayer", "SkillItemLayer" (item boxes), "BombLayer"
    // (bullets), "EffectLayer" (effects), "TrapLayer" (traps), "BoxLayer" and "DeathLayer" (pooled
    // objects waiting for reuse). Each is the cached object while it exists, else the scene's object
    // of that name, else a new empty one; so a reloaded scene's layers are found again and a missing
    // layer never fails. Never null while an engine runs; the pointer is valid until the end of the
    // frame (keep the object, not it).
    engine::GameObject* GetResLayer();
    engine::GameObject* GetPropLayer();
    engine::GameObject* GetSkillItemLayer();
    engine::GameObject* GetBombLayer();
    engine::GameObject* GetEffectLayer();
    engine::GameObject* GetTrapLayer();
    engine::GameObject* GetBoxLayer();
    engine::GameObject* GetDeathLayer();

private:
    FightManager() = default;

    std::unique_ptr<::TimerOne> m_TimerOne;
    std::unique_ptr<::TimerInterval> m_TimerInterval;
    std::unique_ptr<FightData> m_FightInfo;
    std::unique_ptr<AIPlayerManager> m_AIPlayerManager;

    std::unique_ptr<PoolManager<std::int32_t>> m_BulletPool;
    std::unique_ptr<PoolManager<std::string>> m_EffectPool;
    std::unique_ptr<PoolManager<std::int32_t>> m_ItemPool;
    std::unique_ptr<PoolManager<std::string>> m_SkillPool;

    engine::Ref<engine::GameObject> m_ResLayer;
    engine::Ref<engine::GameObject> m_PropLayer;
    engine::Ref<engine::GameObject> m_SkillItemLayer;
    engine::Ref<engine::GameObject> m_BombLayer;
    engine::Ref<engine::GameObject> m_EffectLayer;
    engine::Ref<engine::GameObject> m_TrapLayer;
    engine::Ref<engine::GameObject> m_BoxLayer;

    std::vector<engine::Vector3> m_DropPosList;
    // Item boxes being made, with the callbacks waiting for them.
    std::map<std::int32_t, std::vector<std::function<void(engine::GameObject*)>>> m_BoxLoading;
};
