/*
 * Turns physics contacts with map items into pickup reports and hands finished effects back to
 * their pool. Both trigger handlers pass the collider through ReportedActor, which yields an actor
 * or null; with an actor they hide the item first and then report, through AIPickUp for a robot
 * and through PickUpRequest otherwise. The handlers leave the battle's item lists as they are, so
 * a hidden item is still listed until other code removes it. RegisterResComponents makes both
 * controllers known to the component registry by name.
 */
#include "battle/ResControllers.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"

#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "net/FightRequest.h"

namespace {

// The actor behind a collider, when this client reports for it; else null.
std::shared_ptr<EntityActor> ReportedActor(const engine::Collision2D& other) {
    if (other.collider == nullptr) {
        return nullptr;
    }
    auto* controller = other.collider->GetGameObject().GetComponent<PlayerController>();
    std::shared_ptr<EntityActor> actor = controller != nullptr ? controller->GetEntity() : nullptr;
    if (!actor || actor->IsDeath || !actor->CanSendMsg()) {
        return nullptr;
    }
    return actor;
}

}  // namespace

void EffectEntity::Update(std::int64_t delta) {
    ALiveTime += delta;
    // With LifeTime 100 and steps of 50, the first call leaves the age at 50 and the second
    // reaches 100 and destroys.
    if (ALiveTime >= LifeTime) {
        Destroy();
    }
}

void EffectEntity::Destroy() {
    if (engine::GameObject* obj = Obj.Get()) {
        FightManager::GetInstance().EffectPool().SetObjectDead(Name, obj);
    }
    // Dropping the handle makes a repeated Destroy harmless: it finds no object, so the pool is
    // not given the same one twice.
    Obj.Reset();
}

void ResController::ShowEffect() {
    if (!ResData) {
        return;
    }
    const std::string name =
        (ResData->StaticId == 10 || ResData->StaticId == 12) ? "Effect_Res_White" : "Effect_Res_Green";
    // Position and name are copied into the callback, which does not touch this controller, so it
    // still works if the effect is delivered after the item has gone.
    const engine::Vector3 at = GetGameObject().GetTransform().Position();
    FightManager::GetInstance().EffectPool().GetObject(
        name, "Prefabs/effects/" + name + ".prefab", [name, at](engine::GameObject* effect) {
            FightManager& fight = FightManager::GetInstance();
            effect->GetTransform().SetPosition(at);
            effect->GetTransform().SetParent(&fight.GetEffectLayer()->GetTransform());
            fight.RecycleEffect(effect, name, 1.0f);
        });
}

void ResController::OnTriggerEnter2D(const engine::Collision2D& other) {
    if (!ResData || ResData->Gone) {
        return;
    }
    FightData* info = FightManager::GetInstance().FightInfo();
    // The record itself is compared, not just its id: if a refresh put a new record under the same
    // id, the old object's contact reports nothing.
    if (info == nullptr || info->FindRes(ResData->Id) != ResData.get()) {
        return;  // not a live item of this battle
    }
    const std::shared_ptr<EntityActor> actor = ReportedActor(other);
    if (!actor) {
        return;
    }
    GetGameObject().SetActive(false);
    if (actor->IsRobot) {
        actor->AIPickUp(ResData->Id, ResData->Pos);
        return;
    }
    FightRequest::PickUpRequest(ResData->Id, ResData->Pos);
}

void SkillBoxController::OnTriggerEnter2D(const engine::Collision2D& other) {
    const std::shared_ptr<EntityActor> actor = ReportedActor(other);
    if (!actor) {
        return;
    }
    // A box has no stored position as a resource has, so x and y come from its transform and z is
    // dropped.
    const engine::Vector3 at = GetGameObject().GetTransform().Position();
    GetGameObject().SetActive(false);
    if (actor->IsRobot) {
        actor->AIPickUp(Id, {at.x, at.y});
        return;
    }
    FightRequest::PickUpRequest(Id, {at.x, at.y});
}

void RegisterResComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ResController>("ResController");
    registry.Register<SkillBoxController>("SkillBoxController").Field("Id", &SkillBoxController::Id);
}
