// GoodsUI: the goods detail popup "Prefabs/UI/Shop/GoodsUI.prefab" that the shop list opens for a
// weapon, skin or flare tile: the goods in large (weapon picture, skin figure, or flare over the
// player's skin), name, rarity badge with its detail card, ability buttons, and the buy button in
// its state: coins, diamonds, exchangeable fragments, too few fragments (progress), owned, event-only
// or not for sale (no shop row; the button disabled).
//
// Buying (coins and diamonds checked locally first, the shortage popup otherwise) sends `buyitem`;
// on success the price is deducted (64-bit), the obtained popup shows, and its confirm rebuilds the
// shop list. The rarity step of the detail card is the item's Rare - 1. Ability ids outside 1 to 6
// get no button (logged).
//
// Main thread only. A plain scene object under the shop panel; reply and load callbacks hold weak
// handles.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "data/ItemType.h"
#include "foundation/HotFixBehaviour.h"

class GoodsUI : public HotFixBehaviour {
public:
    GoodsUI() : HotFixBehaviour("GoodsUI") {}

    std::int64_t ItemID = 0;
    ItemType m_goodsType = ItemType::WEAPON;
    bool m_isEnough = false;
    std::int32_t m_count = 0;
    std::string m_goodsName;
    const std::array<std::string, 6> img_attributeArray{
        "Textures/ui/gaming/attribute_hp.png",       "Textures/ui/gaming/attribute_speed.png",
        "Textures/ui/gaming/attribute_attack.png",   "Textures/ui/gaming/attribute_scope.png",
        "Textures/ui/gaming/attribute_distance.png", "Textures/ui/gaming/attribute_defense.png"};
    const std::string img_shortage = "Textures/ui/common/common/button_wancheng.png";
    const std::array<std::string, 4> str_quality{"非常珍稀，较难获得", "上古佳品，难以获得",
                                                 "传说中的极品，极难获得", "限量珍藏，你值得拥有"};
    const std::array<std::string, 6> str_attribute{
        "额外增加<color=#ff0000ff><b>血量</b></color>的属性加成效果",
        "额外提高<color=#ff0000ff><b>速度</b></color>的属性加成效果",
        "额外提升攻击<color=#ff0000ff><b>威力</b></color>的属性加成效果",
        "额外扩大攻击<color=#ff0000ff><b>范围</b></color>的属性加成效果",
        "额外增加攻击<color=#ff0000ff><b>距离</b></color>的属性加成效果",
        "额外提高<color=#ff0000ff><b>防御</b></color>的属性加成效果"};
    const std::array<std::string, 6> str_attributeTitle{"血量", "速度", "威力", "范围", "距离", "防御"};
    static constexpr std::array<std::int32_t, 7> unSaleItemId{629, 630, 631, 632, 633, 634, 723};
    // The buy button's text for goods without a shop row.
    static constexpr const char* kNotForSale = "暂不出售";

    void SetGoodsData(std::int32_t id, ItemType goodsType, bool isEnough);
    void setGoodsPrice(std::int32_t price);
    void setExchangeType(std::int32_t type);
    void SetGoodsName(const std::string& name);
    void SetGoodsImage(const std::string& texture, engine::Transform* parent);
    void setGoodsSkeleton(const std::string& skinId, engine::Transform* parent);
    // The skin's figure on the detail card: in the card's picture holder, between the name and the
    // ability row, clear of the buy button.
    void SetCardFigure(const std::string& skinId);
    void SetGoodsFlare(const std::string& flareId, engine::Transform* parent);
    void onSetAttritube(std::int32_t id);
    void onLoadingAttribute(const std::vector<std::int32_t>& list);
    void onBtAttributeListener(engine::GameObject* button, const std::string& iconPath);
    void OnCheckUI(const std::string& path, bool isQuality, std::int32_t itemId);
    std::string AttributeStr(const std::string& iconPath, engine::Text* content) const;
    bool isUnSaleItemId() const;
    void OnBuy(engine::GameObject* obj);
    void ShowObtainedPropsUI(std::int32_t propsId);
    void RefreshShop(engine::GameObject* obtained, std::function<void()> completion);
    // The shop list beside the obtained popup ("Scroll View" under its parent) rebuilds its tab.
    static void RefreshShopOf(engine::GameObject* obtained);
    void OnClickUp(engine::GameObject* obj);
    void OnClose(engine::GameObject* obj);

    // The detail card's title and content for a rarity step 1 to 4 of an item (empty outside).
    static std::pair<std::string, std::string> QualityCard(std::int32_t step, std::int32_t itemId,
                                                           const std::array<std::string, 4>& descriptions);
    // The skin figure template of a skin id.
    static std::string SkinFigurePath(const std::string& skinId);
    bool NotForSale() const { return m_NotForSale; }

protected:
    void Awake() override;
    void Start() override;

private:
    bool m_NotForSale = false;
};
