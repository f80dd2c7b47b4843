/*
 * Keeps an actor's IsGround and IsBridge flags in step with the physics contacts and holds the
 * actor on bridges. Ground collisions write IsGround directly, while bridge triggers go through
 * Land, which also changes the body's speed, gravity scale and position; leaving a trigger undoes
 * the gravity change. InvincibleController is separate: it switches off collisions between two
 * colliders when it starts and switches them on again later.
 */
#include "battle/PlayerController.h"

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "battle/EntityActor.h"
#include "net/FightRequest.h"

namespace {

bool OnLayer(const engine::Collision2D& collision, const char* name) {
    const int layer = engine::Layers::NameToLayer(name);
    // An unknown layer name gives a negative number, which must not match a collision.
    return layer >= 0 && collision.layer == layer;
}

}  // namespace

void PlayerController::Awake() {
    m_Body = GetComponent<engine::Rigidbody2D>();
    m_Box = GetComponent<engine::BoxCollider2D>();
}

void PlayerController::Start() {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (actor && actor->IsUser) {
        const engine::Vector3 at = GetTransform().Position();
        FightRequest::SendNewDir(0, {at.x, at.y}, actor->IsGround);
    }
}

void PlayerController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (!actor || !OnLayer(collision, "Ground")) {
        return;
    }
    for (const engine::ContactPoint2D& contact : collision.contacts) {
        // For a unit normal, 0.95 allows a slope of about 18 degrees. This loop only raises the
        // flag, so touching a wall does not clear it.
        if (contact.normal.y >= kGroundNormal) {
            actor->IsGround = true;
        }
    }
}

void PlayerController::OnCollisionStay2D(const engine::Collision2D& collision) {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    engine::Rigidbody2D* body = m_Body.Get();
    if (!actor || body == nullptr || !OnLayer(collision, "Ground")) {
        return;
    }
    const float vy = body->Velocity().y;
    for (const engine::ContactPoint2D& contact : collision.contacts) {
        // The speed limit of 1 ends standing as soon as an actor jumps: at speed 5 the flag goes
        // false even while the floor still touches. At rest the second test holds for a wall
        // contact too, so a wall listed last does not clear the flag. With no contacts the flag
        // keeps its value.
        actor->IsGround = (contact.normal.y >= kGroundNormal && vy <= 1.0f) || std::fabs(vy) <= 0.01f;
    }
}

void PlayerController::OnCollisionExit2D(const engine::Collision2D& collision) {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (actor && OnLayer(collision, "Ground")) {
        actor->IsGround = false;
    }
}

void PlayerController::OnTriggerEnter2D(const engine::Collision2D& other) {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (actor && OnLayer(other, "Bridge")) {
        Land(*actor, other, false);
    }
}

void PlayerController::OnTriggerStay2D(const engine::Collision2D& other) {
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (actor && OnLayer(other, "Bridge")) {
        Land(*actor, other, true);
    }
}

void PlayerController::OnTriggerExit2D(const engine::Collision2D& other) {
    // Done before the layer and actor checks, so normal gravity returns whichever trigger was
    // left.
    if (engine::Rigidbody2D* body = m_Body.Get()) {
        body->SetGravityScale(EntityActor::kGravityScale);
    }
    const std::shared_ptr<EntityActor> actor = GetEntity();
    if (actor && OnLayer(other, "Bridge")) {
        // IsBridge has to be read before it is cleared below; it tells a robot that stood on the
        // bridge from one that merely passed through.
        if (actor->IsRobot && actor->IsBridge && actor->BlackBoard) {
            actor->BlackBoard->AddBodys(other.gameObject);  // leave it alone for a while
        }
        actor->IsGround = false;
        actor->IsBridge = false;
    }
}

// Take a bridge from y 1.0 to 1.2 and feet at 1.25, not rising. On begin the gap to its bottom is
// 0.25, within 0.35, so the actor lands and its feet move to 1.2. On the following stay calls the
// gap to the centre, 1.1, is 0.1, within 0.2, so it is held there.
void PlayerController::Land(EntityActor& actor, const engine::Collision2D& bridge, bool staying) {
    engine::Rigidbody2D* body = m_Body.Get();
    engine::BoxCollider2D* box = m_Box.Get();
    if (body == nullptr || box == nullptr || bridge.collider == nullptr) {
        return;
    }
    const engine::Vector2 velocity = body->Velocity();
    if (velocity.y > 0.0f) {
        return;  // rising: passes up through the bridge
    }
    const engine::Bounds2D own = box->Bounds();
    const engine::Bounds2D plank = bridge.collider->Bounds();
    const float feet = own.min.y;
    // Edges that just touch still count as overlap, because both comparisons are strict.
    if (plank.min.x > own.max.x || plank.max.x < own.min.x) {
        if (staying) {  // walked off the bridge
            actor.IsGround = false;
            actor.IsBridge = false;
            body->SetGravityScale(EntityActor::kGravityScale);
        }
        return;
    }
    const float gap = staying ? std::fabs(plank.Center().y - feet) : std::fabs(plank.min.y - feet);
    if (gap > (staying ? kLandStay : kLandBegin)) {
        return;
    }
    actor.IsGround = true;
    actor.IsBridge = true;
    body->SetVelocity({velocity.x, 0.0f});
    // Without gravity and vertical speed the body does not sink through the trigger, which gives
    // no support of its own.
    body->SetGravityScale(0.0f);
    engine::Transform& transform = GetTransform();
    const engine::Vector3 at = transform.Position();
    // The difference at.y - feet is the height of the object's origin above its feet: origin 2.05
    // and feet 1.25 give 0.8, so on a top of 1.2 the origin goes to 2.0.
    transform.SetPosition({at.x, plank.max.y + (at.y - feet), at.z});
}

void InvincibleController::Start() {
    LiveTime = 0.0f;
    const std::shared_ptr<EntityActor> actor = Actor.lock();
    engine::Collider2D* own = GetComponent<engine::Collider2D>();
    engine::GameObject* object = actor ? actor->Obj.Get() : nullptr;
    engine::Collider2D* theirs = object != nullptr ? object->GetComponent<engine::Collider2D>() : nullptr;
    // Both colliders are needed; if the actor or either collider is missing, collisions stay as
    // they are.
    if (own != nullptr && theirs != nullptr) {
        engine::Physics2D::IgnoreCollision(*own, *theirs, true);
    }
}

void InvincibleController::Update() {
    LiveTime += engine::Time::DeltaTime();
    // Exactly 0.5 still counts as ignored. With frames of 0.2 s the time reads 0.2, 0.4, 0.6, so
    // collisions return on the third frame.
    if (LiveTime <= 0.5f) {
        return;
    }
    // Looked up afresh instead of kept from Start, since the actor or its object may have gone in
    // the meantime.
    const std::shared_ptr<EntityActor> actor = Actor.lock();
    engine::GameObject* object = actor ? actor->Obj.Get() : nullptr;
    engine::Collider2D* own = GetComponent<engine::Collider2D>();
    engine::Collider2D* theirs = object != nullptr ? object->GetComponent<engine::Collider2D>() : nullptr;
    if (own != nullptr && theirs != nullptr) {
        engine::Physics2D::IgnoreCollision(*own, *theirs, false);
    }
}
