// An actor's scene object and looks: FightManager::CreatePlayer, EntityActor::SetSkin and
// EntityActor::ChangeBullet.
#include <stdexcept>

#include <fmt/format.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Log.h"

#include "battle/ActorComponents.h"
#include "battle/ActorInfoPanel.h"
#include "battle/CameraController.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "data/GameConfigManager.h"
#include "data/SkinData.h"
#include "data/WeaponData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "ui/SkeletonLooks.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kActorTemplate = "Prefabs/Actor/player.prefab";
constexpr float kWeaponScale = 0.01f;  // one world unit per 100 texture pixels

// Reuses a component the template already carries and adds one otherwise, so an object does not
// end up with two controllers of the same kind.
template <class T>
T* TakeOrAdd(engine::GameObject& object) {
    if (T* held = object.GetComponent<T>()) {
        return held;
    }
    return object.AddComponent<T>();
}

// Why the object cannot carry the actor's skin (empty when it can).
std::string SkinProblem(engine::GameObject& object, std::int32_t skinid) {
    // The checks run from skeleton to table row to skin name, since each later one needs what the
    // earlier one proved present.
    auto* skeleton = object.GetComponent<engine::SkeletonAnimator>();
    if (skeleton == nullptr || !skeleton->IsValid()) {
        return "the actor template has no valid skeleton";
    }
    const SkinData* row = GameConfigManager::GetInstance().GetSkinDataByID(skinid);
    if (row == nullptr) {
        return fmt::format("skin {} has no table row", skinid);
    }
    if (skeleton->Data()->FindSkin(row->Skinname()) == nullptr) {
        return fmt::format("skin {} ({}) is not in the actor's skeleton", skinid, row->Skinname());
    }
    return {};
}

}  // namespace

// Builds the actor's object asynchronously: preload, instantiate the template, check it, then
// attach controllers, panel, shadow and looks. The action runs at the very end of a successful
// setup, not on any of the early returns, so a caller must not count on it being called.
void FightManager::CreatePlayer(const std::shared_ptr<EntityActor>& entity, std::function<void()> action) {
    if (!entity) {
        return;
    }
    PreLoadActor(*entity);  // bullet template, explosion and death effects, weapon material
    // The load must not keep an actor alive that has left the room, so the callbacks hold it
    // weakly and lock it when they run.
    std::weak_ptr<EntityActor> held = entity;
    LoadManager::CreateInstance(kActorTemplate, [held,
                                                 action = std::move(action)](engine::GameObject* object) {
        // Locked before the null check so that the error can name the actor; uid 0 in that message
        // means the actor is gone as well.
        const std::shared_ptr<EntityActor> actor = held.lock();
        if (object == nullptr) {
            engine::Log::Error(fmt::format("actor {}: template {} did not load, actor not made",
                                           actor ? actor->Uid() : 0, kActorTemplate));
            return;
        }
        // Both tests are needed: a cleared actor can still be held by someone, for example by a
        // pending shot's timer.
        if (!actor || actor->IsCleared()) {
            LoadManager::Release(object);  // the actor left while its object loaded
            return;
        }
        // Checked before Obj is assigned, so a rejected object can be released without the actor
        // ever pointing to it.
        if (const std::string problem = SkinProblem(*object, actor->SkinId()); !problem.empty()) {
            engine::Log::Error(fmt::format("actor {}: {}, actor not made", actor->Uid(), problem));
            LoadManager::Release(object);
            return;
        }
        actor->Obj = object;
        object->GetTransform().SetPosition({actor->Pos.x, actor->Pos.y, 0.0f});
        object->SetName(actor->Name);
        engine::Transform* info = object->GetTransform().Find("info");
        if (info == nullptr) {
            engine::Log::Error(
                fmt::format("actor {}: the actor template has no \"info\" child", actor->Uid()));
            return;
        }
        TakeOrAdd<PlayerController>(*object)->SetEntity(actor);
        // The "trigger" child is optional, unlike "info": without it the actor is still made, but
        // has no receiver for infection contacts.
        if (engine::Transform* trigger = object->GetTransform().Find("trigger")) {
            TakeOrAdd<ActorTriggerController>(trigger->GetGameObject())->SetEntity(actor);
        }
        engine::Ref<SceneToUIController> anchor = TakeOrAdd<SceneToUIController>(info->GetGameObject());
        // The panel comes through its own callback, by which time the actor or its object may be
        // gone. That is why the callback holds a weak actor and an engine reference to the anchor
        // instead of plain pointers.
        UIManager::GetInstance().GetActorInfoPanel(
            actor->Uid(),
            [held, anchor](engine::GameObject* panel) {
                const std::shared_ptr<EntityActor> owner = held.lock();
                if (panel == nullptr || !owner) {
                    return;
                }
                if (SceneToUIController* follower = anchor.Get()) {
                    follower->m_Object = panel;
                }
                if (auto* shown = panel->GetComponent<ActorInfoContoller>())
                    shown->SetEntity(owner);
                // An actor that is already dead when its panel arrives starts with it hidden;
                // Reborn shows it again.
                if (owner->CurrentHp() <= 0) {
                    panel->SetActive(false);
                }
            },
            true);
        // Setting the canvas after the panel request is harmless, because the follower does
        // nothing until it has both.
        anchor.Get()->m_Canvas = GlobalManager::GetUICanvas();
        // Shadow id 0 means no shadow. Otherwise the effect loads separately, and a failed load
        // leaves the actor complete but without it.
        if (actor->ShadowId() != 0) {
            engine::Ref<engine::GameObject> parent = object;
            LoadManager::CreateInstance("Prefabs/effects/dazzle_light/" + actor->ShadowEffect + ".prefab",
                                        [parent](engine::GameObject* effect) {
                                            engine::GameObject* owner = parent.Get();
                                            if (effect == nullptr) {
                                                return;
                                            }
                                            // The actor's object was destroyed while the shadow
                                            // loaded, so the new effect has nothing to hang on and
                                            // is given back.
                                            if (owner == nullptr) {
                                                LoadManager::Release(effect);
                                                return;
                                            }
                                            effect->GetTransform().SetParent(&owner->GetTransform(), true);
                                        });
        }
        // The camera follows the user's own actor alone; a scene without that camera object or
        // controller is accepted silently.
        if (actor->IsUser) {
            object->GetTransform().SetPosition({actor->Pos.x, actor->Pos.y, 0.0f});
            if (engine::GameObject* eye = engine::GameObject::Find("SceneCamera")) {
                if (auto* camera = eye->GetComponent<CameraController>()) {
                    camera->target = object;
                }
            }
        }
        // Looks come after Obj is set because ChangeBullet returns at once without an object. The
        // action follows them, so it finds the actor dressed, though its panel and shadow may
        // still be loading.
        actor->SetSkin(actor->SkinId());
        actor->ChangeBullet(0);
        if (action) {
            action();
        }
    });
}

// Changes the look on the existing skeleton and does not store the id. A missing skeleton or table
// row is ignored silently, while a name the skeleton lacks is logged.
void EntityActor::SetSkin(std::int32_t skinid) {
    engine::SkeletonAnimator* skeleton = SkeletonAnimation();
    const SkinData* row = GameConfigManager::GetInstance().GetSkinDataByID(skinid);
    if (skeleton == nullptr || skeleton->GetSkeleton() == nullptr || row == nullptr) {
        return;
    }
    if (!skeleton->GetSkeleton()->SetSkin(row->Skinname())) {
        engine::Log::Warning(fmt::format("actor {}: no skin {} in its skeleton", m_Uid, row->Skinname()));
    }
}

// Changes the weapon's look and nothing else: m_BulletId is read but not written. FireBullet
// relies on this to undo a skill's look. Example: with m_BulletId 5, ChangeBullet(9) shows weapon
// 9 and ChangeBullet(0) then shows weapon 5 again.
void EntityActor::ChangeBullet(std::int32_t id) {
    if (!Obj) {
        return;
    }
    if (id == 0) {
        id = m_BulletId;
    }
    std::string name = "bomb";
    // The default weapon needs no table row; it keeps the "bomb" texture chosen above. Another id
    // without a row leaves the present look untouched.
    if (id != kDefaultWeapon) {
        const WeaponData* row = GameConfigManager::GetInstance().GetWeaponDataByType(id);
        if (row == nullptr) {
            return;
        }
        name = row->Texture();
    }
    engine::SkeletonAnimator* skeleton = SkeletonAnimation();
    if (skeleton == nullptr || !skeleton->IsValid()) {
        return;
    }
    // An invalid_argument ends here as a log entry, so a look that cannot be applied does not
    // break off the shot or the actor's creation. Other exceptions still pass through.
    try {
        // With kWeaponScale a texture 50 pixels wide appears 0.5 world units wide.
        SetAttachmentTexture(*skeleton, "bomb", "bomb", name, WeaponMaterialPath(name), kWeaponScale);
    } catch (const std::invalid_argument& error) {
        engine::Log::Error(fmt::format("actor {}: weapon look {}: {}", m_Uid, id, error.what()));
    }
}
