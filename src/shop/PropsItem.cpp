/*
 * Sells the goods of the flash sale: a tile shows one good, and a touch on its picture opens a
 * popup where a quantity is chosen and bought. The quantity has no field of its own; it is the
 * text of lab_buynum, which Step rewrites and BuyNum parses back. The purchase reply books the
 * goods and takes the price first, then shows the reward, and a closing step lowers the listed
 * stock and raises RefreshSale. Callbacks hold handles and look the component up again, because a
 * screen may be gone when they run.
 */
#include "shop/PropsItem.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/FragmentExchange.h"
#include "shop/ItemBooking.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

// --- the tile ---------------------------------------------------------------------------------------

void PropsItem::Start() {
    if (engine::GameObject* picture = shop::Child(GetTransform(), "propsImg")) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(picture, true)) {
            engine::Ref<engine::GameObject> self(&GetGameObject());
            trigger->onClick = [self](engine::GameObject* obj) {
                if (auto* item = self ? self->GetComponent<PropsItem>() : nullptr)
                    item->onClick(obj);
            };
        }
    }
}

void PropsItem::SetTitle(std::string title) {
    Title = std::move(title);
    shop::SetText(GetTransform(), "Text", Title);
}

// Call this before SetPropsImg, which reads PropsNum to decide whether the picture takes touches.
// The number 0 switches the sold-out mark on.
void PropsItem::SetPropsNum(std::int32_t num) {
    PropsNum = num;
    shop::SetText(GetTransform(), "count_bg/Text", "库存: " + std::to_string(num));
    if (num == 0)
        shop::SetActive(GetTransform(), "img_sellout", true);
}

void PropsItem::SetPropsImg(std::string path) {
    ImgPath = std::move(path);
    auto* image = shop::Find<engine::Image>(GetTransform(), "propsImg/Image");
    if (image == nullptr)
        return;
    image->SetRaycastTarget(PropsNum != 0);
    shop::LoadPicture(image, ImgPath, true);
}

// The id ranges include both ends: 731 gives the axe text, 807 the skin text, 803 and 815 the
// weapon text. An id outside them, such as 819, gives an empty description.
std::string PropsItem::DescribeOf(std::int32_t itemId) const {
    if (itemId >= 730 && itemId <= 732)
        return m_axeDescribe;
    if (itemId >= 806 && itemId <= 810)
        return m_Describe;
    if ((itemId >= 801 && itemId <= 805) || (itemId >= 811 && itemId <= 818))
        return m_weaponDescribe;
    return {};
}

void PropsItem::onClick(engine::GameObject*) {
    if (PropsNum == 0)
        return;  // sold out: the picture takes no touch
    engine::Transform* tileParent = GetTransform().Parent();
    engine::Ref<engine::Transform> under(tileParent != nullptr ? tileParent->Parent() : nullptr);
    // The load may finish after the tile was refilled or destroyed, so the values are copied now
    // and the callback touches no member of the tile.
    const std::int32_t index = Index;
    const std::shared_ptr<SprotoType::Goods> goods = m_Goods;
    const std::string title = Title, path = ImgPath, describe = DescribeOf(ItemId);
    const bool fragment = IsFragment;
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/Shop/propsUI.prefab",
        [under, index, goods, title, path, describe, fragment](engine::GameObject* popup) {
            if (popup == nullptr)
                return;
            if (!under || !goods) {
                engine::Object::Destroy(popup);
                return;
            }
            popup->GetTransform().SetParent(under.Get(), false);
            popup->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            shop::Grow(popup->GetTransform().Find("propsBg"), {0.7f, 0.7f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.3f);
            auto* ui = popup->AddComponent<PropsUI>();
            ui->onSetData(index, goods, title, path, describe, fragment);
        });
}

// --- the popup --------------------------------------------------------------------------------------

void PropsUI::onSetData(std::int32_t index, std::shared_ptr<SprotoType::Goods> goods,
                        const std::string& title, const std::string& imgPath, const std::string& describe,
                        bool isFragment) {
    // Must run before onInitView, which prices the first unit from m_goods and compares the
    // quantity with stock. A null good leaves both the stock and the price at 0.
    m_goods = std::move(goods);
    m_index = index;
    stock = m_goods ? m_goods->num() : 0;
    const engine::Transform& root = GetTransform();
    lab_title = shop::Find<engine::Text>(root, "propsBg/lab_title");
    lab_describe = shop::Find<engine::Text>(root, "propsBg/lab_describe");
    lab_stock = shop::Find<engine::Text>(root, "propsBg/lab_stock");
    lab_buynum = shop::Find<engine::Text>(root, "propsBg/lab_buynum");
    img_props = shop::Find<engine::Image>(root, "propsBg/propsImg/Image");
    if (isFragment && m_goods)
        onSetPropsNum(static_cast<std::int32_t>(m_goods->itemid()));
    if (lab_title)
        lab_title->SetText(title);
    if (lab_describe)
        lab_describe->SetText(describe);
    if (lab_stock)
        lab_stock->SetText("库存: " + std::to_string(stock));
    if (lab_buynum)
        lab_buynum->SetText("1");
    shop::SetActive(root, "propsBg/propsImg/count_bg", isFragment);
    shop::SetActive(root, "propsBg/propsImg/count_bg/Text", isFragment);
    shop::LoadPicture(img_props.Get(), imgPath, true);
}

// The fragment id leads to the item it is exchanged for, and that item's shop row gives the number
// of pieces needed. With 30 held and a row price of 50 the text reads 30/50. Without a row the
// text and the bar are left unchanged.
void PropsUI::onSetPropsNum(std::int32_t itemId) {
    FragmentExchange& fx = FragmentExchange::GetInstance();
    const std::int32_t target = fx.onFragmentToPropsId(itemId);
    const ShopData* row = GameConfigManager::GetInstance().GetShopDataByItemID(target);
    if (row == nullptr) {
        engine::Log::Info(fmt::format("\n ===== 当前数据为空! ====={}", itemId));
        return;
    }
    const std::int32_t held = UserData::GetInstance().GetItemCountByID(itemId);
    const engine::Transform& root = GetTransform();
    shop::SetText(root, "propsBg/propsImg/count_bg/Text",
                  std::to_string(held) + "/" + std::to_string(row->Money()));
    // The badge is made transparent rather than inactive because the text and the slider are its
    // children and would disappear with it.
    if (auto* badge = shop::Find<engine::Image>(root, "propsBg/propsImg/count_bg"))
        badge->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    shop::SetActive(root, "propsBg/propsImg/count_bg/Slider", true);
    if (auto* slider = shop::Find<engine::Slider>(root, "propsBg/propsImg/count_bg/Slider")) {
        slider->SetMaxValue(static_cast<float>(row->Money()));
        slider->SetValue(static_cast<float>(held));
    }
}

std::string PropsUI::Unit() const {
    return m_goods && m_goods->moneyid() == 1 ? "金币" : "钻石";
}

void PropsUI::Start() {
    onInitView();
}

void PropsUI::onInitView() {
    const engine::Transform& root = GetTransform();
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (auto* close = shop::Find<engine::Button>(root, "propsBg/bt_close"))
        close->onClick.AddListener([self] { engine::Object::Destroy(self.Get()); });
    bt_purchase = shop::Find<engine::Button>(root, "propsBg/bt_purchase");
    bt_reduce = shop::Find<engine::Button>(root, "propsBg/bt_reduce");
    bt_add = shop::Find<engine::Button>(root, "propsBg/bt_add");
    if (bt_purchase) {
        bt_purchase->onClick.AddListener([self] {
            if (auto* ui = self ? self->GetComponent<PropsUI>() : nullptr)
                ui->onClickPurchase();
        });
        lab_price = shop::Find<engine::Text>(bt_purchase->GetTransform(), "Text");
    }
    if (bt_reduce)
        bt_reduce->onClick.AddListener([self] {
            if (auto* ui = self ? self->GetComponent<PropsUI>() : nullptr)
                ui->Step(-1);
        });
    if (bt_add)
        bt_add->onClick.AddListener([self] {
            if (auto* ui = self ? self->GetComponent<PropsUI>() : nullptr)
                ui->Step(1);
        });
    if (lab_price)
        lab_price->SetText(fmt::format("{}{}", PurchasePrice(1), Unit()));
    onIsEnable(1);
}

// Parses a decimal number from the first character on. Text that starts with no number, or a
// number too large for 64 bits, gives 0, for which onIsEnable disables the purchase button.
std::int64_t PropsUI::BuyNum() const {
    if (!lab_buynum)
        return 0;
    const std::string& text = lab_buynum->GetText();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// The new quantity is not clamped here. The range is kept by onIsEnable, which disables the button
// that would step out of it, so it has to run after a change of the label.
void PropsUI::Step(std::int64_t delta) {
    const std::int64_t n = BuyNum() + delta;
    if (lab_buynum)
        lab_buynum->SetText(std::to_string(n));
    if (lab_price)
        lab_price->SetText(fmt::format("{}{}", PurchasePrice(n), Unit()));
    onIsEnable(n);
}

// With a stock of 3, quantity 1 disables the reduce button, 2 enables both, and 3 disables the add
// button.
void PropsUI::onIsEnable(std::int64_t buyNum) {
    if (bt_reduce)
        bt_reduce->SetInteractable(buyNum != 1);
    if (bt_add)
        bt_add->SetInteractable(buyNum < stock);
    if (bt_purchase)
        bt_purchase->SetInteractable(buyNum != 0);
}

std::int64_t PropsUI::PurchasePrice(std::int64_t buyNum) const {
    return m_goods ? PurchasePrice(m_goods->num(), m_goods->money(), buyNum) : 0;
}

// With a stock of 3 and a base price of 5, s is 1 and the units cost 5, 7.5 rounded to 8, and 10,
// so three units cost 23. Buying one first leaves a stock of 2, s becomes 2 and the next unit
// again costs 8, so splitting a purchase does not change the sum.
std::int64_t PropsUI::PurchasePrice(std::int64_t stockLeft, std::int64_t money, std::int64_t buyNum) {
    if (buyNum <= 0)
        return 0;
    const std::int64_t s = 4 - stockLeft;
    std::int64_t total = 0;
    for (std::int64_t j = s; j < s + buyNum; ++j) {
        // At a stock of 5, s is -1 and the first factor is -2 x 0.5 + 1 = 0, so that unit is free.
        // A lower j gives a negative factor, which the check below keeps out of the total.
        const float factor = static_cast<float>(j - 1) * 0.5f + 1.0f;
        // Under the default rounding mode nearbyint takes a half to the even neighbour: 7.5
        // becomes 8 but 4.5 becomes 4. std::round would give 5 there and shift the price.
        const float unit = std::nearbyint(factor * static_cast<float>(money));
        if (unit > 0.0f)  // a unit never costs less than nothing
            total += static_cast<std::int64_t>(unit);
    }
    return total;
}

void PropsUI::onClickPurchase() {
    if (!m_goods)
        return;
    const std::int64_t n = BuyNum();
    engine::Log::Info(fmt::format("\n=== onClickPurchase m_goods.itemid ==={}", m_goods->itemid()));
    const auto price = static_cast<std::int32_t>(PurchasePrice(n));
    if (shop::ShortOf(static_cast<std::int32_t>(m_goods->moneyid()), price, GetTransform().Parent()))
        return;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    const std::shared_ptr<SprotoType::Goods> goods = m_goods;
    const auto buyNum = static_cast<std::int32_t>(n);
    // The sum is fixed before the request goes out. PurchasePrice reads the current stock of the
    // good, so computing it again in the reply could deduct a different amount from the one sent.
    const std::int64_t total = PurchasePrice(n);
    RequestManager::BuyRefreshSale(
        m_index, static_cast<std::int32_t>(goods->itemid()), buyNum, price, [self, goods, buyNum, total] {
            // The goods are booked and paid whether or not the popup is
            // still open.
            const Booking booking = ItemBooking::Book(goods->itemid(), buyNum, FragmentRule::ConvertSurplus);
            UserData& player = UserData::GetInstance();
            if (goods->moneyid() == 1)
                player.SetCoin(player.Coin() - total);
            else if (goods->moneyid() == 2)
                player.SetDiamond(player.Diamond() - total);
            auto* ui = self ? self->GetComponent<PropsUI>() : nullptr;
            const std::int32_t index = ui != nullptr ? ui->m_index : 0;
            // Both roads share this closing step: the reward display receives it while the popup
            // lives, otherwise it runs at once. After an exchange the popup stays until the
            // conversion display calls back, since that display is given the popup's transform.
            auto next = [self, booking, index, goods, buyNum] {
                if (self && booking.exchanged)
                    ItemBooking::ShowConversion(booking, &self->GetTransform(),
                                                [self] { engine::Object::Destroy(self.Get()); });
                else
                    engine::Object::Destroy(self.Get());
                // The stock is lowered before RefreshSale is raised, so a listener that reads the
                // goods list finds the new number.
                UpdateRefreshSale(index, goods->itemid(), buyNum);
                EventsDispatcher::TriggerEvent(NormalEvent::RefreshSale);
            };
            if (ui != nullptr)
                ui->onShowReward(buyNum, std::move(next));
            else
                next();
        });
}

void PropsUI::onShowReward(std::int32_t buyNum, std::function<void()> action) {
    SoundManager::GetInstance().PlaySound("reward");
    auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
    auto item = std::make_shared<SprotoType::Item>();
    item->SetId(m_goods ? m_goods->itemid() : 0);
    item->SetNum(buyNum);
    list->push_back(std::move(item));
    UIManager::GetInstance().ShowObtain(std::move(list), std::move(action));
}

// Both the index and the item id must match. If the goods list was replaced while the request ran,
// the slot may hold another good, and without the id check that good's stock would be lowered.
void PropsUI::UpdateRefreshSale(std::int64_t index, std::int64_t itemId, std::int64_t num) {
    UserData& user = UserData::GetInstance();
    auto list = user.GoodsList();
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size())
        return;
    auto& good = (*list)[static_cast<std::size_t>(index)];
    if (!good || good->itemid() != itemId)
        return;
    good->SetNum(good->num() - num);
    user.SetGoodsList(list);
}

// An empty string means no picture: no item row, an axe whose rarity is not 6, 7 or 8, a fragment
// without a debris row, or a type not listed. A fragment's file name comes from its debris row,
// not from the item row.
std::string PropsUI::onGetTextureByID(std::int32_t id) {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    const ItemData* row = tables.GetItemDataByID(id);
    if (row == nullptr)
        return {};
    switch (static_cast<ItemType>(row->Type())) {
        case ItemType::COIN:
            return "Textures/ui/mall/gold.png";
        case ItemType::DIAMOND:
            return "Textures/ui/mall/diamond.png";
        case ItemType::AXE:
            switch (row->Rare()) {
                case 6:
                    return "Textures/ui/common/axe/Iron_axe_0.png";
                case 7:
                    return "Textures/ui/common/axe/Silver_axe_0.png";
                case 8:
                    return "Textures/ui/common/axe/Golden_axe_0.png";
                default:
                    return {};
            }
        case ItemType::FRAGMENT: {
            const DebrisData* debris = tables.GetDebrisDataByID(id);
            return debris != nullptr ? fmt::format("Textures/ui/debris/{}.png", debris->Texture())
                                     : std::string();
        }
        default:
            return {};
    }
}
