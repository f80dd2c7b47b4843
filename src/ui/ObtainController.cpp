/*
 * Fills a popup with a cell for each received item and runs the end callback however the popup
 * goes away. SetItems prepares the row for the item count, then starts two loads in sequence per
 * item: the cell, then its icon. Either can finish after its target is gone, so the callbacks test
 * a Ref before touching it. Close and OnDestroy share RunEndAction, which empties EndAction so
 * that the second of them finds nothing to run. ObtainedUIMethod works apart from all this and
 * destroys its own object on a tap.
 */
#include "ui/ObtainController.h"

#include <string>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "net/protocol/SprotoType.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kRow = "obtained/Scroll View/Viewport/Content";

// Puts the icon on the first image on or under the cell's "Image"; items 630 to 634 get their
// own size and place.
void PlaceIcon(engine::GameObject& cell, std::int32_t id, std::shared_ptr<engine::Sprite> sprite) {
    // A cell with no "Image" child, or with no image on or under it, is left as it is.
    engine::Transform* holder = cell.GetTransform().Find("Image");
    engine::Image* image =
        holder ? holder->GetGameObject().GetComponentInChildren<engine::Image>(true) : nullptr;
    if (image == nullptr)
        return;
    image->SetOverrideSprite(std::move(sprite));
    // Both ends are included; any other id keeps the size and place the cell's template gives its
    // image.
    if (id >= 630 && id <= 634) {
        if (engine::RectTransform* rect = engine::GetRectTransform(image->GetGameObject()))
            rect->SetSizeDelta({95.0f, 115.0f});
        image->GetTransform().SetLocalPosition({-1.0f, 8.0f, 0.0f});
    }
}

}  // namespace

// Adds cells without removing earlier ones, so it is meant to be called once per popup. A null
// list counts as empty: no cells are made, and the scroll view is switched off as for a short
// list.
void ObtainController::SetItems(ItemList list) {
    Items = std::move(list);
    engine::Transform& root = GetTransform();
    engine::Transform* row = root.Find(kRow);
    const std::size_t count = Items ? Items->size() : 0;
    if (count > 5) {
        if (row) {
            if (auto* grid = row->GetGameObject().GetComponent<engine::GridLayoutGroup>())
                grid->SetChildAlignment(engine::TextAnchor::MiddleLeft);
            auto* fitter = row->GetGameObject().GetComponent<engine::ContentSizeFitter>();
            // A fitter already on the row is reused, and one is added only when it is missing.
            if (fitter == nullptr)
                fitter = row->GetGameObject().AddComponent<engine::ContentSizeFitter>();
            fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
        }
    } else if (engine::Transform* view = root.Find("obtained/Scroll View")) {
        if (auto* scroll = view->GetGameObject().GetComponent<engine::ScrollRect>())
            scroll->SetEnabled(false);
    }
    if (row == nullptr) {
        engine::Log::Error("ObtainController: the popup has no cell row");
        return;
    }
    // Cells arrive later, when the popup may have closed, so the callbacks hold the row through a
    // Ref they can test instead of the bare pointer.
    engine::Ref<engine::Transform> owner(row);
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<SprotoType::Item>& item = (*Items)[i];
        if (!item)
            continue;
        // Copied out here so that the callback carries two plain numbers and does not depend on
        // the item or the list staying alive.
        const auto id = static_cast<std::int32_t>(item->id());
        const std::int64_t num = item->num();
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/SignIn/gift.prefab", [owner, id, num](engine::GameObject* cell) {
                if (cell == nullptr)
                    return;  // logged by the loader; the other cells stay
                // The row is gone but the cell has already been created; without this it would
                // remain with no popup to hold it.
                if (!owner) {
                    engine::Object::Destroy(cell);
                    return;
                }
                engine::Transform& placed = cell->GetTransform();
                placed.SetParent(owner.Get(), true);
                // Set after SetParent, because local scale and position are relative to the new
                // parent.
                placed.SetLocalScale({1.0f, 1.0f, 0.0f});
                placed.SetLocalPosition({0.0f, 0.0f, 0.0f});
                // Written before the table lookup, so an item with no row still shows its count,
                // for example "x3" for 3.
                if (auto* label = cell->GetComponentInChildren<engine::Text>(true))
                    label->SetText(fmt::format("x{}", num));
                const ItemData* data = GameConfigManager::GetInstance().GetItemDataByID(id);
                if (data == nullptr) {
                    engine::Log::Warning(fmt::format("ObtainController: item {} has no row; no icon", id));
                    return;
                }
                const std::optional<std::string> path =
                    FileUtils::GetItemTexturePath(data->Type(), data->Id());
                if (!path || path->empty())
                    return;
                // The icon is a second load, and the cell may be destroyed before it ends, so the
                // cell gets a Ref of its own.
                engine::Ref<engine::GameObject> held(cell);
                LoadManager::LoadResourceAutoRelease<engine::Sprite>(
                    *path, [held, id](std::shared_ptr<engine::Sprite> sprite) {
                        if (held && sprite)
                            PlaceIcon(*held.Get(), id, std::move(sprite));
                    });
            });
    }
}

// Runs at each enable, so a popup that is hidden and shown again repeats the animation.
void ObtainController::OnEnable() {
    if (engine::Transform* panel = GetTransform().Find("obtained"))
        engine::Tweens::Scale(*panel, {1.0f, 1.0f, 1.0f}, 0.3f)
            .From({0.7f, 0.7f, 0.0f})
            .SetEase(engine::Ease::OutBack);
}

void ObtainController::Start() {
    engine::Transform* background = GetTransform().Find("obtained_bg");
    if (UIEventTrigger* trigger =
            UIEventTrigger::Get(background ? &background->GetGameObject() : nullptr, true))
        trigger->onClick += [self = engine::Ref<ObtainController>(this)](engine::GameObject*) {
            if (self)
                self->Close();
        };
}

void ObtainController::RunEndAction() {
    // The callback is taken out and EndAction emptied before the call, so a callback that itself
    // closes the popup does not run again. The explicit nullptr is needed because a moved-from
    // std::function has an unspecified value.
    std::function<void()> action = std::move(EndAction);
    EndAction = nullptr;
    if (action)
        action();
}

void ObtainController::Close() {
    // The callback runs before the hide event, while the popup still exists.
    RunEndAction();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::obtain);
}

void ObtainController::OnDestroy() {
    // Does nothing after Close; it serves a popup destroyed by another route. The manager is told
    // only after the callback has run.
    RunEndAction();
    UIManager::GetInstance().ObtainGone();
}

void ObtainedUIMethod::Start() {
    engine::Transform* background = GetTransform().Find("obtained_bg");
    if (UIEventTrigger* trigger =
            UIEventTrigger::Get(background ? &background->GetGameObject() : nullptr, true))
        trigger->onClick = [this](engine::GameObject* object) { onClickUp(object); };
}

// The argument is not used: what goes is the object this component sits on, not the tapped
// background.
void ObtainedUIMethod::onClickUp(engine::GameObject*) {
    engine::Log::Info("\n=== on obtained_bg ClickUP ===");
    engine::Object::Destroy(&GetGameObject());
}
