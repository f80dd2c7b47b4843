// The state of one battle room, from room entry (FightManager::InitGameFight) to room exit
// (FightManager::LeaveRoom: ClearAll, then dropped).
//
// Every container is created empty on first access and owned by the record; after ClearAll a
// container that is accessed again is a new, empty one. For now the record holds what exists of
// the battle: the actor table, the player's own actor, the robot queue, the bullet and trap
// containers and the kill-notice queue (resources, item boxes and ability icons join it with their
// parts).
//
// Thread: main thread only. Lifetime: see above; references into it are valid until ClearAll or the
// record's end.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sproto/Encoder.h"

#include "battle/BulletContainer.h"
#include "battle/EntityActor.h"
#include "battle/ResControllers.h"
#include "battle/TrapContainer.h"
#include "net/protocol/UdpSprotoTypeFwd.h"

class FightManager;

namespace engine {
class Sprite;
}

// Every actor in the room by uid, one per uid, in the order the actors were added (the order the
// game step walks them in).
class ActorTable {
public:
    using Entry = std::pair<std::int64_t, std::shared_ptr<EntityActor>>;

    const std::vector<Entry>& Entries() const { return m_Entries; }
    std::size_t Count() const { return m_Entries.size(); }
    // The actor of uid, or null.
    EntityActor* Find(std::int64_t uid) const;
    // Adds the actor under its uid at the end; false (and nothing changes) when the uid is taken.
    bool Add(std::shared_ptr<EntityActor> actor);
    // Takes the actor of uid out of the table; null when there is none.
    std::shared_ptr<EntityActor> Remove(std::int64_t uid);

private:
    std::vector<Entry> m_Entries;
};

class FightData {
public:
    explicit FightData(FightManager& manager) : m_FightManager(&manager) {}

    // The battle manager the record belongs to.
    FightManager& Manager() const { return *m_FightManager; }

    // Every actor in the room: the player's own actor, the other players and the robots.
    ActorTable& ActorEntityDic();
    // The player's own actor; null until the room's enter reply made it.
    std::shared_ptr<EntityActor> UserEntity;
    // The robots in the room, in the order the robot manager runs them.
    std::deque<std::shared_ptr<EntityActor>>& AIPlayerQueue();
    // The actor of uid; when the table has none, a new actor with that uid (no scene object) is
    // added and returned. Never null; valid while the actor is in the table.
    EntityActor& GetEntityById(std::int64_t uid);

    // The actors of the room's enter reply: nothing when the list is absent; otherwise the player's
    // own actor (UserEntity, in the table under the player's uid: name, weapon or 701, skin or 613,
    // shadow from the player's data; at the origin until the map's reborn point rbindex, counted from
    // 1, places it), then every other actor of the list as a join (FightManager::UpdateEnter).
    void SaveEntityData(
        const std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::UserStatus>>& status,
        std::int64_t rbindex);

    // Sets the current hit points of GetEntityById(k) to v for each pair {k, v} in order (v narrowed
    // to 32 bits; the setter clamps it to the maximum). The uid argument is not used.
    void SaveEntityHp(std::int64_t uid, const platform::sproto::RecordList<UdpSprotoType::Pair>& list);
    // One point of ability type added to GetEntityById(uid) (EntityActor::SetAddPoint(type, 1)).
    void RefreshPoints(std::int64_t uid, std::int32_t type);
    // Refills every actor's proximity lists: first all three are emptied for every actor; then, for
    // the actors in table order, each later actor with |dy| < 5 and |dx| < 11 joins this actor's
    // player list and this actor joins the later one's; every live bullet with |dy| < 1 and
    // |dx| < 2 joins its bullet list, every live trap with |dy| < 2 and |dx| < 5 its trap list.
    // Positions are those of the scene objects (the record's Pos without one).
    void Monitor();

    // Live bullets, advanced by real time once per rendered frame.
    ::BulletContainer& BulletContainer();
    // Live traps, advanced by every game step.
    ::TrapContainer& TrapContainer();
    // Adds the listed traps in order (TrapContainer::AddTrap at pos / 100, age 0); none for a null
    // list. The records' expiredtime is not used: every trap starts at age 0.
    void AddTrap(const std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Trap>>& list);
    // Kill notices to show, first in first out (filled on deaths, drained by the heads-up display).
    std::deque<std::string>& NotifyQueue();

    // Map resources and drops by their server id (one id space for both), in id order.
    std::map<std::int32_t, std::shared_ptr<ResEntity>>& ResDic();
    // The item of id, or null.
    ResEntity* FindRes(std::int32_t id);
    // Takes the item of id out of ResDic (marked Gone); null when there is none.
    std::shared_ptr<ResEntity> TakeRes(std::int32_t id);
    // The item boxes by id (2001..2010): kept for the battle, only hidden and shown.
    std::map<std::int32_t, engine::Ref<engine::GameObject>>& SkillBoxDic();

    // The map resources of the enter reply, each on its resource point (Id counted from 1; an Id the
    // map has no point for is logged and skipped), shown through FightManager::CreateRes. An id
    // already shown is replaced (FightManager::UpdateSource).
    void AddSyncProp(const platform::sproto::RecordList<UdpSprotoType::Resource>& list);
    // The drops of the enter reply: drop `index` of the free places around (x, y) / 100 for `total`
    // drops (the centre when there are fewer), shown through FightManager::CreateRes.
    void AddDropItem(const platform::sproto::RecordList<UdpSprotoType::DropItem>& list);

    // The icons of the six abilities, ability type t at t - 1 (filled by the room's preload).
    std::array<std::shared_ptr<engine::Sprite>, 6> AddPointSprite;

    // Kept in the record; nothing in the battle reads or writes them.
    std::uint32_t FrameNum = 0;
    std::int32_t StartTime = 0;
    std::int32_t StartFrame = 0;

    // Clears the battle's objects, in this order: the notice and robot queues are dropped, every
    // actor is cleared and the actor table dropped, then the bullets and then the traps are cleared
    // and their containers dropped, then the ability icons, then the map items and item boxes are
    // forgotten (their objects go with the map's scene and the pools).
    void ClearAll();

private:
    FightManager* m_FightManager;
    std::unique_ptr<std::deque<std::string>> m_NotifyQueue;
    std::unique_ptr<ActorTable> m_ActorEntityDic;
    std::unique_ptr<std::deque<std::shared_ptr<EntityActor>>> m_AIPlayerQueue;
    std::unique_ptr<::BulletContainer> m_BulletContainer;
    std::unique_ptr<::TrapContainer> m_TrapContainer;
    std::unique_ptr<std::map<std::int32_t, std::shared_ptr<ResEntity>>> m_ResDic;
    std::unique_ptr<std::map<std::int32_t, engine::Ref<engine::GameObject>>> m_SkillBoxDic;
};
