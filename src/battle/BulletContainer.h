// The live bullets of a battle. Bullets age by real time: the battle driver advances the container
// once per rendered frame with that frame's duration, whatever the number of game steps in it.
//
// AddBullet makes the record of the right kind at once and asks the bullet pool for its object; the
// bullet is launched and joins BulletDic when the object is handed over (at once when the pool or
// the preloaded template has it, later otherwise). A template that cannot be made is logged by the
// pool and the bullet never joins; an object that arrives after the container was cleared is
// destroyed.
//
// Thread: main thread only. Lifetime: owned by the battle's FightData, created on first access;
// not used after ClearAll.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

#include "battle/BulletEntity.h"

class EntityActor;

class BulletContainer {
public:
    using Entry = std::pair<std::int32_t, std::shared_ptr<BulletEntity>>;

    BulletContainer();
    ~BulletContainer();
    BulletContainer(const BulletContainer&) = delete;
    BulletContainer& operator=(const BulletContainer&) = delete;

    // A bullet of weapon row staticid shot by player from pos (world units; it appears 1 unit
    // higher) facing right or left; skillid 0 for a plain shot.
    void AddBullet(std::int32_t staticid, engine::Vector2 pos, const std::shared_ptr<EntityActor>& player,
                   bool isright, std::int32_t skillid);
    // Advances every live bullet by deltaMs of real time (ms, negative values count as 0): the
    // bullets whose age reaches their life explode and are removed after the pass.
    void Update(std::int32_t deltaMs);
    // The bullet's object back to the bullet pool and the entry removed; an unknown id is ignored.
    void Remove(std::int32_t id);
    // Drops every live bullet (their objects go back to the pool) and resets the clock.
    void ClearAll();

    // The live bullets in the order they joined.
    const std::vector<Entry>& BulletDic() const { return m_BulletDic; }
    BulletEntity* Find(std::int32_t id) const;
    std::size_t Count() const { return m_BulletDic.size(); }

    // Real time in ms that the container has been advanced by since it was made or cleared.
    std::int64_t ElapsedMs() const { return m_ElapsedMs; }

private:
    void Launch(const std::shared_ptr<BulletEntity>& bullet, engine::GameObject& object, engine::Vector2 pos,
                bool isright, std::int32_t skillid);

    std::vector<Entry> m_BulletDic;
    std::vector<std::int32_t> m_RemoveList;
    std::int64_t m_ElapsedMs = 0;
    // Expires with the container: objects that arrive later find it gone.
    std::shared_ptr<BulletContainer*> m_Self;
};
