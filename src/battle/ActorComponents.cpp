/*
 * Makes the actor components creatable by name and implements the two that react to the engine.
 * One answers trigger contacts by offering the owner's contagious buffs to the actor it touched;
 * the other places an interface panel over a world position after the frame's updates. Both look
 * up their owner, panel or canvas anew on each call and give up quietly when one is missing, so
 * they tolerate an actor or panel that arrives late or leaves early.
 */
#include "battle/ActorComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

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
    // Counted before the filters, so contacts that start no infection are included.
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
    // An object on the right layer may still lack the controller, or its actor may already be
    // gone; both end here.
    auto* body = touched.GetComponent<PlayerController>();
    const std::shared_ptr<EntityActor> target = body != nullptr ? body->GetEntity() : nullptr;
    if (!target) {
        return;
    }
    for (GameBuff* buff : infect) {
        buff->Trigger(*target);
    }
}

void SceneToUIController::LateUpdate() {
    engine::GameObject* panel = m_Object.Get();
    engine::Canvas* canvas = m_Canvas.Get();
    engine::Camera* camera = engine::Camera::Main();
    if (panel == nullptr || canvas == nullptr || camera == nullptr)
        return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(GetTransform().Position());
    engine::Transform* parent = panel->GetTransform().Parent();
    // The point has to be expressed in the parent's rectangle because SetLocalPosition below is
    // relative to that parent.
    auto* space = parent ? engine::GetRectTransform(parent->GetGameObject()) : nullptr;
    if (space == nullptr)
        return;
    // No result means the screen point could not be mapped; the panel then keeps its last place.
    const std::optional<engine::Vector2> local = space->ScreenToLocal({screen.x, screen.y});
    if (!local)
        return;
    engine::RectTransform* root = engine::GetRectTransform(canvas->GetGameObject());
    const float z = root ? root->AnchoredPosition3D().z : 0.0f;
    panel->GetTransform().SetLocalPosition({local->x, local->y, z});
}
