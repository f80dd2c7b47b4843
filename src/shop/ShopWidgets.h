// Small helpers the shop's screens share: children looked up by slash path, texts and pictures set
// on them, and the grow-in tween of popups.
//
// Thread: main thread only. Pictures arrive in load callbacks that hold weak handles: a target gone
// by then is left alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "ui/UIManager.h"

namespace shop {

// The object at path below root ("" is root itself); none when missing.
inline engine::GameObject* Child(const engine::Transform& root, std::string_view path) {
    if (path.empty())
        return &root.GetGameObject();
    engine::Transform* t = root.Find(path);
    return t != nullptr ? &t->GetGameObject() : nullptr;
}

// The component T of the object at path below root; none when either is missing.
template <class T>
T* Find(const engine::Transform& root, std::string_view path) {
    engine::GameObject* object = Child(root, path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

inline void SetText(const engine::Transform& root, std::string_view path, std::string text) {
    if (auto* label = Find<engine::Text>(root, path))
        label->SetText(std::move(text));
}

inline void SetActive(const engine::Transform& root, std::string_view path, bool active) {
    if (engine::GameObject* object = Child(root, path))
        object->SetActive(active);
}

// Loads the picture at path and, when it arrives and the image is still there, makes it the image's
// override picture (at its own size when nativeSize), then runs arrived with the picture (none when
// nothing came back; arrived then still runs when given and the image lives).
inline void LoadPicture(
    engine::Image* image, const std::string& path, bool nativeSize,
    std::function<void(engine::Image&, const std::shared_ptr<engine::Sprite>&)> arrived = nullptr) {
    if (image == nullptr || path.empty())
        return;
    engine::Ref<engine::Image> target(image);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [target, nativeSize, arrived = std::move(arrived)](std::shared_ptr<engine::Sprite> sprite) {
            engine::Image* img = target.Get();
            if (img == nullptr)
                return;
            img->SetOverrideSprite(sprite);
            if (sprite && nativeSize)
                img->SetNativeSize();
            if (arrived)
                arrived(*img, sprite);
        });
}

// Scales t from `from` to `to` over seconds with the back-out ease (linked to t's object).
inline void Grow(engine::Transform* t, engine::Vector3 from, engine::Vector3 to, float seconds) {
    if (t == nullptr)
        return;
    t->SetLocalScale(from);
    engine::Tweens::Scale(*t, to, seconds).SetEase(engine::Ease::OutBack).SetLink(&t->GetGameObject());
}

// True when the player holds less than price of currency 1 (coins) or 2 (diamonds); the shortage
// popup for that currency then opens under parent. Other currencies are never short here.
inline bool ShortOf(std::int32_t currency, std::int64_t price, engine::Transform* parent) {
    const UserData& user = UserData::GetInstance();
    const bool isShort = (currency == 1 && user.Coin() < price) || (currency == 2 && user.Diamond() < price);
    if (isShort)
        UIManager::GetInstance().ShowShortageTips(parent, currency == 2);
    return isShort;
}

}  // namespace shop
