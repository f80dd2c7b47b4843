// The flash sale's tile (PropsItem, "Prefabs/UI/Shop/propsItem.prefab": "Text", "count_bg/Text",
// "img_sellout", "propsImg", "propsImg/Image") and its purchase popup (PropsUI, added to
// "Prefabs/UI/Shop/propsUI.prefab" by the tile).
//
// The popup picks a quantity between 1 and the stock and shows the total price: the unit j (from
// s = 4 - stock on) costs (j - 1) x 0.5 + 1 times the base price, in single precision, rounded half
// to even, and never less than 0 (a stock above 4 gives free units, never a credit). A successful
// `buyflashsale` books the goods (fragments by the purchase rule of ItemBooking: pieces above the
// price of an item not owned, all pieces of an owned one, become currency, with the conversion popup
// naming the currency credited), deducts the price, shows the items obtained, lowers the stock in
// UserData.GoodsList and raises "RefreshSale".
//
// Main thread only. Owned by their objects; the reply and load callbacks hold weak handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "net/protocol/SprotoTypeFwd.h"

class PropsItem : public engine::Component {
public:
    std::int32_t Index = 0;
    std::int32_t ItemId = 0;
    std::string Title;
    std::int32_t PropsNum = 0;
    std::string ImgPath;
    bool IsFragment = false;
    std::shared_ptr<SprotoType::Goods> m_Goods;
    const std::string m_Describe = "集齐后可合成相对应的皮肤";
    const std::string m_weaponDescribe = "集齐后可合成相对应的武器";
    const std::string m_axeDescribe = "获得后可用于许愿池抽奖碎片";

    void SetTitle(std::string title);
    void SetPropsNum(std::int32_t num);
    void SetPropsImg(std::string path);
    void onClick(engine::GameObject* obj);
    // The description of the popup for an item.
    std::string DescribeOf(std::int32_t itemId) const;

protected:
    void Start() override;
};

class PropsUI : public engine::Component {
public:
    engine::Ref<engine::Text> lab_title, lab_describe, lab_stock, lab_buynum, lab_price;
    engine::Ref<engine::Image> img_props;
    engine::Ref<engine::Button> bt_reduce, bt_add, bt_purchase;
    std::int64_t stock = 0;
    std::shared_ptr<SprotoType::Goods> m_goods;
    std::int32_t m_index = 0;

    void onSetData(std::int32_t index, std::shared_ptr<SprotoType::Goods> goods, const std::string& title,
                   const std::string& imgPath, const std::string& describe, bool isFragment);
    void onInitView();
    void onIsEnable(std::int64_t buyNum);
    std::int64_t PurchasePrice(std::int64_t buyNum) const;
    // The same for a good of that stock and base price.
    static std::int64_t PurchasePrice(std::int64_t stockLeft, std::int64_t money, std::int64_t buyNum);
    void onSetPropsNum(std::int32_t itemId);
    void onClickPurchase();
    void onShowReward(std::int32_t buyNum, std::function<void()> action);
    static void UpdateRefreshSale(std::int64_t index, std::int64_t itemId, std::int64_t num);
    static std::string onGetTextureByID(std::int32_t id);
    // The quantity shown in lab_buynum (0 when it is no number).
    std::int64_t BuyNum() const;

protected:
    void Start() override;

private:
    void Step(std::int64_t delta);
    void AfterObtained(std::int32_t buyNum);
    std::string Unit() const;
};
