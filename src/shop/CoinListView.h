// CoinListView: the coin tab of the top-up window. It shows one goods tile per coin pack of the coin
// table (three to a row container made from item_template_, at x = 40 + 246 j) and, after the
// player confirms "是否花费{0}钻石   购买{1}金币?", exchanges the pack with `redeemcoin`; the reply's
// balances replace the local ones, then "purchase" plays, the items-obtained popup shows the coins
// and closing it closes the top-up window. No local balance check is made: the server decides.
//
// Main thread only. Owned by its object; request and load callbacks hold weak handles.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventData.h"

#include "data/ItemType.h"

class CoinListView : public engine::Component {
public:
    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::GameObject> item_template_;
    ItemType GoodsType = ItemType::COIN;
    std::int32_t ItemID = 0;
    engine::Vector2 ClickPos;

    void UpdateList();
    void RemoveAllListViewItem();
    void OnClickDown(engine::PointerEventData& eventData);
    void OnClickUp(engine::PointerEventData& eventData);
    void BuyCoin(std::int64_t coinID);

    // The confirmation text of a pack.
    static std::string ConfirmText(std::int32_t diamond, std::int32_t num);

protected:
    void Start() override;
};
