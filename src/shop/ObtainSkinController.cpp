/*
 * Presents a reward as a chain of popups: each confirm click destroys its popup and calls
 * ShowObtainedPropsUI again with the next index. No object holds the state; the list, the weak
 * handles and the completion travel by value inside the callbacks. Once a popup has loaded it is
 * placed, Change fills its card through setGoodsSkeleton or SetGoodsImage, which load their art on
 * their own, and then the buttons are wired.
 */
#include "shop/ObtainSkinController.h"

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "data/GameConfigManager.h"
#include "data/SkinData.h"
#include "data/WeaponData.h"
#include "foundation/LoadManager.h"
#include "foundation/PlatformUtils.h"
#include "foundation/Utils.h"
#include "net/protocol/SprotoType.h"
#include "shop/GoodsUI.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"

namespace {

// The card's picture holder (a child of "obtained" with no component of the template).
constexpr std::string_view kPictureHolder = "obtained/Image_Goods";

// Calling an empty std::function throws, so a presentation started without a completion has to be
// caught here.
void Finish(const std::function<void()>& completion) {
    if (completion)
        completion();
}

}  // namespace

void ObtainSkinController::ShowObtainedPropsUI(std::int32_t index, ItemList list, engine::GameObject* node,
                                               std::function<void()> completion) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[static_cast<std::size_t>(index)])
        return;
    // Read out now because list is moved into the callback below.
    const std::int64_t propsId = list[static_cast<std::size_t>(index)]->id();
    // The popup may arrive after the screen has closed, so the parent is held weakly. A null node
    // gives an empty handle, which the callback treats like a parent that is gone.
    engine::Ref<engine::Transform> under(node ? node->GetTransform().Parent() : nullptr);
    engine::Ref<engine::GameObject> caller(node);
    LoadManager::CreateInstanceAutoRelease(kTemplate, [index, list = std::move(list), caller, under, propsId,
                                                       completion =
                                                           std::move(completion)](engine::GameObject* popup) {
        if (popup == nullptr || !under) {
            // Nothing to show it in: the presentation ends here, but what it presents is still
            // credited.
            engine::Log::Error(fmt::format("obtained popup for item {} could not be shown", propsId));
            // The instance already exists when only the parent is missing, so it has to be
            // destroyed here or it would stay without an owner.
            if (popup != nullptr)
                engine::Object::Destroy(popup);
            Finish(completion);
            return;
        }
        engine::Transform& root = popup->GetTransform();
        root.SetParent(under.Get(), false);
        root.SetLocalPosition({0.0f, 0.0f, 0.0f});
        root.SetLocalScale({1.0f, 1.0f, 1.0f});
        engine::Transform* obtained = root.Find("obtained");
        if (obtained != nullptr)
            Change(*obtained, propsId, index);
        engine::Ref<engine::GameObject> self(popup);
        if (UIEventTrigger* confirm = UIEventTrigger::Get(shop::Child(root, "obtained/bt_confirm"), true))
            confirm->onClick += [self, index, list, caller, completion](engine::GameObject*) {
                engine::Log::Info(fmt::format("\n===== 购买数：{}", list.size()));
                engine::Object::Destroy(self.Get());
                // With 3 entries, index 1 goes on to 2, and index 2 gives 3 >= 3 and ends. If the
                // caller's node has gone meanwhile, the next call receives null and finishes
                // through the error branch above.
                if (static_cast<std::size_t>(index) + 1 >= list.size())
                    Finish(completion);
                else
                    ShowObtainedPropsUI(index + 1, list, caller.Get(), completion);
            };
        if (engine::GameObject* share = shop::Child(root, "obtained/bt_share")) {
            // The button is visible for this platform id only; its listener is attached either
            // way.
            share->SetActive(PlatformUtils::CurrentPlatform() == "QB_TENCENT");
            if (auto* button = share->GetComponent<engine::Button>())
                button->onClick.AddListener([] {
                    // Camera and screen size are looked up at the click, so the capture uses the
                    // values of that moment. Without a camera, null is passed.
                    engine::GameObject* camera = engine::GameObject::Find("Main Camera");
                    Utils::Capture(nullptr, camera ? camera->GetComponent<engine::Camera>() : nullptr,
                                   {0, 0, engine::Screen::Width(), engine::Screen::Height()});
                });
        }
        if (obtained != nullptr) {
            // The card starts at 0.6 and grows to full size. The link ties the tween to the card,
            // which a quick confirm can destroy before the growth ends.
            obtained->SetLocalScale({0.6f, 0.6f, 1.0f});
            engine::Tweens::Scale(*obtained, {1.0f, 1.0f, 1.0f}, 1.0f).SetLink(&obtained->GetGameObject());
        }
    });
}

void ObtainSkinController::Change(engine::Transform& obtained, std::int64_t propsId, std::int32_t /*index*/) {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    // Inside this range the cast to 32 bits loses nothing. If the row is missing, the template's
    // name stays and no figure is loaded.
    if (propsId >= 629 && propsId <= 634) {
        if (const SkinData* skin = tables.GetSkinDataByID(static_cast<std::int32_t>(propsId))) {
            shop::SetText(obtained, "name_bg/lab_name", skin->Name());
            setGoodsSkeleton(std::to_string(skin->Id()), &obtained);
        }
    } else if (propsId == 723) {
        if (const WeaponData* weapon = tables.GetWeaponDataByType(723)) {
            shop::SetText(obtained, "name_bg/lab_name", weapon->Cn_des());
            // kPictureHolder begins with "obtained/", so the search has to start one level up, at
            // the popup's root.
            engine::Transform* root = obtained.Parent();
            SetGoodsImage(weapon->Texture(), root ? root : &obtained);
        }
    }
}

void ObtainSkinController::setGoodsSkeleton(const std::string& strID, engine::Transform* trans) {
    engine::Ref<engine::Transform> parent(trans);
    LoadManager::CreateInstanceAutoRelease(
        GoodsUI::SkinFigurePath(strID), [parent](engine::GameObject* figure) {
            if (figure == nullptr)
                return;
            // The player may confirm the popup away while its figure is still loading; the late
            // figure then has no place and is destroyed.
            if (!parent) {
                engine::Object::Destroy(figure);
                return;
            }
            figure->GetTransform().SetParent(parent.Get(), false);
            // A figure with a RectTransform is placed relative to its anchors, any other by its
            // local position, with the same numbers.
            if (auto* rect = engine::GetRectTransform(*figure))
                rect->SetAnchoredPosition3D({0.0f, -100.0f, 90.0f});
            else
                figure->GetTransform().SetLocalPosition({0.0f, -100.0f, 90.0f});
            shop::Grow(&figure->GetTransform(), {1.0f, 1.0f, 1.0f}, {1.5f, 1.5f, 1.0f}, 0.3f);
        });
}

void ObtainSkinController::SetGoodsImage(const std::string& strPath, engine::Transform* trans) {
    // Without a holder the popup simply stays without a picture, and its buttons work as before.
    engine::GameObject* holder = trans ? shop::Child(*trans, kPictureHolder) : nullptr;
    if (holder == nullptr)
        return;
    engine::Image* image = holder->GetComponent<engine::Image>();
    // The template's holder carries no Image, so the first use adds one and a later call finds it
    // again.
    if (image == nullptr)
        image = holder->AddComponent<engine::Image>();
    // The growth starts in the load callback, so it runs on the picture and not on an empty
    // holder.
    shop::LoadPicture(image, "Textures/ui/weapon/" + strPath + ".png", true,
                      [](engine::Image& img, const std::shared_ptr<engine::Sprite>&) {
                          shop::Grow(&img.GetTransform(), {1.0f, 1.0f, 1.0f}, {1.2f, 1.2f, 1.0f}, 0.3f);
                      });
}
