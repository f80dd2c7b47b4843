// FirstSaleMethod: the first-sale offer ("Prefabs/UI/FirstSale/FirstSaleUI.prefab", screen type
// firstsale): the one-yuan pack with the skin 630 (slot 0) and the discounted skins 631, 632 and
// 633 (slots 1 to 3) that can be bought alone or together, paid through the PayController on
// every channel but "QB_TENCENT", where the packs are bought with diamonds (`buypackitem`).
//
// The selection decides the row bought, and the total shown is that row's price:
//
//   selection        offset a   pay row 7 + a   pack row 50 + a   skins
//   one-yuan pack    0          7               50                630
//   slot 1, 2 or 3   1, 2, 3    8, 9, 10        51, 52, 53        631, 632 or 633
//   slots 1 and 2    4          11              54                631, 632
//   slots 1 and 3    5          12              55                631, 633
//   slots 2 and 3    6          13              56                632, 633
//   slots 1, 2, 3    7          14              57                631, 632, 633
//
// An owned skin is never part of a selection: its toggle is off and hidden, and a change that
// would turn it on is undone. Prices in fen are shown exactly (RowItem::FenFigure).
//
// After a purchase the skins are presented one by one (ObtainSkinController) and booked when the
// last one is confirmed; the view is then rebuilt from the player's items. Owning four of the five
// skins 630 to 634 asks the server once per window for the collection gift.
//
// Thread: main thread only. Lifetime: owned by the window's object; it attaches to the
// PayController while it lives; callbacks hold weak handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "shop/PayController.h"

namespace SprotoType {
class Item;
}

class FirstSaleMethod : public engine::Component, public IPayGrant {
public:
    using ItemList = std::vector<std::shared_ptr<SprotoType::Item>>;

    std::array<std::int32_t, 5> skinId{630, 631, 632, 633, 634};
    std::array<std::string, 5> skin_Array{"来福", "阿宝", "安妮", "叮叮", "威廉"};
    std::array<std::int32_t, 4> isExitsItem{};
    std::array<std::int32_t, 4> isSelect{};
    std::int32_t count = 0;
    bool isSelectOne = false, isSelectTwo = false, isSelectThree = false;
    std::int64_t priceCount = 0;
    std::int32_t PayID = 0;
    ItemList listItem;
    std::string strChannel;
    bool isTencent = false;
    engine::Ref<engine::Button> bt_purchase, bt_onepay;
    engine::Ref<engine::Text> finalPrice, tips;
    std::vector<std::string> productInfo;

    void CheckIsExitItem();
    void InitView();
    void SetItemInfo(engine::Transform& item, std::int32_t index);
    void onClickEvenet(engine::Toggle& toggle, std::int32_t index, bool isOn);
    // The total of the selection: diamonds on "QB_TENCENT", else fen.
    std::int64_t onStatistic();
    // The row of the selection: the pack row (isTencentPay) or the pay row; 0 for no selection.
    std::int32_t GetPayId(std::int64_t payMoney, bool isTencentPay) const;
    void onOnePay();
    void onPurchase();
    void onCloseEvent();
    void AddItem(std::int32_t payId);
    void ShowReward();
    void CheckIsCollectFour();
    void CheckIsPurchaseCallback(std::int32_t payId, bool isPay);

    // The text of a total ("折后总价:￥50.00元", on "QB_TENCENT" "折后总价:500钻石", with a blank
    // after the colon when the view is built).
    std::string TotalText(std::int64_t total, bool atBuild) const;
    // The offset a of the current selection (see the table), -1 for no selection.
    std::int32_t SelectionOffset() const;
    // The skins of the pay row payId (7 to 14), none for any other id.
    static std::vector<std::int64_t> SkinsOf(std::int32_t payId);

    // IPayGrant: an order of this offer was paid.
    void GrantPaid(std::int32_t payId) override { AddItem(payId); }

    // Called by name by the host and the store side.
    void PayBuySuccess(const std::string& arg);
    void IOSToU(const std::string& text);
    void ShowProductList(const std::string& text);
    void SetProductID(const std::string& storeId);
    void ProvideContent(const std::string& receipt);

    static void RegisterType();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Toggle* ToggleOf(std::int32_t slot) const;
    engine::Transform* Slot(std::int32_t slot) const;
    std::int64_t RowPrice(std::int32_t offset) const;
    bool m_AskedCollection = false;
};

// FirstRechargeMethod: the first-recharge gift ("Prefabs/UI/FirstRecharge/FirstRechargeUI.prefab",
// screen type recharge): its button opens the top-up window; after the first successful top-up
// the payment hands it CheckIsRecharge(true), and it presents the gift pack of the first event row
// of type 5 (entries after the first in the skin-obtained popup, then the first in the
// items-obtained popup) and books it when that popup closes. A pack of any length is presented and
// booked as far as it goes; every entry is booked by its item id (item 1 adds coins).
//
// Thread: main thread only. Lifetime: owned by the window's object; callbacks hold weak handles.
class FirstRechargeMethod : public engine::Component {
public:
    std::vector<std::shared_ptr<SprotoType::Item>> list;

    void onFirstRecharge(engine::GameObject* obj);
    void onCloseEvent();
    void CheckIsRecharge(bool isRecharge);
    void ShowReward();

    static void RegisterType();

protected:
    void Start() override;
};
