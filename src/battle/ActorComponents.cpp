#include "battle/ActorComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"

#include "battle/EntityActor.h"
#include "battle/PlayerController.h"

void RegisterActorComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<PlayerController>("PlayerController");
    registry.Register<InvincibleController>("InvincibleController");
    registry.Register<ActorTriggerController>("ActorTriggerController");
    registry.Register<SceneToUIController>("SceneToUIController");
    registry.Register<WeaponController>("WeaponController");
}

void ActorTriggerController::OnTriggerEnter2D(const engine::Collision2D& other) {
    ++TriggerEvents;
    const std::shared_ptr<EntityActor> owner = GetEntity();
    if (!owner || !owner->CanSendMsg() || other.collider == nullptr) {
        return;
    }
    engine::GameObject& touched = other.collider->GetGameObject();
    if (touched.Layer() != engine::Layers::NameToLayer("Actor")) {
        return;
    }
    const std::vector<GameBuff*> infect = owner->GetBuffContainer().GetInfect();
    if (infect.empty()) {
        return;
    }
    auto* body = touched.GetComponent<PlayerController>();
    const std::shared_ptr<EntityActor> target = body != nullptr ? body->GetEntity() : nullptr;
    if (!target) {
        return;
    }
    for (GameBuff* buff : infect) {
        buff->Trigger(*target);
    }
}
