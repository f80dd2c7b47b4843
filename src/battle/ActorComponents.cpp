#include "battle/ActorComponents.h"

#include "engine/core/ComponentRegistry.h"

#include "battle/PlayerController.h"

void RegisterActorComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<PlayerController>("PlayerController");
    registry.Register<InvincibleController>("InvincibleController");
    registry.Register<ActorTriggerController>("ActorTriggerController");
    registry.Register<SceneToUIController>("SceneToUIController");
    registry.Register<WeaponController>("WeaponController");
}
