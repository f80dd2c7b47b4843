// The shop screen "Shop/ShopUI": ShopUI on its root (close button, balance bar) and ShopListView on
// the scroll list "Scroll View" of the shop panel (five tabs, the weapon, skin and flare lists of
// goods tiles, the tap that opens the goods detail popup, and the flash-sale panel "NewGoods" with its
// countdown and paid refresh).
//
// Lists: each is built the first time its tab shows (weapon rows before the first id of 750 or more,
// skin rows of Type 1, flare rows of Type 2, in table order) and afterwards only shown, hidden and
// refilled; a tab shown again while its tiles are still arriving builds nothing more. Tile i and id i
// of a list always belong together.
//
// Flash sale: the list lives in UserData.GoodsList; each fill replaces the panel's tiles (tiles of an
// earlier fill that arrive late are dropped). The countdown to the next 00:00, 06:00, 12:00 or 18:00
// local time (the zone rules of that instant) runs on the global repeating timer table from the
// server's time; a time reply that arrives after the shop closed starts nothing.
//
// Main thread only. Owned by the screen's objects; every request and load callback holds a weak
// handle and does nothing once the list view is gone. OnDestroy removes the countdown timer, the
// "RefreshSale" listener and the tile template's preload reference.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventData.h"

#include "data/ItemType.h"
#include "foundation/HotFixBehaviour.h"

class ShopUI : public HotFixBehaviour {
public:
    ShopUI() : HotFixBehaviour("ShopUI") {}

    void OnClose(engine::GameObject* obj);
    void OnAddDiamond(engine::GameObject* obj);
    void OnAddCoin(engine::GameObject* obj);

protected:
    void Awake() override;
    void Start() override;
};

class ShopListView : public HotFixBehaviour {
public:
    static constexpr const char* kRowItem = "Prefabs/UI/Shop/RowItem.prefab";
    static constexpr const char* kGoodsUI = "Prefabs/UI/Shop/GoodsUI.prefab";
    static constexpr const char* kPropsItem = "Prefabs/UI/Shop/propsItem.prefab";
    static constexpr std::int32_t kRefreshTimes = 10;
    static constexpr std::int32_t kRefreshPeriod = 21600;  // seconds between automatic refreshes

    ShopListView() : HotFixBehaviour("ShopListView") {}

    // --- lists ---
    engine::Ref<engine::RectTransform> content_;
    ItemType GoodsType = ItemType::FRAGMENT;
    engine::Vector2 ClickPos;
    engine::Ref<engine::ScrollRect> srollRect;
    engine::Ref<engine::Scrollbar> scrollBar;
    std::vector<engine::Ref<engine::GameObject>> weapon_tiles, skin_tiles, flare_tiles;
    std::vector<std::int32_t> weaponId, skinId, flareId;

    void UpdateShop();
    void OnReplaceUI(bool isShowList);
    void UpdateWeapon();
    void UpdateSkin(ItemType itemType, std::int32_t type);
    static std::vector<std::int32_t> LoadDataList(std::int32_t type);
    void onHiddenEvent(bool isWeapon, bool isSkin, bool isFlare);
    void onHideListItem(std::vector<engine::Ref<engine::GameObject>>& list, bool isShow, ItemType type);
    std::int32_t GetItemId(ItemType itemType, std::size_t index) const;
    void UpdateGifts();
    void UpdatePendant();
    void RemoveAllListViewItem();
    void OnClickDown(engine::PointerEventData& data);
    void OnClickUp(engine::PointerEventData& data);
    void ShowGoodsUI(std::int32_t index, bool isEnough);
    // Tiles asked for but not arrived yet, per list.
    std::size_t PendingTiles(ItemType type) const;

    // --- flash sale ---
    engine::Ref<engine::GameObject> newGoods;
    engine::Ref<engine::Button> bt_refresh;
    engine::Ref<engine::Text> lab_refreshPrice, lab_refreshNum, lab_time;
    std::int32_t REFRESH_COUNT = 0;
    std::int32_t m_TotalTime = kRefreshPeriod;
    std::int64_t m_TimerId = -1;
    const std::array<std::string, 3> AxeNameArray{"铁斧头", "银斧头", "金斧头"};
    const std::array<std::string, 3> AxeImgArray{"Iron_axe_0.png", "Silver_axe_0.png", "Golden_axe_0.png"};
    const std::array<std::string, 18> FragmentNameArray{
        "篮球碎片", "足球碎片",   "暴走小鸡碎片", "弹跳青蛙碎片", "纸飞机碎片",   "铁皮人碎片",
        "小黄碎片", "青蛙仔碎片", "熊本太郎碎片", "呆呆熊碎片",   "机车帽碎片",   "骰子碎片",
        "麻将碎片", "魔法牌碎片", "南瓜头碎片",   "车胎碎片",     "鲨鱼导弹碎片", "波动拳碎片"};

    void UpdateNewSale();
    void onRefreshSale();
    void onClickRefresh();
    static std::int64_t getRefreshPrice(std::int32_t refreshNum);
    // 730-732 -> 0-2; 801-818 -> 0-17; -1 for any other id.
    static std::int32_t getPropsIndex(std::int64_t itemId);
    void onRefreshTime(std::int64_t revTime);
    // The local date and time of a stamp in ms since 1970-01-01 00:00 UTC, with the zone rules that
    // hold at that instant.
    static std::tm StampToDateTime(std::int64_t stampMs);
    // Seconds from t to the next 00:00, 06:00, 12:00 or 18:00 (1 to 21600).
    static std::int32_t SecondsToRefresh(const std::tm& t);
    // hh:mm:ss.
    static std::string ClockText(std::int32_t seconds);
    // Title, picture path and fragment flag of a flash-sale good. Ids outside the axes and fragments
    // 801-818 take their picture from the item table (no title of their own).
    struct SaleLook {
        std::string title;
        std::string path;
        bool isFragment = false;
    };
    SaleLook LookOf(std::int64_t itemId) const;
    // The countdown's tick.
    void TickCountdown();
    std::size_t SaleTileCount() const { return m_SaleTiles.size(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetRefreshTexts(std::int32_t refreshNum);
    void BuildTiles(ItemType type, const std::vector<std::int32_t>& ids);
    void OnToggle(std::size_t index, bool isOn);

    std::vector<engine::Ref<engine::Toggle>> m_Toggles;
    std::vector<engine::Ref<engine::GameObject>> m_SaleTiles;
    std::uint64_t m_SaleFill = 0;
    std::size_t m_PendingWeapon = 0, m_PendingSkin = 0, m_PendingFlare = 0;
    ItemType m_ShownList = ItemType::COIN;  // the list whose tiles show (COIN: none)
    bool m_Listening = false;
    bool m_Preloaded = false;
};
