// The bag (screen type pack, template "Pack/PackUI"): PackUI on its root (the balance bar, the close
// button and the way back to the main screen) and PackListView on the scroll list "Scroll View" of
// its panel: the WEAPON, SKIN and FLARE tabs over the owned items in rows of three goods tiles, the
// selection frame, the three previews that make up the outfit (weapon picture, skin figure, flare),
// the attribute panel and the save button, which sends `equip`.
//
// Template: the list view is "Pack/List/Scroll View"; P = "Pack/List" holds Toggle_Weapon and
// Toggle_Skin, G = "Pack" holds Toggle_Flare, Button_Save (child Text), Image_Weapon and the
// attribute rows "Attribute/<row>", and is the parent of the figure and flare previews.
//
// Each preview keeps one slot: a newer request replaces the shown one, also while an earlier one is
// still loading (an earlier arrival is destroyed). Taking the flare off removes the flare preview
// and redraws the attribute panel with the skin's pips only. Tiles of a list that was rebuilt
// before they arrived are dropped. The selection frame is parked before rows are destroyed.
//
// Main thread only. Owned by the screen's objects; request and load callbacks hold weak handles
// and do nothing once the screen is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventData.h"

#include "data/ItemType.h"
#include "foundation/HotFixBehaviour.h"
#include "shop/ShowAttribute.h"

class RowItem;

class PackUI : public HotFixBehaviour {
public:
    PackUI() : HotFixBehaviour("PackUI") {}

    void OnClose(engine::GameObject* obj);
    // The main screen shows the equipped skin, flare and weapon again, its buttons and the mini chat.
    void ShowMainRole();

protected:
    void Awake() override;
    void Start() override;
};

class PackListView : public HotFixBehaviour {
public:
    static constexpr const char* kRowItem = "Prefabs/UI/Shop/RowItem.prefab";
    static constexpr float kTapSlop = 6.0f;  // vertical pixels a tap may move

    PackListView() : HotFixBehaviour("PackListView") {}

    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::GameObject> item_template_;
    engine::Ref<engine::GameObject> itemSelect;
    engine::Ref<engine::Transform> itemTransform;
    ItemType GoodsType = ItemType::SKIN;
    std::int32_t ItemID = 0;
    std::int32_t oldItemID = 0;
    engine::Ref<engine::GameObject> GoodsSkeleton;
    engine::Ref<engine::GameObject> flareSkeleton;
    engine::Vector2 ClickPos;
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::Text> bt_text;
    engine::Ref<engine::Image> img_weapon;

    void UpdatePack();
    void UpdateWeapon();
    void UpdateSkin(std::int32_t equipped, ItemType type, std::int32_t typeId);
    // Skin-table ids of rows whose Type is type, in table order.
    static std::vector<std::int32_t> LoadDataList(std::int32_t type);
    // The ids the player owns, order kept.
    static std::vector<std::int32_t> LoadDataExistList(const std::vector<std::int32_t>& ids);
    void RemoveAllListViewItem();
    void ShowImage(std::int64_t id, bool show);
    void ShowSkeleton(std::int64_t id, bool show);
    void ShowFlare(std::int64_t id, bool show);
    static const std::vector<std::int32_t>* GetAttributeList(std::int64_t id);
    void ShowSaveButton(bool show);
    void OnSave(engine::GameObject* obj);
    void OnClickDown(engine::PointerEventData& data);
    void OnClickUp(engine::PointerEventData& data);
    // A tap on the tile (what OnClickUp does once it found one).
    void OnTile(RowItem& tile);
    void SetSelectedRect(engine::GameObject& tile);
    void ResetSelect();
    // The tab toggles' handler: WEAPON, SKIN or FLARE turned on or off.
    void OnToggle(ItemType type, bool isOn);

    // The ids the current list shows, in order, and the tiles that have arrived for it.
    const std::vector<std::int32_t>& ListIds() const { return m_ListIds; }
    std::vector<RowItem*> Tiles() const;
    // The panel G (previews, save button, attribute rows).
    engine::Transform* Panel() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void BuildRows(const std::vector<std::int32_t>& ids, ItemType type, std::int32_t equipped);
    void DrawAttributes(std::int64_t skin, std::int64_t flare);
    engine::Toggle* ToggleOf(ItemType type) const;

    std::vector<std::int32_t> m_ListIds;
    std::uint64_t m_ListBuild = 0;
    std::uint64_t m_WeaponLoad = 0, m_SkinLoad = 0, m_FlareLoad = 0;
    ShowAttribute m_Attribute;
};
