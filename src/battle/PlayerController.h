// The contacts of an actor's scene object: PlayerController turns collisions with the map's
// "Ground" into the actor's ground flag and makes "Bridge" triggers one-way platforms (an actor
// passes up through a bridge and lands on it from above, held there with gravity off);
// InvincibleController suspends collisions between its own collider and an actor for half a second.
//
// PlayerController (on the actor's root object, which carries the Rigidbody2D and BoxCollider2D):
// - first run: the player's own actor sends its first direction report (direction 0, the object's
//   position, IsGround);
// - Ground collision begins: IsGround for a contact point whose normal has y >= 0.95; continues:
//   per contact point, IsGround = (normal y >= 0.95 and vertical speed <= 1) or |vertical speed| <=
//   0.01, the last point deciding; ends: IsGround false;
// - Bridge trigger begins / continues: the landing tests below; any trigger ends: gravity scale 4.5,
//   and for a bridge IsGround and IsBridge false.
// Landing, with the box = the actor's collider bounds (feet = its lowest y) and the bridge's bounds:
// rising (vertical speed > 0) never lands; without horizontal overlap nothing happens on begin, and
// on continue the actor has walked off (flags off, gravity 4.5); begin lands when |bridge bottom -
// feet| <= 0.35, continue when |bridge centre - feet| <= 0.2. Landing: IsGround and IsBridge true,
// vertical speed 0, gravity 0, the object moved up or down so the feet rest on the bridge's top.
//
// Only the colliders of the root object report here: the "trigger" child's collider reports to the
// components of that child (the actor's ActorTriggerController), never to this one.
//
// Thread: main thread (the physics dispatches after its fixed step). Lifetime: a component; Entity
// is kept alive by the actor table and read through a weak reference.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/Collision2D.h"

class EntityActor;

namespace engine {
class BoxCollider2D;
class Rigidbody2D;
}  // namespace engine

class PlayerController : public engine::Component, public engine::Contact2DReceiver {
public:
    // Normal y from which a contact counts as standing on it; the landing windows.
    static constexpr float kGroundNormal = 0.95f;
    static constexpr float kLandBegin = 0.35f;
    static constexpr float kLandStay = 0.2f;

    // The actor this object serves (set at creation); null once the actor is gone.
    std::shared_ptr<EntityActor> GetEntity() const { return m_Entity.lock(); }
    void SetEntity(const std::shared_ptr<EntityActor>& entity) { m_Entity = entity; }

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(const engine::Collision2D& other) override;
    void OnTriggerStay2D(const engine::Collision2D& other) override;
    void OnTriggerExit2D(const engine::Collision2D& other) override;

protected:
    void Awake() override;
    void Start() override;

private:
    void Land(EntityActor& actor, const engine::Collision2D& bridge, bool staying);

    std::weak_ptr<EntityActor> m_Entity;
    engine::Ref<engine::Rigidbody2D> m_Body;
    engine::Ref<engine::BoxCollider2D> m_Box;
};

class InvincibleController : public engine::Component {
public:
    float LiveTime = 0.0f;
    // The actor whose collider is ignored; set before the component first runs.
    std::weak_ptr<EntityActor> Actor;

protected:
    void Start() override;
    void Update() override;
};
