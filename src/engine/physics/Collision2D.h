// Contact and trigger callbacks of the 2-D physics.
//
// A component that wants to hear about the contacts of a collider derives from Contact2DReceiver as
// well as from Component and overrides the callbacks it needs:
//
//     class Landing : public engine::Component, public engine::Contact2DReceiver {
//         void OnCollisionEnter2D(const engine::Collision2D& collision) override { ... }
//     };
//
// Who is called: the enabled receiver components of the collider's own GameObject, and only those.
// A collider on a child object of a body (a compound collider) reports to the components of that
// child, never to the body's object; the body's object hears about the colliders placed on it.
//
// When: contacts are collected while the world steps (the FixedStep phase) and dispatched right
// after it, in the AfterFixedStep phase, so no game code runs inside the solver. For each touching
// pair of colliders:
// - Enter in the fixed step in which the two start touching;
// - Stay in every later fixed step while they still touch (sleeping bodies included);
// - Exit in the fixed step after which they no longer touch, also when one of the two is disabled,
//   destroyed, moved to a layer that does not collide, or ignored with Physics2D::IgnoreCollision.
// A collider rebuilt within one step (its size, offset, scale or body changed) keeps touching: its
// pairs get Stay, not Exit then Enter. Changes made outside a step (a collider disabled in Update)
// are reported after the next fixed step. The Collision callbacks are for two solid colliders; the
// Trigger callbacks for pairs in which at least one collider is a trigger (sensor). As in Box2D, a
// pair touches only when at least one of the two bodies is dynamic (a collider without a
// Rigidbody2D belongs to a static body of its own).
//
// Order: the Enter and Exit events of a step in the order the world found them, then the Stay
// events in the order the pairs began; for each event the receivers of the pair's first collider,
// then those of the second; on one object, components in their order. An exception escaping a
// callback is logged and the next receiver runs.
//
// Thread: main thread only. The pointers in a Collision2D are valid during the callback (and until
// the end of the frame); they are null for an object already destroyed.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

// One point of a contact manifold, in world units.
struct ContactPoint2D {
    Vector2 point;
    // Unit normal pointing from the other collider towards the receiver's collider: a body resting on
    // the ground gets (0, 1).
    Vector2 normal;
    // Negative when the two shapes overlap by that much.
    float separation = 0.0f;
};

// What a receiver learns about one contact. For trigger callbacks and for Exit, contacts is empty.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body (null for a static collider)
    GameObject* gameObject = nullptr;     // the other collider's object
    int layer = 0;                        // the other object's layer (as it was when last seen)
    std::vector<ContactPoint2D> contacts;
};

class Contact2DReceiver {
public:
    virtual ~Contact2DReceiver() = default;

    virtual void OnCollisionEnter2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionStay2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionExit2D(const Collision2D& collision) { (void)collision; }
    virtual void OnTriggerEnter2D(const Collision2D& other) { (void)other; }
    virtual void OnTriggerStay2D(const Collision2D& other) { (void)other; }
    virtual void OnTriggerExit2D(const Collision2D& other) { (void)other; }
};

}  // namespace engine
