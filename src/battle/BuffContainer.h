// The buffs of one actor: timed states from the buff table (faster or slower walking, reversed
// controls, dizziness, the sprint, the ink, contagion), at most one per buff id, the most recently
// added or renewed last.
//
// A buff ages by the battle's game steps (Update with the step's 50 ms) and is taken off in the step
// in which its age reaches the row's Time. Its look (the row's Effect) comes from the battle's skill
// pool, "Prefabs/effects/props_effects/<Effect>.prefab", and is put under the actor's object; on the
// player's own actor the sprint (buff 14) also shows the speed lines and the ink (buff 6) covers the
// actor's info panel. Looks go back to the skill pool when their buff is taken off; a look that
// arrives after its buff, its owner or the owner's object is gone goes straight back.
//
// A contagious buff (row Infection not 0) is an InfectBuff: the actor's contact trigger calls
// Trigger for each one when the carrier touches another actor, and Trigger reports an infection hit
// on the carrier's behalf (only the client that reports for the carrier calls it).
//
// Thread: main thread only (game steps and the loader's callbacks). Lifetime: owned by its actor
// (EntityActor::GetBuffContainer), which outlives it; callbacks of looks still loading check that the
// container lives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

#include "data/PropertyData.h"

class EntityActor;

// One buff on one actor.
class GameBuff {
public:
    virtual ~GameBuff() = default;

    std::int32_t Id = 0;
    std::int32_t LifeTime = 0;   // ms: the row's Time x 1000
    std::int32_t AliveTime = 0;  // ms: age
    std::int32_t Positive = 0;   // 0: a debuff
    std::int32_t Infection = 0;  // not 0: contagious
    EntityActor* Player = nullptr;
    std::vector<PropertyData> List;
    // The buff's look once handed over; none for a buff without Effect.
    engine::Ref<engine::GameObject> Obj;
    // The look's pool key (the row's Effect; empty: no look).
    std::string Effect;
    // Tells the buff apart from a later one of the same id (for looks still loading).
    std::uint64_t Serial = 0;

    // The carrier touched target (its contact trigger). Does nothing here.
    virtual void Trigger(EntityActor& target);
};

class InfectBuff final : public GameBuff {
public:
    // No report when target carries a buff with property 10; otherwise one infection hit (type 3)
    // naming target at its object's position (x 100, truncated), skill 0, trap 0, sent for the
    // carrier: FightRequest::SendHit, or the robot's pending report when the carrier is a robot.
    void Trigger(EntityActor& target) override;
};

class BuffContainer {
public:
    // Buff ids and property kinds with behaviour of their own.
    static constexpr std::int32_t kInkBuff = 6;
    static constexpr std::int32_t kSprintBuff = 14;
    static constexpr std::int32_t kImmuneProperty = 10;

    explicit BuffContainer(EntityActor* owner = nullptr);
    ~BuffContainer();
    BuffContainer(const BuffContainer&) = delete;
    BuffContainer& operator=(const BuffContainer&) = delete;

    // Adds buff id at age alivetime (ms; key frames give 0). A buff of that id already there is
    // renewed: moved to the end with its age set to alivetime, nothing else changes (no second look).
    // An id without a table row is logged and skipped.
    void AddBuff(std::int32_t id, std::int64_t alivetime);
    // Adds buff id with the given properties, whatever the table says (no look, no expiry: robots'
    // and tests' buffs).
    void AddBuff(std::int32_t id, std::vector<PropertyData> properties);
    // Ages every buff by delta ms of battle time and takes off those whose age reached their life.
    void Update(std::int32_t delta);
    // Takes one buff off: its look back to the skill pool, the speed lines or the ink of the own
    // actor with it. Null or a buff not held does nothing.
    void Remove(GameBuff* buff);
    // Takes off every debuff (Positive 0).
    void RemoveDebuff();
    // Takes off every buff.
    void ClearAll();

    bool ExistBuff(std::int32_t id) const;
    bool HasBuff(std::int32_t id) const { return ExistBuff(id); }
    // Whether some buff has a property of that kind (or of one of those kinds).
    bool ExistsBuffProperty(std::int32_t type) const;
    bool ExistsBuffProperty(const std::vector<std::int32_t>& types) const;
    bool HasProperty(std::int32_t type) const { return ExistsBuffProperty(type); }
    // Over the buffs in order and each one's properties in order: the sum of the amounts of that
    // kind for kind 1, the last amount found for every other kind; 0 when none has it.
    std::int32_t GetBuffValueByProperty(std::int32_t type) const;
    // The contagious buffs, in order (valid until the container changes).
    std::vector<GameBuff*> GetInfect() const;

    const std::vector<std::unique_ptr<GameBuff>>& BuffList() const { return m_BuffList; }
    std::size_t Count() const { return m_BuffList.size(); }
    // The buff of that id, or null.
    GameBuff* Find(std::int32_t id) const;

    // Buff types by id; made empty with the container, no operation fills or reads it yet.
    std::map<std::int32_t, std::int32_t> BuffTypeDic;

private:
    void LoadLook(GameBuff& buff);
    void LoadSprintLines();
    void LoadInk();

    EntityActor* m_Player;
    std::vector<std::unique_ptr<GameBuff>> m_BuffList;
    std::vector<GameBuff*> m_RemoveList;
    std::uint64_t m_NextSerial = 1;
    // Looks still loading hold a weak reference: gone means the container is gone.
    std::shared_ptr<BuffContainer*> m_Life;
};
