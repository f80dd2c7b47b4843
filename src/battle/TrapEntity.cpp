/*
 * Shows traps through pooled objects and turns physics contacts into touches. CreateObject
 * requests the object and, when it arrives, links its TrapController to the trap; the controller
 * later passes each entering actor to Trigger. The base trap only counts, while the black hole
 * also reports the touch. Objects and traps can outlive each other, so both directions check: the
 * load callback looks for a live trap, and the contact handlers look for one that is not removed.
 */
#include "battle/TrapEntity.h"

#include "engine/anim/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"

#include "battle/BattleLayers.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "foundation/SoundManager.h"
#include "net/FightRequest.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// The actor behind a collider's object: its PlayerController's actor, or null.
std::shared_ptr<EntityActor> ActorOf(engine::GameObject* object, int layer) {
    // The layer is tested first, so contacts with anything but actors end before the component
    // lookup.
    if (object == nullptr || layer != BattleLayers::Actor) {
        return nullptr;
    }
    auto* body = object->GetComponent<PlayerController>();
    return body ? body->GetEntity() : nullptr;
}

// A contact of a component whose trap is gone: an object no trap owns destroys itself; one that is
// parked (the contact came in the step that removed its trap) is left to the pool.
bool Orphan(const std::shared_ptr<TrapEntity>& trap, engine::Component& self) {
    if (trap && !trap->Removed) {
        return false;
    }
    if (!trap && self.GetGameObject().ActiveInHierarchy()) {
        engine::Object::Destroy(&self.GetGameObject());
    }
    return true;
}

}  // namespace

void TrapEntity::CreateObject() {
    std::weak_ptr<TrapEntity> self = weak_from_this();
    // A copy, because the callback needs the pool name even when the trap no longer exists.
    const std::string name = Effect;
    FightManager::GetInstance().SkillPool().GetObject(
        name, "Prefabs/effects/props_effects/" + name + ".prefab", [self, name](engine::GameObject* object) {
            FightManager& manager = FightManager::GetInstance();
            const std::shared_ptr<TrapEntity> trap = self.lock();
            // Checked before the pool is touched: with no fight the object is destroyed, not
            // parked.
            if (manager.FightInfo() == nullptr) {
                engine::Object::Destroy(object);  // the room was left while it loaded
                return;
            }
            if (!trap || trap->Removed) {
                manager.SkillPool().SetObjectDead(name, object);  // spent or replaced before it came
                return;
            }
            trap->Obj = object;
            // The name must equal the pool key, since the container returns the object under its
            // name.
            object->SetName(name);
            object->GetTransform().SetParent(&manager.GetTrapLayer()->GetTransform());
            object->GetTransform().SetPosition({trap->Pos.x, trap->Pos.y, 0.0f});
            // A reused object may already carry a controller; a second one would count each
            // contact twice. Setting Entity below points it at the new trap.
            auto* controller = object->GetComponent<TrapController>();
            if (controller == nullptr) {
                controller = object->AddComponent<TrapController>();
            }
            controller->Entity = trap;
            trap->OnShown(*object);
        });
}

void TrapEntity::OnShown(engine::GameObject& /*object*/) {}

void TrapEntity::Trigger(EntityActor& /*actor*/) {
    ++Times;
}

void BlackHoleTrap::CreateObject() {
    TrapEntity::CreateObject();
}

void BlackHoleTrap::OnShown(engine::GameObject& object) {
    // Grows from whatever scale the object has on arrival.
    engine::Tweens::Scale(object.GetTransform(), {1.0f, 1.0f, 1.0f}, kGrowSeconds);
}

void BlackHoleTrap::Trigger(EntityActor& actor) {
    // Counted before the check below, so each client keeps the same kind of count and only the
    // reporting one sends.
    ++Times;
    if (!actor.CanSendMsg()) {
        return;
    }
    SoundManager::GetInstance().PlayFightSound("devour");
    auto list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Upos>>();
    auto upos = std::make_shared<UdpSprotoType::Upos>();
    upos->SetUid(actor.Uid());
    // With no object the report still goes out with the uid, but without a position.
    if (const engine::GameObject* object = actor.Obj.Get()) {
        const engine::Vector3 at = object->GetTransform().Position();
        upos->SetX(FightRequest::ToWire(at.x));
        upos->SetY(FightRequest::ToWire(at.y));
    }
    list->push_back(std::move(upos));
    actor.ReportHit(AttackType::TriggerTap, std::move(list), 0, Id);
}

void TrapController::OnTriggerEnter2D(const engine::Collision2D& other) {
    const std::shared_ptr<TrapEntity> trap = Entity.lock();
    // Once Orphan returns false the trap is known to exist, so it can be used below without
    // another check.
    if (Orphan(trap, *this) || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    if (const std::shared_ptr<EntityActor> actor = ActorOf(other.gameObject, other.layer)) {
        trap->Trigger(*actor);
    }
}

void TrapBodyController::Start() {
    GetGameObject().SetLayer(BattleLayers::Actor);
}

void TrapBodyController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    const std::shared_ptr<TrapEntity> trap = Entity.lock();
    // Unlike the trigger version, a contact without a live trap is simply ignored and the object
    // is left alone.
    if (!trap || trap->Removed) {
        return;
    }
    if (const std::shared_ptr<EntityActor> actor = ActorOf(collision.gameObject, collision.layer)) {
        trap->Trigger(*actor);
    }
}

void RegisterTrapComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<TrapController>("TrapController");
    registry.Register<TrapBodyController>("TrapBodyController");
}
