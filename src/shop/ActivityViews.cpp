/*
 * Looks up children by path and reads or changes their components, treating a missing link as
 * nothing to do. The text, visibility, button and picture helpers go through Child, so the null
 * handling lives in one place. Pictures are applied in a load callback, and GrowIn hands its
 * animation to the tween system.
 */
#include "shop/ActivityViews.h"

#include <memory>

#include "engine/anim/Easing.h"
#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/LoadManager.h"

namespace activity {

engine::GameObject* Child(engine::Transform* root, std::string_view path) {
    if (root == nullptr)
        return nullptr;
    // An empty path means the root itself and is answered without a lookup.
    if (path.empty())
        return &root->GetGameObject();
    engine::Transform* found = root->Find(std::string(path));
    return found ? &found->GetGameObject() : nullptr;
}

engine::GameObject* Child(engine::GameObject* root, std::string_view path) {
    return root ? Child(&root->GetTransform(), path) : nullptr;
}

void SetText(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (engine::GameObject* child = Child(root, path))
        if (auto* label = child->GetComponent<engine::Text>())
            label->SetText(text);
}

// An empty result can mean an empty label, a missing child or a child without Text; callers cannot
// tell these apart.
std::string GetText(engine::GameObject* root, std::string_view path) {
    if (engine::GameObject* child = Child(root, path))
        if (auto* label = child->GetComponent<engine::Text>())
            return label->GetText();
    return {};
}

void SetActive(engine::GameObject* root, std::string_view path, bool active) {
    if (engine::GameObject* child = Child(root, path))
        child->SetActive(active);
}

void SetInteractable(engine::GameObject* root, std::string_view path, bool interactable) {
    if (engine::GameObject* child = Child(root, path))
        if (auto* button = child->GetComponent<engine::Button>())
            button->SetInteractable(interactable);
}

// False also covers a missing child or Button, so it does not prove that a disabled button exists.
bool IsInteractable(engine::GameObject* root, std::string_view path) {
    if (engine::GameObject* child = Child(root, path))
        if (auto* button = child->GetComponent<engine::Button>())
            return button->Interactable();
    return false;
}

void SetPicture(engine::Image* image, const std::string& picture, bool nativeSize) {
    if (image == nullptr || picture.empty())
        return;
    // The callback may run after the image has been destroyed, so it captures this weak reference
    // instead of the raw pointer and checks it again on arrival.
    engine::Ref<engine::Image> held(image);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        picture, [held, nativeSize](std::shared_ptr<engine::Sprite> sprite) {
            engine::Image* target = held.Get();
            if (target == nullptr || sprite == nullptr)
                return;
            // The sprite is set before the native size is applied, so that the size follows the
            // new picture and not the previous one.
            target->SetOverrideSprite(std::move(sprite));
            if (nativeSize)
                target->SetNativeSize();
        });
}

void SetPicture(engine::GameObject* root, std::string_view path, const std::string& picture,
                bool nativeSize) {
    if (engine::GameObject* child = Child(root, path))
        SetPicture(child->GetComponent<engine::Image>(), picture, nativeSize);
}

void GrowIn(engine::GameObject& object, engine::Vector3 from, float seconds) {
    engine::Transform& transform = object.GetTransform();
    // The start scale is set before the tween is created, so the growth begins at `from`. The
    // out-back ease runs slightly past 1 before settling there, and the link ties the tween to the
    // object's lifetime.
    transform.SetLocalScale(from);
    engine::Tweens::Scale(transform, {1.0f, 1.0f, 1.0f}, seconds)
        .SetEase(engine::Ease::OutBack)
        .SetLink(&object);
}

}  // namespace activity
