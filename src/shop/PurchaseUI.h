// The top-up window ("Prefabs/UI/Shop/PurchaseUI.prefab", opened for purchase and coin and held
// under purchase): PurchaseUI owns the diamond and coin tabs, DiamondListView is the diamond tab's
// list of real-money packs. A tap on a pack starts its purchase through the PayController; the
// order state lives there, so closing the window loses no payment.
//
// PurchaseUI: the screen manager sets IsShowCoin and calls UpdateUI right after the window
// arrives; the first frame wires the close button and the two toggles (captions white when
// selected, grey (90, 90, 90) otherwise). Closing shows the equipped weapon on the main screen
// again and closes the balance bar and the window.
//
// DiamondListView: when its panel is first shown it attaches to the PayController and builds one
// goods tile per product of GameConfigManager::GetPayData, three to a row container made from
// item_template_, at x = 40 + 246 j. A tap (pointer released within 6 units vertically of the
// press) on a tile or its picture buys the product whose Id is the tile's ItemID, looked up in
// that same list. Its object is named "DiamondListView" (unique in the scene): the store side's
// calls by name reach it and are handed to the PayController.
//
// Thread: main thread only. Lifetime: owned by their objects; request and load callbacks hold weak
// handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventData.h"

#include "data/ItemType.h"
#include "foundation/HotFixBehaviour.h"
#include "ui/TopUpWindow.h"

class PayData;

class PurchaseUI : public HotFixBehaviour, public ITopUpWindow {
public:
    PurchaseUI() : HotFixBehaviour("PurchaseUI") {}

    bool IsShowCoin() const { return m_IsShowCoin; }
    void SetIsShowCoin(bool isShowCoin) override { m_IsShowCoin = isShowCoin; }
    void UpdateUI() override;
    void OnClose(engine::GameObject* obj);
    // The host's report after a payment on "QB_TENCENT": the server's balance replaces the local one.
    void TencentPayCallback(const std::string& count);

    static void RegisterType();

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    void OnToggle(bool coinTab, bool on);

    bool m_IsShowCoin = false;
};

class DiamondListView : public HotFixBehaviour {
public:
    DiamondListView() : HotFixBehaviour("DiamondListView") {}

    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::GameObject> item_template_;
    ItemType GoodsType = ItemType::DIAMOND;
    engine::Vector2 ClickPos;
    std::vector<std::string> productInfo;

    void UpdateList();
    void RemoveAllListViewItem();
    void OnClickDown(engine::PointerEventData& eventData);
    void OnClickUp(engine::PointerEventData& eventData);
    // The product of the list with that Id, or none (the list is the only place a tile's id is
    // looked up in: its position in the list plays no part).
    static const PayData* ProductOf(std::int32_t itemId);

    // Called by name by the host and the store side.
    void PaySuccess(const std::string& arg);
    void IOSToU(const std::string& text);
    void ShowProductList(const std::string& text);
    void SetProductID(const std::string& storeId);
    void ProvideContent(const std::string& receipt);

    static void RegisterType();

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnDestroy() override;
};
