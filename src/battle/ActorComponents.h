// The components an actor's scene object carries besides its PlayerController (PlayerController.h),
// and their registration for templates.
//
// - ActorTriggerController, on the actor's "trigger" child: the only receiver of that child's
//   trigger events; a contact with another actor starts the infection reports of the owner's
//   contagious buffs.
// - SceneToUIController, on the "info" child: keeps the actor's floating info panel over the actor.
//   Once per rendered frame, while both the panel and the UI root canvas are set, the anchor's world
//   position goes through the main camera to a screen point and from there into the panel's parent
//   (interface space); the panel moves to that x and y and keeps the canvas rectangle's anchored z.
// - WeaponController: no behaviour.
//
// Thread: main thread only. Lifetime: components of the actor's object; the actor is read through a
// weak reference.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/ui/Canvas.h"

class EntityActor;

class ActorTriggerController : public engine::Component, public engine::Contact2DReceiver {
public:
    std::shared_ptr<EntityActor> GetEntity() const { return m_Entity.lock(); }
    void SetEntity(const std::shared_ptr<EntityActor>& entity) { m_Entity = entity; }

    // Trigger events heard by the "trigger" child, for tests and the parts that act on them.
    int TriggerEvents = 0;
    // Another collider enters: when this client reports for the owner and the other is on the
    // "Actor" layer with a PlayerController, each contagious buff of the owner, in order, is
    // triggered on that actor (one infection report each).
    void OnTriggerEnter2D(const engine::Collision2D& other) override;
    void OnTriggerStay2D(const engine::Collision2D&) override { ++TriggerEvents; }
    void OnTriggerExit2D(const engine::Collision2D&) override { ++TriggerEvents; }

private:
    std::weak_ptr<EntityActor> m_Entity;
};

class SceneToUIController : public engine::Component {
public:
    // The info panel that follows this anchor (none until it arrives).
    engine::Ref<engine::GameObject> m_Object;
    // The UI root canvas the panel is placed on.
    engine::Ref<engine::Canvas> m_Canvas;

protected:
    void LateUpdate() override;
};

class WeaponController : public engine::Component {};

// Registers PlayerController, InvincibleController, ActorTriggerController, SceneToUIController and
// WeaponController with the component registry. Safe to call again.
void RegisterActorComponents();
