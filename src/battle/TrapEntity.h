// The traps of a battle and the components on their objects.
//
// A trap is placed by the server (a key frame's new traps or the room's enter reply) and shown by
// every client from "Prefabs/effects/props_effects/" + the trap row's Effect + ".prefab" (the skill
// pool, by effect name), under the trap layer. Every client counts the actors that enter its
// trigger collider; touching the black hole (static id 1002) is reported as a hit by the client
// that reports for the touching actor. Other traps report nothing.
//
// Units: ms for ages, world units for positions.
// Thread: main thread only (game steps and physics callbacks).
// Lifetime: records are owned by the battle's TrapContainer; the contact components reach their
// trap through a weak reference, so an object reused from the pool answers for its new trap only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision2D.h"

class EntityActor;

class TrapEntity : public std::enable_shared_from_this<TrapEntity> {
public:
    virtual ~TrapEntity() = default;

    std::int32_t Id = 0;  // dynamic id given by the server
    std::int32_t StaticId = 0;
    engine::Vector2 Pos;
    std::int32_t Times = 0;       // touches counted so far
    std::int32_t TotalTimes = 0;  // touches after which it is spent; 0 no limit
    float ALiveTime = 0.0f;       // ms
    float LifeTime = 0.0f;        // ms
    std::int32_t SkillId = 0;
    std::int32_t Damage = 0;
    std::int32_t BuffId = 0;
    std::string Effect;
    std::shared_ptr<EntityActor> Player;
    engine::Ref<engine::GameObject> Obj;

    // Shows the trap: its object from the skill pool, placed at Pos under the trap layer, with a
    // TrapController that answers for this trap. The object may arrive later; a trap already
    // removed by then gives it back to the pool.
    virtual void CreateObject();
    // An actor touched the trap.
    virtual void Trigger(EntityActor& actor);

    // Set by the container when the trap is removed.
    bool Removed = false;

protected:
    // Called with the trap's object once it is placed.
    virtual void OnShown(engine::GameObject& object);
};

class BlackHoleTrap : public TrapEntity {
public:
    static constexpr std::int32_t kStaticId = 1002;
    // Seconds over which the object grows to its full size.
    static constexpr float kGrowSeconds = 1.5f;

    void CreateObject() override;
    // Counts the touch; the reporting client of the toucher plays "devour" and sends a hit report
    // (TriggerTap, the toucher's uid and position, trap id Id).
    void Trigger(EntityActor& actor) override;

protected:
    void OnShown(engine::GameObject& object) override;
};

// Put on every trap object by its trap: actors entering the trigger collider touch the trap.
class TrapController : public engine::Component, public engine::Contact2DReceiver {
public:
    std::weak_ptr<TrapEntity> Entity;
    void OnTriggerEnter2D(const engine::Collision2D& other) override;
};

// For trap templates with a solid body: the object goes on the layer "Actor" when it starts, and
// contacts with actors touch the trap.
class TrapBodyController : public engine::Component, public engine::Contact2DReceiver {
public:
    std::weak_ptr<TrapEntity> Entity;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

protected:
    void Start() override;
};

// Registers TrapController and TrapBodyController.
void RegisterTrapComponents();
