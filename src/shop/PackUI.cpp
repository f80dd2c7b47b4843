/*
 * Runs the bag screen: PackUI adds the diamond bar and the way back to the main screen, while
 * PackListView lists the owned weapons, skins or flares and previews the one tapped. A tab sets
 * GoodsType and rebuilds the rows; a tap sets ItemID, the pending choice, which is compared with
 * oldItemID, the equipped one, to drive the save button. OnSave sends ItemID and changes UserData
 * only when the reply arrives. Tiles and previews load asynchronously, so each request takes a
 * number from a counter and a result whose number is outdated is dropped.
 */
#include "shop/PackUI.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "shop/DiamondBar.h"
#include "shop/GoodsUI.h"
#include "shop/RowItem.h"
#include "shop/ShopWidgets.h"
#include "ui/MainUI.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIType.h"

namespace {

void PlayPress() {
    SoundManager::GetInstance().PlaySound("press");
}

// Callbacks hold a weak handle to the object and fetch the component anew each time. Null means
// the view is gone, and the callback then has nothing to update.
PackListView* ViewOf(const engine::Ref<engine::GameObject>& me) {
    return me ? me->GetComponent<PackListView>() : nullptr;
}

// Places a preview under the panel: anchors and pivot when given, the anchored position, the scale.
void PlacePreview(engine::GameObject& view, engine::Transform& panel, engine::Vector3 at,
                  engine::Vector3 scale, bool lowerLeft) {
    view.GetTransform().SetParent(&panel, false);
    if (auto* rect = engine::GetRectTransform(view)) {
        // Anchors and pivot go in before the position, because the anchored position is measured
        // from them.
        if (lowerLeft) {
            rect->SetAnchorMin({0.0f, 0.0f});
            rect->SetAnchorMax({0.0f, 0.0f});
            rect->SetPivot({0.0f, 0.0f});
        }
        rect->SetAnchoredPosition3D(at);
    } else {
        view.GetTransform().SetLocalPosition(at);
    }
    view.GetTransform().SetLocalScale(scale);
}

}  // namespace

// --- PackUI -------------------------------------------------------------------------------------------

void PackUI::Awake() {
    Init();
}

void PackUI::Start() {
    engine::Ref<engine::Transform> self(&GetTransform());
    LoadManager::CreateInstanceAutoRelease("Prefabs/UI/Shop/DiamondBar.prefab",
                                           [self](engine::GameObject* bar) {
                                               if (bar == nullptr)
                                                   return;
                                               // The bag can be closed before the bar has loaded;
                                               // the bar is then destroyed, as it has no panel to
                                               // join.
                                               if (!self) {
                                                   engine::Object::Destroy(bar);
                                                   return;
                                               }
                                               engine::Transform& t = bar->GetTransform();
                                               t.SetParent(self.Get(), false);
                                               t.SetLocalScale({1.0f, 1.0f, 1.0f});
                                               // This position lasts only for a bar without a
                                               // RectTransform; otherwise the anchored position set
                                               // below replaces it.
                                               t.SetLocalPosition({-640.0f, -78.0f, 0.0f});
                                               const auto scaleAt = [&t](const char* path, float x, float y) {
                                                   if (engine::Transform* child = t.Find(path))
                                                       child->SetLocalScale({x, y, 1.0f});
                                               };
                                               // The buttons are stretched to 1.3 in height. Icon
                                               // and plus sign get 1.3 in width, so they end up 1.3
                                               // by 1.3 and keep their proportions; the text ends
                                               // up at 1.3 * 0.8 = 1.04 in height.
                                               for (const char* button : {"Button_Diamond", "Button_Coin"}) {
                                                   const std::string b(button);
                                                   scaleAt(button, 1.0f, 1.3f);
                                                   scaleAt((b + "/Image_Icon").c_str(), 1.3f, 1.0f);
                                                   scaleAt((b + "/Image_Add").c_str(), 1.3f, 1.0f);
                                                   scaleAt((b + "/Text").c_str(), 1.0f, 0.8f);
                                               }
                                               if (auto* rect = engine::GetRectTransform(*bar)) {
                                                   // Anchored to the panel's upper left corner, so the
                                                   // offset below is counted from there whatever the
                                                   // panel's size.
                                                   rect->SetAnchorMin({0.0f, 1.0f});
                                                   rect->SetAnchorMax({0.0f, 1.0f});
                                                   rect->SetPivot({0.0f, 0.0f});
                                                   rect->SetAnchoredPosition3D({-71.0f, -475.0f, 0.0f});
                                               }
                                               if (auto* diamondBar = bar->GetComponent<DiamondBar>())
                                                   diamondBar->SetBarPos(UIType::pack);
                                           });
    ScreenUtils::SetScale(GetTransform());
    if (engine::GameObject* close = shop::Child(GetTransform(), "Button_Close"))
        if (UIEventTrigger* trigger = UIEventTrigger::Get(close, true)) {
            engine::Ref<engine::GameObject> me(&GetGameObject());
            trigger->onClick = [me](engine::GameObject* obj) {
                if (auto* ui = me ? me->GetComponent<PackUI>() : nullptr)
                    ui->OnClose(obj);
            };
        }
    engine::Log::Info("\n============init pack===============");
}

void PackUI::OnClose(engine::GameObject*) {
    engine::Log::Info("\n==========OnClose==========");
    PlayPress();
    // ShowMainRole searches upwards from this object's parent, so it runs before the events that
    // hide the panel.
    ShowMainRole();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::pack);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::diamondbar);
}

void PackUI::ShowMainRole() {
    MainUI* main = nullptr;
    // The main screen is looked for by name two levels above the bag first; MainUI::Live is the
    // fallback when any step of that path is missing.
    if (engine::Transform* layer = GetTransform().Parent())
        if (engine::Transform* above = layer->Parent())
            if (engine::Transform* found = above->Find("MainUI(Clone)"))
                main = found->GetGameObject().GetComponent<MainUI>();
    if (main == nullptr)
        main = MainUI::Live();
    // Without a main screen only the restoring is skipped; OnClose still goes on to hide the bag.
    if (main == nullptr) {
        engine::Log::Warning("bag: no main screen to return to");
        return;
    }
    main->ShowRole(true);
    main->ChangeWeapon();
    main->ShowWeapon(true);
    main->ShowMainButton(true);
    main->ShowChat();
}

// --- PackListView ---------------------------------------------------------------------------------------

void PackListView::Awake() {
    Init();
}

// The list's grandparent, which holds the save button, the weapon picture, the flare tab and the
// previews. Null when either level is missing, so callers that search it test it first.
engine::Transform* PackListView::Panel() const {
    engine::Transform* p = GetTransform().Parent();
    return p != nullptr ? p->Parent() : nullptr;
}

// The weapon and skin tabs sit beside the list, the flare tab one level higher on the panel. Other
// item types have no tab and give null.
engine::Toggle* PackListView::ToggleOf(ItemType type) const {
    engine::Transform* p = GetTransform().Parent();
    engine::Transform* g = Panel();
    switch (type) {
        case ItemType::WEAPON:
            return p ? shop::Find<engine::Toggle>(*p, "Toggle_Weapon") : nullptr;
        case ItemType::SKIN:
            return p ? shop::Find<engine::Toggle>(*p, "Toggle_Skin") : nullptr;
        case ItemType::FLARE:
            return g ? shop::Find<engine::Toggle>(*g, "Toggle_Flare") : nullptr;
        default:
            return nullptr;
    }
}

void PackListView::Start() {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // 1. The save button, its label, the weapon preview and the parking place of the frame.
    if (engine::Transform* g = Panel()) {
        if (engine::GameObject* save = shop::Child(*g, "Button_Save")) {
            button = save;
            bt_text = shop::Find<engine::Text>(save->GetTransform(), "Text");
            if (UIEventTrigger* trigger = UIEventTrigger::Get(save, true))
                trigger->onClick = [me](engine::GameObject* obj) {
                    if (PackListView* view = ViewOf(me))
                        view->OnSave(obj);
                };
        }
        img_weapon = shop::Find<engine::Image>(*g, "Image_Weapon");
    }
    // Where ResetSelect puts the selection frame while no tile carries it.
    itemTransform = GetTransform().Find("Viewport");
    // 2. Presses and releases on the list, the selection frame, the tabs.
    if (UIEventTrigger* trigger = UIEventTrigger::Get(&GetGameObject(), false)) {
        trigger->onPointerDown = [me](engine::PointerEventData& data) {
            if (PackListView* view = ViewOf(me))
                view->OnClickDown(data);
        };
        trigger->onPointerUp = [me](engine::PointerEventData& data) {
            if (PackListView* view = ViewOf(me))
                view->OnClickUp(data);
        };
    }
    itemSelect = shop::Child(GetTransform(), "Item_Selected");
    // Each listener captures its own copy of type, so one handler can serve all three tabs.
    for (ItemType type : {ItemType::WEAPON, ItemType::SKIN, ItemType::FLARE})
        if (engine::Toggle* toggle = ToggleOf(type))
            toggle->onValueChanged.AddListener([me, type](bool isOn) {
                if (PackListView* view = ViewOf(me))
                    view->OnToggle(type, isOn);
            });
    // 3 to 5. The outfit, the skin list, the weapon.
    const UserData& user = UserData::GetInstance();
    ShowSkeleton(user.SkinId(), true);
    ShowFlare(user.Shadow(), true);
    // Set directly and not through the tab, so no press sound plays. It has to precede UpdatePack,
    // which chooses the list by it.
    GoodsType = ItemType::SKIN;
    UpdatePack();
    ShowImage(user.BulletId(), true);
}

void PackListView::OnToggle(ItemType type, bool isOn) {
    PlayPress();
    if (engine::Toggle* toggle = ToggleOf(type))
        if (auto* label = shop::Find<engine::Text>(toggle->GetTransform(), "Label"))
            label->SetColor(isOn ? engine::Color{1.0f, 1.0f, 1.0f, 1.0f}
                                 : engine::Color{90.0f / 255.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f});
    // A tab being switched off only gets its grey label; the rebuild belongs to the tab switched
    // on.
    if (!isOn)
        return;
    // Set before the update calls below, because ShowSaveButton, which they run, chooses label and
    // meaning by GoodsType.
    GoodsType = type;
    ResetSelect();
    const UserData& user = UserData::GetInstance();
    if (type == ItemType::WEAPON)
        UpdateWeapon();
    else if (type == ItemType::SKIN)
        UpdateSkin(user.SkinId(), ItemType::SKIN, 1);
    else
        UpdateSkin(user.Shadow(), ItemType::FLARE, 2);
}

void PackListView::UpdatePack() {
    const UserData& user = UserData::GetInstance();
    if (GoodsType == ItemType::WEAPON)
        UpdateWeapon();
    else if (GoodsType == ItemType::FLARE)
        UpdateSkin(user.Shadow(), ItemType::FLARE, 2);
    else
        UpdateSkin(user.SkinId(), ItemType::SKIN, 1);
    // Back to the origin, so the scroll offset of an earlier list is not kept.
    if (content_)
        content_->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void PackListView::UpdateWeapon() {
    RemoveAllListViewItem();
    const UserData& user = UserData::GetInstance();
    // Pending and equipped start out equal, meaning nothing to save, so the button stays hidden
    // until another weapon is tapped.
    ItemID = oldItemID = user.BulletId();
    ShowSaveButton(false);
    std::vector<std::int32_t> ids;
    for (const auto& row : GameConfigManager::GetInstance().GetWeaponData())
        if (row && user.IsItemExits(row->Id()))
            ids.push_back(row->Id());
    BuildRows(ids, ItemType::WEAPON, user.BulletId());
}

void PackListView::UpdateSkin(std::int32_t equipped, ItemType type, std::int32_t typeId) {
    RemoveAllListViewItem();
    // Both ids must be set before ShowSaveButton compares them. With flare 700 equipped, the
    // button appears as "take off" and ItemID becomes 0, so saving sends 0. With no flare both are
    // 0 and the button stays hidden.
    ItemID = oldItemID = equipped;
    ShowSaveButton(type == ItemType::FLARE ? equipped != 0 : false);
    BuildRows(LoadDataExistList(LoadDataList(typeId)), type, equipped);
}

// Skins and flares share one table and are told apart by Type: the callers pass 1 for skins and 2
// for flares. Table order becomes tile order.
std::vector<std::int32_t> PackListView::LoadDataList(std::int32_t type) {
    std::vector<std::int32_t> ids;
    for (const auto& row : GameConfigManager::GetInstance().GetSkinData())
        if (row && row->Type() == type)
            ids.push_back(row->Id());
    return ids;
}

std::vector<std::int32_t> PackListView::LoadDataExistList(const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> owned;
    const UserData& user = UserData::GetInstance();
    for (std::int32_t id : ids)
        if (user.IsItemExits(id))
            owned.push_back(id);
    return owned;
}

void PackListView::RemoveAllListViewItem() {
    // The frame may sit on a tile of a row about to go.
    ResetSelect();
    // Tiles still loading for the old list carry the old number and are destroyed on arrival. The
    // counter goes up before any early return, so this also holds when there is no content node.
    ++m_ListBuild;
    m_ListIds.clear();
    if (!content_)
        return;
    // The index loop relies on destroyed rows remaining in the child list for the moment; Tiles
    // skips them for the same reason.
    for (std::size_t i = 0; i < content_->ChildCount(); ++i)
        engine::Object::Destroy(&content_->GetChild(i)->GetGameObject());
}

void PackListView::BuildRows(const std::vector<std::int32_t>& ids, ItemType type, std::int32_t equipped) {
    m_ListIds = ids;
    if (!content_ || !item_template_)
        return;
    const std::size_t n = ids.size();
    // Rounds up to full rows of three: 7 ids give 3 rows, 3 give 1 and none give 0.
    const std::size_t rows = (n + 2) / 3;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // Taken after RemoveAllListViewItem has raised the counter, so that call has to come before
    // this method.
    const std::uint64_t build = m_ListBuild;
    for (std::size_t r = 0; r < rows; ++r) {
        engine::GameObject* row = engine::Object::Instantiate(*item_template_, content_.Get());
        row->SetActive(true);
        row->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        engine::Ref<engine::GameObject> rowRef(row);
        // The second test stops a short last row: with 7 ids, row 2 places index 6 and ends at
        // index 7.
        for (std::size_t j = 0; j < 3 && 3 * r + j < n; ++j) {
            const std::int32_t id = ids[3 * r + j];
            LoadManager::CreateInstanceAutoRelease(
                kRowItem, [me, rowRef, build, id, j, type, equipped](engine::GameObject* tile) {
                    if (tile == nullptr)
                        return;
                    PackListView* view = ViewOf(me);
                    // A late tile is dropped when the view has gone, its row has been destroyed or
                    // a newer list has been started.
                    if (view == nullptr || !rowRef || view->m_ListBuild != build) {
                        engine::Object::Destroy(tile);
                        return;
                    }
                    tile->GetTransform().SetParent(&rowRef->GetTransform(), false);
                    tile->GetTransform().SetLocalScale({0.9f, 0.92f, 1.0f});
                    if (auto* item = tile->GetComponent<RowItem>()) {
                        item->ItemID = id;
                        item->GoodsType = type;
                        item->UpdateGoodsData();
                    }
                    // Ability icons come from the skin table, which weapons are not listed from.
                    if (type != ItemType::WEAPON) {
                        ShowAttribute icons;
                        icons.onLoadAttributeImage(GetAttributeList(id), &tile->GetTransform());
                    }
                    // The place follows from the column, not from the order of arrival: x is 0,
                    // 220 or 440.
                    const engine::Vector3 at{220.0f * static_cast<float>(j), 0.0f, 90.0f};
                    if (auto* rect = engine::GetRectTransform(*tile))
                        rect->SetAnchoredPosition3D(at);
                    else
                        tile->GetTransform().SetLocalPosition(at);
                    // For weapons the equipped id is read again on arrival, since a save may have
                    // been answered while the tile was loading; skins and flares use the id given
                    // at the build.
                    const std::int32_t current =
                        type == ItemType::WEAPON ? UserData::GetInstance().BulletId() : equipped;
                    if (id == current)
                        view->SetSelectedRect(*tile);
                });
        }
    }
}

// Collects the tiles that have arrived so far; those still loading are not included. Children of a
// row without a RowItem are passed over.
std::vector<RowItem*> PackListView::Tiles() const {
    std::vector<RowItem*> tiles;
    if (!content_)
        return tiles;
    for (std::size_t r = 0; r < content_->ChildCount(); ++r) {
        engine::Transform* row = content_->GetChild(r);
        if (row->GetGameObject().IsDestroyed())
            continue;
        for (std::size_t c = 0; c < row->ChildCount(); ++c)
            if (auto* tile = row->GetChild(c)->GetGameObject().GetComponent<RowItem>())
                tiles.push_back(tile);
    }
    return tiles;
}

void PackListView::ShowImage(std::int64_t id, bool show) {
    // Raised before the row lookup, so even an id without a weapon row cancels a picture that is
    // still loading.
    const std::uint64_t load = ++m_WeaponLoad;
    const WeaponData* weapon =
        GameConfigManager::GetInstance().GetWeaponDataByType(static_cast<std::int32_t>(id));
    if (weapon == nullptr)
        return;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        "Textures/ui/weapon/" + weapon->Texture() + ".png",
        [me, load, show](std::shared_ptr<engine::Sprite> sprite) {
            PackListView* view = ViewOf(me);
            // A missing picture, or one overtaken by a newer request, changes nothing.
            if (view == nullptr || !sprite || view->m_WeaponLoad != load)
                return;
            engine::Transform* g = view->Panel();
            auto* image = g ? shop::Find<engine::Image>(*g, "Image_Weapon") : nullptr;
            if (image == nullptr)
                return;
            view->img_weapon = image;
            // The sprite goes in before SetNativeSize, which takes the size from it.
            image->SetOverrideSprite(std::move(sprite));
            image->SetNativeSize();
            image->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
            image->GetGameObject().SetActive(show);
        });
}

void PackListView::ShowSkeleton(std::int64_t id, bool show) {
    // The old figure goes at once, so the place stays empty until the new one has loaded.
    if (engine::GameObject* old = GoodsSkeleton.Get())
        engine::Object::Destroy(old);
    GoodsSkeleton = nullptr;
    const std::uint64_t load = ++m_SkinLoad;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    LoadManager::CreateInstanceAutoRelease(
        GoodsUI::SkinFigurePath(std::to_string(id)), [me, load, show](engine::GameObject* figure) {
            if (figure == nullptr)
                return;
            PackListView* view = ViewOf(me);
            engine::Transform* g = view ? view->Panel() : nullptr;
            // Two quick taps may take numbers 5 and 6. If figure 5 arrives late, the counter
            // already reads 6 and the figure is destroyed instead of covering the newer one. A
            // missing view gives a null panel, so the first test also guards the second.
            if (g == nullptr || view->m_SkinLoad != load) {
                engine::Object::Destroy(figure);
                return;
            }
            PlacePreview(*figure, *g, {230.0f, 231.0f, 90.0f}, {1.2f, 1.2f, 1.2f}, true);
            figure->SetActive(show);
            view->GoodsSkeleton = figure;
        });
    // The pips do not wait for the figure. They combine the previewed skin with the flare that is
    // equipped, not with one merely being previewed.
    DrawAttributes(id, UserData::GetInstance().Shadow());
}

void PackListView::ShowFlare(std::int64_t id, bool show) {
    if (engine::GameObject* old = flareSkeleton.Get())
        engine::Object::Destroy(old);
    flareSkeleton = nullptr;
    const std::uint64_t load = ++m_FlareLoad;
    // The counter has already been raised, so a flare still loading is dropped on arrival and
    // cannot reappear after being taken off.
    if (id == 0) {
        // No flare: the panel keeps only the skin's pips.
        DrawAttributes(UserData::GetInstance().SkinId(), 0);
        return;
    }
    engine::Ref<engine::GameObject> me(&GetGameObject());
    LoadManager::CreateInstanceAutoRelease(
        fmt::format("Prefabs/UI/Dazzle_light/{}.prefab", id), [me, load, show](engine::GameObject* flare) {
            if (flare == nullptr)
                return;
            PackListView* view = ViewOf(me);
            engine::Transform* g = view ? view->Panel() : nullptr;
            if (g == nullptr || view->m_FlareLoad != load) {
                engine::Object::Destroy(flare);
                return;
            }
            PlacePreview(*flare, *g, {-410.0f, 14.0f, 90.0f}, {1.2f, 1.2f, 1.0f}, false);
            // Behind the figure, in front of the stage.
            flare->GetTransform().SetSiblingIndex(1);
            flare->SetActive(show);
            view->flareSkeleton = flare;
        });
    DrawAttributes(UserData::GetInstance().SkinId(), id);
}

void PackListView::DrawAttributes(std::int64_t skin, std::int64_t flare) {
    m_Attribute.onSetAttribute(GetAttributeList(skin), GetAttributeList(flare), Panel());
}

// Null stands for no abilities, both for id 0 and for an id without a row. The pointer leads into
// the table's own data and is not a copy, so it must not outlive the row.
const std::vector<std::int32_t>* PackListView::GetAttributeList(std::int64_t id) {
    if (id == 0)
        return nullptr;
    const SkinData* row = GameConfigManager::GetInstance().GetSkinDataByID(static_cast<std::int32_t>(id));
    return row != nullptr ? &row->AbilityList() : nullptr;
}

// Besides drawing the button this can change ItemID, so callers set ItemID and oldItemID first.
// With flare 700 equipped, tapping 700 gives the "take off" label and ItemID 0, while tapping 701
// gives "save" and leaves 701.
void PackListView::ShowSaveButton(bool show) {
    std::string label = "保存";
    if (GoodsType == ItemType::FLARE) {
        // The label is chosen before ItemID is cleared below; the other way round the "take off"
        // case would never be recognised.
        if (ItemID == oldItemID && ItemID != 0)
            label = "卸下";
        if (ItemID == oldItemID)
            ItemID = 0;  // saving now takes the equipped flare off
    }
    if (bt_text)
        bt_text->SetText(label);
    if (button)
        button->SetActive(show);
}

void PackListView::OnSave(engine::GameObject*) {
    engine::Log::Info("\n==========OnSave==========");
    // Hidden before the request goes out, so a second tap cannot send the same choice again.
    if (button)
        button->SetActive(false);
    engine::Log::Info(fmt::format("\n ==== OnSave ===: {}", ItemID));
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // Copied because the player may tap another tile or change tabs before the reply; what gets
    // recorded must be what was sent.
    const std::int32_t id = ItemID;
    const ItemType type = GoodsType;
    RequestManager::Equip(id, [me, id, type] {
        // The player model is updated before the view is checked, so the change is kept even when
        // the bag has been closed meanwhile.
        UserData& user = UserData::GetInstance();
        if (type == ItemType::SKIN)
            user.SetSkinId(id);
        else if (type == ItemType::WEAPON)
            user.SetBulletId(id);
        else if (type == ItemType::FLARE)
            user.SetShadow(id);
        PackListView* view = ViewOf(me);
        if (view == nullptr)
            return;
        view->oldItemID = id;
        // Only if the flare tab is still open. After equipping 701 both ids are 701, so the button
        // returns as "take off"; after taking off, id is 0, the preview is cleared and the button
        // stays hidden.
        if (type == ItemType::FLARE && view->GoodsType == ItemType::FLARE) {
            view->ItemID = id;
            view->ShowFlare(id, true);
            view->ShowSaveButton(id != 0);
        }
    });
}

void PackListView::OnClickDown(engine::PointerEventData& data) {
    ClickPos = data.position;
}

void PackListView::OnClickUp(engine::PointerEventData& data) {
    engine::GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    // Vertical travel beyond kTapSlop counts as scrolling the list and selects nothing. Sideways
    // movement is not measured.
    if (over == nullptr || std::abs(data.position.y - ClickPos.y) > kTapSlop)
        return;
    // The ray may hit the tile itself or a direct child such as its picture, so the search goes up
    // one level and no further.
    RowItem* tile = over->GetComponent<RowItem>();
    if (tile == nullptr)
        if (engine::Transform* parent = over->GetTransform().Parent())
            tile = parent->GetGameObject().GetComponent<RowItem>();
    if (tile != nullptr)
        OnTile(*tile);
}

void PackListView::OnTile(RowItem& tile) {
    SetSelectedRect(tile.GetGameObject());
    ItemID = tile.ItemID;
    if (GoodsType == ItemType::FLARE) {
        // The preview has to come first: for the equipped flare, ShowSaveButton sets ItemID to 0,
        // and ShowFlare would then clear the preview. The button is shown for every flare, since
        // the tap offers either saving or taking off.
        ShowFlare(ItemID, true);
        ShowSaveButton(true);
        return;
    }
    if (GoodsType == ItemType::WEAPON)
        ShowImage(ItemID, true);
    else
        ShowSkeleton(ItemID, true);
    // For weapons and skins, tapping the equipped one again hides the button, as there is nothing
    // to save.
    ShowSaveButton(ItemID != oldItemID);
    engine::Log::Info(fmt::format("============Click{}============", ItemID));
}

// One frame serves the whole list. As a child of the tile it moves along when the list scrolls,
// and it leaves the previous tile by the change of parent.
void PackListView::SetSelectedRect(engine::GameObject& tile) {
    if (engine::GameObject* frame = itemSelect.Get()) {
        frame->GetTransform().SetParent(&tile.GetTransform(), false);
        frame->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        frame->SetActive(true);
    }
}

// Takes the frame out of the rows and hides it. Left on a tile, it would be destroyed with that
// tile's row and no later selection could be shown.
void PackListView::ResetSelect() {
    if (engine::GameObject* frame = itemSelect.Get()) {
        if (itemTransform)
            frame->GetTransform().SetParent(itemTransform.Get(), false);
        frame->SetActive(false);
    }
}
