/*
 * Keeps the state of a battle and turns server records into actors, traps and map items. Its
 * containers are made on first access, so ClearAll can simply drop them and a later access starts
 * with an empty one. SaveEntityData puts the player's own actor into the table before it passes
 * the room's status list to the battle manager. Monitor works on the same actor, bullet and trap
 * containers to rebuild each actor's proximity lists.
 */
#include "battle/FightData.h"

#include <cmath>

#include "engine/assets/Asset.h"
#include "engine/core/Transform.h"

#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "net/protocol/UdpSprotoType.h"

// Searches the entries one by one. The pointer is only lent: it stays valid while the table or
// another holder keeps the actor.
EntityActor* ActorTable::Find(std::int64_t uid) const {
    for (const auto& [id, actor] : m_Entries) {
        if (id == uid) {
            return actor.get();
        }
    }
    return nullptr;
}

// Refuses null and a uid already present; the actor stored first stays in place.
bool ActorTable::Add(std::shared_ptr<EntityActor> actor) {
    if (!actor || Find(actor->Uid()) != nullptr) {
        return false;
    }
    const std::int64_t uid = actor->Uid();
    m_Entries.emplace_back(uid, std::move(actor));
    return true;
}

std::shared_ptr<EntityActor> ActorTable::Remove(std::int64_t uid) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->first == uid) {
            // Moved out before the erase, so the caller receives the table's share. The actor is
            // not cleared here; its scene object is left as it is.
            std::shared_ptr<EntityActor> actor = std::move(it->second);
            m_Entries.erase(it);
            return actor;
        }
    }
    return nullptr;
}

ActorTable& FightData::ActorEntityDic() {
    if (!m_ActorEntityDic) {
        m_ActorEntityDic = std::make_unique<ActorTable>();
    }
    return *m_ActorEntityDic;
}

std::deque<std::shared_ptr<EntityActor>>& FightData::AIPlayerQueue() {
    if (!m_AIPlayerQueue) {
        m_AIPlayerQueue = std::make_unique<std::deque<std::shared_ptr<EntityActor>>>();
    }
    return *m_AIPlayerQueue;
}

// Never fails: an unknown uid gets a new actor with default looks and no scene object, which stays
// in the table. Use ActorTable::Find where a lookup must not add anyone.
EntityActor& FightData::GetEntityById(std::int64_t uid) {
    if (EntityActor* actor = ActorEntityDic().Find(uid)) {
        return *actor;
    }
    auto actor = std::make_shared<EntityActor>(uid);
    ActorEntityDic().Add(actor);
    return *actor;
}

void FightData::SaveEntityData(
    const std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::UserStatus>>& status,
    std::int64_t rbindex) {
    // Without a status list nothing happens at all; even the player's own actor is not made.
    if (!status) {
        return;
    }
    const UserData& user = UserData::GetInstance();
    auto own = std::make_shared<EntityActor>(user.Uid());
    // The removal has to come first. Add refuses a uid that is present, so the old actor would
    // stay in the table while UserEntity pointed to one outside it.
    ActorEntityDic().Remove(user.Uid());  // one actor per uid: the reply's own actor holds
    ActorEntityDic().Add(own);
    UserEntity = own;
    own->Name = user.Name().value_or(std::string());
    // A weapon or skin id of 0 is replaced by a default, while a shadow id of 0 is passed on,
    // since it stands for no shadow.
    own->SetBulletId(user.BulletId() != 0 ? user.BulletId() : GlobalData::Bullet_Bomb);
    own->SetSkinId(user.SkinId() != 0 ? user.SkinId() : EntityActor::kDefaultSkin);
    own->SetShadowId(user.Shadow());
    if (const auto point = SceneData::GetInstance().RebornPoint(rbindex)) {
        own->Pos = {point->x, point->y};
    }
    // The callback may run when the actor has already been dropped, so it holds a weak reference
    // and does not prolong the actor's life.
    std::weak_ptr<EntityActor> made = own;
    m_FightManager->CreatePlayer(own, [made] {
        if (const auto actor = made.lock()) {
            if (engine::GameObject* object = actor->Obj.Get()) {
                object->SetActive(false);  // shown when the battle starts
            }
        }
    });
    m_FightManager->UpdateEnter(*status);
}

BulletContainer& FightData::BulletContainer() {
    if (!m_BulletContainer) {
        m_BulletContainer = std::make_unique<::BulletContainer>();
    }
    return *m_BulletContainer;
}

void FightData::AddTrap(const std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Trap>>& list) {
    if (!list) {
        return;
    }
    for (const auto& trap : *list) {
        if (!trap) {
            continue;
        }
        // Coordinates arrive in hundredths of a world unit: x 250 becomes 2.5. A trap without a
        // position gets the default vector.
        const auto& pos = trap->pos();
        const engine::Vector2 at = pos ? engine::Vector2(static_cast<float>(pos->x()) / 100.0f,
                                                         static_cast<float>(pos->y()) / 100.0f)
                                       : engine::Vector2();
        TrapContainer().AddTrap(static_cast<std::int32_t>(trap->staticid()),
                                static_cast<std::int32_t>(trap->dynamicid()), at, 0);
    }
}

TrapContainer& FightData::TrapContainer() {
    if (!m_TrapContainer) {
        m_TrapContainer = std::make_unique<::TrapContainer>();
    }
    return *m_TrapContainer;
}

std::deque<std::string>& FightData::NotifyQueue() {
    if (!m_NotifyQueue) {
        m_NotifyQueue = std::make_unique<std::deque<std::string>>();
    }
    return *m_NotifyQueue;
}

// Tests the pointers directly, because the accessors would create the very containers being
// dropped. Actors, bullets and traps are cleared before their container goes: other holders may
// keep an actor alive, and releasing the table's share alone would not destroy its scene object.
void FightData::ClearAll() {
    m_NotifyQueue.reset();
    m_AIPlayerQueue.reset();
    if (m_ActorEntityDic) {
        for (const auto& entry : m_ActorEntityDic->Entries()) {
            entry.second->Clear();
        }
        m_ActorEntityDic.reset();
    }
    if (m_BulletContainer) {
        m_BulletContainer->ClearAll();
        m_BulletContainer.reset();
    }
    if (m_TrapContainer) {
        m_TrapContainer->ClearAll();
        m_TrapContainer.reset();
    }
    AddPointSprite = {};
    if (m_ResDic) {
        // Marks the items for anyone who still shares them after the map is gone.
        for (auto& [id, entity] : *m_ResDic) {
            entity->Gone = true;
        }
        m_ResDic.reset();
    }
    m_SkillBoxDic.reset();
}

std::map<std::int32_t, std::shared_ptr<ResEntity>>& FightData::ResDic() {
    if (!m_ResDic) {
        m_ResDic = std::make_unique<std::map<std::int32_t, std::shared_ptr<ResEntity>>>();
    }
    return *m_ResDic;
}

ResEntity* FightData::FindRes(std::int32_t id) {
    const auto it = ResDic().find(id);
    return it != ResDic().end() ? it->second.get() : nullptr;
}

// Unlike FindRes, this hands over ownership: the item leaves the map and is marked Gone. An
// unknown id gives null, so a second take of the same id does nothing.
std::shared_ptr<ResEntity> FightData::TakeRes(std::int32_t id) {
    const auto it = ResDic().find(id);
    if (it == ResDic().end()) {
        return nullptr;
    }
    std::shared_ptr<ResEntity> entity = std::move(it->second);
    ResDic().erase(it);
    entity->Gone = true;
    return entity;
}

std::map<std::int32_t, engine::Ref<engine::GameObject>>& FightData::SkillBoxDic() {
    if (!m_SkillBoxDic) {
        m_SkillBoxDic = std::make_unique<std::map<std::int32_t, engine::Ref<engine::GameObject>>>();
    }
    return *m_SkillBoxDic;
}

void FightData::AddSyncProp(const platform::sproto::RecordList<UdpSprotoType::Resource>& list) {
    m_FightManager->UpdateSource(&list);
}

void FightData::AddDropItem(const platform::sproto::RecordList<UdpSprotoType::DropItem>& list) {
    for (const auto& drop : list) {
        if (!drop) {
            continue;
        }
        auto entity = std::make_shared<ResEntity>();
        entity->Id = static_cast<std::int32_t>(drop->id());
        entity->StaticId = static_cast<std::int32_t>(drop->itemid());
        const engine::Vector2 centre{static_cast<float>(drop->x()) / 100.0f,
                                     static_cast<float>(drop->y()) / 100.0f};
        // The list of places is worked out anew for each drop from the centre and the total, and
        // the drop's index picks one entry. If a total of 3 yields two places, indexes 0 and 1
        // take them and index 2 falls back to the centre.
        const std::vector<engine::Vector3> places =
            m_FightManager->GetDropPos(centre.x, centre.y, static_cast<std::int32_t>(drop->total()));
        const std::int64_t index = drop->index();
        if (index >= 0 && static_cast<std::size_t>(index) < places.size()) {
            entity->Pos = {places[static_cast<std::size_t>(index)].x,
                           places[static_cast<std::size_t>(index)].y};
        } else {
            entity->Pos = centre;  // fewer free places than drops: the rest lie at the centre
        }
        m_FightManager->ShowRes(entity);
    }
}

void FightData::SaveEntityHp(std::int64_t /*uid*/,
                             const platform::sproto::RecordList<UdpSprotoType::Pair>& list) {
    for (const auto& pair : list) {
        if (pair) {
            // The key is a uid and the value its hit points. An unknown uid gets a new actor
            // through GetEntityById, and the setter clamps the value and raises its event.
            GetEntityById(pair->k()).SetCurrentHp(static_cast<std::int32_t>(pair->v()));
        }
    }
}

void FightData::RefreshPoints(std::int64_t uid, std::int32_t type) {
    GetEntityById(uid).SetAddPoint(type, 1);
}

namespace {

// Prefers the scene object's present position, since Pos only holds the last placement; the
// fallback serves actors and traps without an object.
engine::Vector2 PlaceOf(const engine::Ref<engine::GameObject>& obj, engine::Vector2 fallback) {
    if (const engine::GameObject* object = obj.Get()) {
        const engine::Vector3 at = object->GetTransform().Position();
        return {at.x, at.y};
    }
    return fallback;
}

// Tests a box, not a circle, and takes the vertical limit first. The limits are exclusive: with dx
// 11, a distance of 10.9 counts and exactly 11 does not.
bool Near(engine::Vector2 a, engine::Vector2 b, float dy, float dx) {
    return std::fabs(a.y - b.y) < dy && std::fabs(a.x - b.x) < dx;
}

}  // namespace

void FightData::Monitor() {
    const std::vector<ActorTable::Entry>& actors = ActorEntityDic().Entries();
    // All lists are emptied before any is filled. The loop below also writes into the lists of
    // later actors, so clearing each one on its own turn would lose those entries.
    for (const auto& entry : actors) {
        entry.second->MonitorPlayers().clear();
        entry.second->MonitorBullets().clear();
        entry.second->MonitorTraps().clear();
    }
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const std::shared_ptr<EntityActor>& actor = actors[i].second;
        const engine::Vector2 at = PlaceOf(actor->Obj, actor->Pos);
        // Starting at i + 1 tests each pair once and enters it on both sides, so four actors need
        // 6 tests and nobody is listed as its own neighbour.
        for (std::size_t j = i + 1; j < actors.size(); ++j) {
            const std::shared_ptr<EntityActor>& other = actors[j].second;
            if (Near(at, PlaceOf(other->Obj, other->Pos), 5.0f, 11.0f)) {
                actor->MonitorPlayers().push_back(other);
                other->MonitorPlayers().push_back(actor);
            }
        }
        // Bullets are not filtered by shooter, so an actor's own can be listed. Their box is much
        // smaller than the one for actors: under 2 units across and 1 up or down.
        for (const auto& bullet : BulletContainer().BulletDic()) {
            if (Near(at, bullet.second->Where(), 1.0f, 2.0f)) {
                actor->MonitorBullets().push_back(bullet.second);
            }
        }
        for (const auto& trap : TrapContainer().TrapDic()) {
            if (Near(at, PlaceOf(trap.second->Obj, trap.second->Pos), 2.0f, 5.0f)) {
                actor->MonitorTraps().push_back(trap.second);
            }
        }
    }
}
