/*
 * Runs two offer windows: a sale of four skins, three of which can be bundled, and a gift for the
 * first recharge. In the sale, toggles fill isSelect and ownership fills isExitsItem;
 * SelectionOffset turns both into one offset that drives the price, the pay id and the skins
 * granted. isTencent, set in Start, chooses between paying diamonds through RequestManager and
 * paying through PayController. While the window lives, paid skins go through AddItem and
 * ShowReward, which books them and rebuilds the view. The gift window reads its pack from the
 * config tables and books it after its own popups.
 */
#include "shop/FirstSaleMethod.h"

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/FragmentExchange.h"
#include "shop/ItemBooking.h"
#include "shop/ObtainSkinController.h"
#include "shop/RowItem.h"
#include "shop/ShopWidgets.h"
#include "ui/MainUI.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// The positional {0} lets one argument fill both places: Start passes 钻, so 500{0} reads 500钻.
constexpr const char* kTencentTips =
    "·购齐4个皮肤赠送1个限量版皮肤\n·购买2个500{0},3个600{0}(推荐除外)\n·活动结束,珍藏版将下架不再出售";

std::shared_ptr<SprotoType::Item> MakeItem(std::int64_t id, std::int64_t num) {
    auto item = std::make_shared<SprotoType::Item>();
    item->SetId(id);
    item->SetNum(num);
    return item;
}

// Gives null when the parent, the child or its component is missing, so callers need to test only
// the result.
MainUI* MainScreenUnder(engine::Transform* parent) {
    engine::Transform* main = parent != nullptr ? parent->Find("MainUI(Clone)") : nullptr;
    return main != nullptr ? main->GetGameObject().GetComponent<MainUI>() : nullptr;
}

}  // namespace

// ---- the first-sale offer ------------------------------------------------------------------------

std::vector<std::int64_t> FirstSaleMethod::SkinsOf(std::int32_t payId) {
    // Keyed by pay id, also for purchases made with diamonds. The order mirrors SelectionOffset:
    // the id minus 7 is the offset, so 12 is offset 5, the first and third toggles, skins 631 and
    // 633. Both must change together, or a buyer would be granted other skins than the ones
    // selected. An unknown id gives an empty list.
    switch (payId) {
        case 7:
            return {630};
        case 8:
            return {631};
        case 9:
            return {632};
        case 10:
            return {633};
        case 11:
            return {631, 632};
        case 12:
            return {631, 633};
        case 13:
            return {632, 633};
        case 14:
            return {631, 632, 633};
        default:
            return {};
    }
}

engine::Transform* FirstSaleMethod::Slot(std::int32_t slot) const {
    // Slots count from 0 in the code and from 1 in the template, so slot 0 is saleSkin1.
    return GetTransform().Find(fmt::format("image_bg/saleSkin{}", slot + 1));
}

engine::Toggle* FirstSaleMethod::ToggleOf(std::int32_t slot) const {
    engine::Transform* t = Slot(slot);
    return t != nullptr ? shop::Find<engine::Toggle>(*t, "Toggle") : nullptr;
}

void FirstSaleMethod::Start() {
    strChannel = PlatformUtils::CurrentPlatform();
    // Set before the rest because the labels, prices, totals and the payment path all branch on
    // it.
    isTencent = strChannel == "QB_TENCENT";
    engine::Log::Info(fmt::format("\n 当前渠道号：{}，isTencent:{}", strChannel, isTencent));
    engine::Transform& root = GetTransform();
    if (engine::Transform* bg = root.Find("image_bg"))
        ScreenUtils::SetScale(*bg);
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // Wraps a member function as a click listener. It holds only a Ref and finds the component at
    // each click, so a click after the window is gone does nothing.
    auto on = [self](void (FirstSaleMethod::*handler)()) {
        return [self, handler] {
            if (auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr)
                (offer->*handler)();
        };
    };
    bt_purchase = shop::Find<engine::Button>(root, "image_bg/bt_purchase");
    bt_onepay = shop::Find<engine::Button>(root, "image_bg/saleSkin1/bt_onepay");
    if (bt_purchase)
        bt_purchase->onClick.AddListener(on(&FirstSaleMethod::onPurchase));
    if (bt_onepay) {
        bt_onepay->onClick.AddListener(on(&FirstSaleMethod::onOnePay));
        // The button names the price of the row it buys.
        const GameConfigManager& tables = GameConfigManager::GetInstance();
        std::string label = isTencent ? "100钻石" : "1元购买";
        // Each lookup is guarded by isTencent, so a missing pack row keeps the diamond default
        // above instead of falling through to a price in yuan.
        if (const PackShopData* pack = isTencent ? tables.GetPackShopDataByID(50) : nullptr)
            label = fmt::format("{}钻石", pack->Money());
        else if (const PayData* pay = isTencent ? nullptr : tables.GetPayDataByID(7))
            label = RowItem::FenFigure(pay->Money()) + "元购买";
        shop::SetText(bt_onepay->GetTransform(), "Text", label);
    }
    if (auto* close = shop::Find<engine::Button>(root, "image_bg/bt_close"))
        close->onClick.AddListener(on(&FirstSaleMethod::onCloseEvent));
    finalPrice = shop::Find<engine::Text>(root, "image_bg/priceTips/Text");
    tips = shop::Find<engine::Text>(root, "image_bg/tips/Text");
    if (isTencent && tips)
        tips->SetText(fmt::format(kTencentTips, "钻"));
    // The order matters: InitView reads the ownership flags filled here, and it also uses
    // bt_onepay and finalPrice, which were found above.
    CheckIsExitItem();
    InitView();
    if (auto* rect = engine::GetRectTransform(GetGameObject())) {
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
    }
    // Paired with the Detach in OnDestroy, which passes the same key and pointer.
    PayController::Instance().Attach(PayController::Buyer::FirstSale, this);
}

void FirstSaleMethod::OnDestroy() {
    PayController::Instance().Detach(PayController::Buyer::FirstSale, this);
}

// Takes a snapshot of ownership. It has to be taken again after a grant, as ShowReward does, or
// the toggles and totals would go on treating a new skin as not owned.
void FirstSaleMethod::CheckIsExitItem() {
    const UserData& user = UserData::GetInstance();
    for (std::size_t i = 0; i < isExitsItem.size(); ++i) {
        isExitsItem[i] = user.IsItemExits(skinId[i]) ? 1 : 0;
        engine::Log::Info(fmt::format("\n 当前道具id:{}, 是否已存在：{}", skinId[i], isExitsItem[i]));
    }
}

void FirstSaleMethod::InitView() {
    engine::Ref<engine::GameObject> self(&GetGameObject());
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        if (engine::Transform* item = Slot(slot))
            SetItemInfo(*item, slot);
        // Slot 0 gets no toggle handling: its skin is sold by bt_onepay alone and is part of no
        // bundle.
        if (slot == 0)
            continue;
        engine::Toggle* toggle = ToggleOf(slot);
        if (toggle == nullptr)
            continue;
        const bool owned = isExitsItem[static_cast<std::size_t>(slot)] != 0;
        if (owned)
            toggle->SetIsOnWithoutNotify(false);  // an owned skin is never part of a bundle
        // The toggle's own state seeds the selection, so one that is already on when the window is
        // built counts towards the first total, and a choice not yet bought survives a rebuild.
        isSelect[static_cast<std::size_t>(slot)] = toggle->IsOn() ? 1 : 0;
        engine::Log::Info(
            fmt::format("\n 当前第{}项，是否勾选：{}", slot, isSelect[static_cast<std::size_t>(slot)]));
        toggle->GetGameObject().SetActive(!owned);
        toggle->onValueChanged.RemoveAllListeners();  // one handler per toggle, also when built again
        engine::Ref<engine::Toggle> which(toggle);
        toggle->onValueChanged.AddListener([self, which, slot](bool isOn) {
            auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr;
            if (offer != nullptr && which)
                offer->onClickEvenet(*which, slot, isOn);
        });
    }
    // Done after the loop because the total depends on the combination of toggles, not on one slot
    // at a time.
    priceCount = onStatistic();
    if (finalPrice)
        finalPrice->SetText(TotalText(priceCount, true));
}

// Both tables hold the offers in the same order from different first ids: offset 5 is pack 55 or
// pay row 12. Offsets 0 to 3 are single skins and 4 to 7 are bundles, so a bundle's price is a row
// of its own and not a sum of its parts. A missing row reads as 0.
std::int64_t FirstSaleMethod::RowPrice(std::int32_t offset) const {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    if (isTencent) {
        const PackShopData* pack = tables.GetPackShopDataByID(50 + offset);
        return pack != nullptr ? pack->Money() : 0;
    }
    const PayData* pay = tables.GetPayDataByID(7 + offset);
    return pay != nullptr ? pay->Money() : 0;
}

void FirstSaleMethod::SetItemInfo(engine::Transform& item, std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    const std::int64_t price = RowPrice(index);
    const std::string priceText = isTencent ? fmt::format("{}钻石", price) : RowItem::FenText(price);
    const bool owned = UserData::GetInstance().IsItemExits(skinId[i]);
    // The one-pay button belongs to slot 0. It is set in both directions, so the rebuild after
    // buying that skin disables it.
    if (index == 0 && bt_onepay)
        bt_onepay->SetInteractable(!owned);
    shop::SetActive(item, "Image", owned);
    shop::SetText(item, "lab_salename", skin_Array[i]);
    shop::SetText(item, "lab_saleprice", priceText);
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    if (const SkinData* skin = tables.GetSkinDataByID(skinId[i]))
        shop::LoadPicture(shop::Find<engine::Image>(item, "img_skin"),
                          "Textures/ui/hero_skin/" + skin->Skinname() + ".png", false);
    // Below quality 2 the frame is left as it stands. Otherwise it is activated only once its
    // picture has loaded, and the Ref covers a window that closes during the load.
    if (tables.GetQualityByID(skinId[i]) >= 2) {
        engine::GameObject* frame = shop::Child(item, "img_quality");
        engine::Ref<engine::GameObject> target(frame);
        shop::LoadPicture(frame != nullptr ? frame->GetComponent<engine::Image>() : nullptr,
                          FragmentExchange::GetInstance().onImgQuarityPath(skinId[i]), false,
                          [target](engine::Image&, const auto&) {
                              if (target)
                                  target->SetActive(true);
                          });
    }
}

// atBuild affects only the diamond text, where it adds a space after the colon. The yuan text is
// the same either way and passes the total through FenFigure.
std::string FirstSaleMethod::TotalText(std::int64_t total, bool atBuild) const {
    if (isTencent)
        return (atBuild ? "折后总价: " : "折后总价:") + std::to_string(total) + "钻石";
    return fmt::format("折后总价:\xEF\xBF\xA5{}元", RowItem::FenFigure(total));
}

void FirstSaleMethod::onClickEvenet(engine::Toggle& toggle, std::int32_t index, bool isOn) {
    const auto i = static_cast<std::size_t>(index);
    if (isOn && isExitsItem[i] != 0) {
        toggle.SetIsOnWithoutNotify(false);  // owned: never selected
        isOn = false;
    }
    // The flag is stored before onStatistic runs, since the total is worked out from isSelect and
    // not from the toggles themselves.
    isSelect[i] = isOn ? 1 : 0;
    priceCount = onStatistic();
    if (finalPrice)
        finalPrice->SetText(TotalText(priceCount, false));
    SoundManager::GetInstance().PlaySound("press");
    const engine::Transform* parent = toggle.GetTransform().Parent();
    engine::Log::Info("\n===== togglename =====：" +
                      (parent != nullptr ? parent->GetGameObject().Name() : ""));
}

// Turns the selection into the offset that RowPrice and GetPayId add to a base id. A single skin
// gives its slot number, 1 to 3, and all three give 7. With nothing selected the result is -1,
// which callers must test before adding. Owned skins are left out even if their flag is set.
std::int32_t FirstSaleMethod::SelectionOffset() const {
    const bool one = isSelect[1] != 0 && isExitsItem[1] == 0;
    const bool two = isSelect[2] != 0 && isExitsItem[2] == 0;
    const bool three = isSelect[3] != 0 && isExitsItem[3] == 0;
    const int n = int(one) + int(two) + int(three);
    if (n == 0)
        return -1;
    if (n == 3)
        return 7;
    if (n == 1)
        return one ? 1 : two ? 2 : 3;
    // With exactly two chosen, the one left out names the pair: without the third it is 4, without
    // the second 5, without the first 6.
    return !three ? 4 : !two ? 5 : 6;
}

// Refreshes the three selection flags and count as a side effect, but leaves storing the returned
// total in priceCount to the caller. Nothing selected gives 0.
std::int64_t FirstSaleMethod::onStatistic() {
    isSelectOne = isSelect[1] != 0 && isExitsItem[1] == 0;
    isSelectTwo = isSelect[2] != 0 && isExitsItem[2] == 0;
    isSelectThree = isSelect[3] != 0 && isExitsItem[3] == 0;
    count = int(isSelectOne) + int(isSelectTwo) + int(isSelectThree);
    const std::int32_t offset = SelectionOffset();
    const std::int64_t total = offset < 0 ? 0 : RowPrice(offset);
    engine::Log::Info(fmt::format("\n 折算总价为：{}", total));
    return total;
}

// The amount passed in is not read; the id follows the current selection. With the first two
// toggles on, the offset is 4, which gives 54 for diamonds and 11 otherwise. 0 means nothing is
// selected.
std::int32_t FirstSaleMethod::GetPayId(std::int64_t, bool isTencentPay) const {
    const std::int32_t offset = SelectionOffset();
    if (offset < 0)
        return 0;
    const std::int32_t id = isTencentPay ? 50 + offset : 7 + offset;
    if (isTencentPay)
        engine::Log::Info(fmt::format("\n 当前物品id: {}", id));
    return id;
}

void FirstSaleMethod::onOnePay() {
    engine::Log::Info("\n 一元礼包购买");
    SoundManager::GetInstance().PlaySound("purchase");
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (isTencent) {
        PayID = 50;
        const PackShopData* pack = GameConfigManager::GetInstance().GetPackShopDataByID(50);
        // No request is sent when the row is missing or ShortOf returns true for its price.
        if (pack == nullptr || shop::ShortOf(2, pack->Money(), GetTransform().Parent()))
            return;
        // The request uses pack id 50, but AddItem gets pay id 7 because SkinsOf knows only pay
        // ids. If the window is gone, 630, the one skin SkinsOf lists for 7, is added directly
        // without a popup.
        RequestManager::PayForFirstSale(50, [self] {
            if (auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr)
                offer->AddItem(7);
            else
                UserData::GetInstance().AddItem(630, 1);
        });
        return;
    }
    PayID = 7;
    // Nothing is granted here on this path; AddItem is reached later through
    // CheckIsPurchaseCallback.
    PayController::Instance().Buy(PayController::Buyer::FirstSale, 7);
    engine::Log::Info("\n 当前支付id:7");
}

void FirstSaleMethod::onPurchase() {
    engine::Log::Info("\n===== onPurchase =====");
    SoundManager::GetInstance().PlaySound("purchase");
    priceCount = onStatistic();
    // Tested before GetPayId, whose 0 for an empty selection is no row to buy.
    if (SelectionOffset() < 0) {
        UIManager::GetInstance().ShowToastUI("请先选择购买商品!");
        return;
    }
    PayID = GetPayId(priceCount, isTencent);
    if (isTencent) {
        const PackShopData* pack = GameConfigManager::GetInstance().GetPackShopDataByID(PayID);
        if (pack == nullptr) {
            engine::Log::Error("\n ======= 读取表格出错 =======");
            return;
        }
        if (shop::ShortOf(2, pack->Money(), GetTransform().Parent()))
            return;
        // The same offset as PayID in the other numbering: PayID 54 pairs with 11, which SkinsOf
        // turns into 631 and 632.
        const std::int32_t id = GetPayId(priceCount, false);  // bound now, whatever is selected later
        engine::Ref<engine::GameObject> self(&GetGameObject());
        RequestManager::PayForFirstSale(PayID, [self, id] {
            engine::Log::Info("\n ======= 购买成功返回 =======");
            // With the window gone there is no popup whose closing could book the skins, so they
            // are added at once.
            if (auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr)
                offer->AddItem(id);
            else
                for (const std::int64_t skin : SkinsOf(id))
                    UserData::GetInstance().AddItem(skin, 1);
        });
        return;
    }
    PayController::Instance().Buy(PayController::Buyer::FirstSale, PayID);
    engine::Log::Info(fmt::format("\n 当前支付id:{}", PayID));
}

// Only prepares the list; the booking happens in the callback ShowReward passes on. An id unknown
// to SkinsOf leaves the list empty, and then only the reward sound plays.
void FirstSaleMethod::AddItem(std::int32_t payId) {
    listItem.clear();
    for (const std::int64_t skin : SkinsOf(payId))
        listItem.push_back(MakeItem(skin, 1));
    ShowReward();
}

void FirstSaleMethod::ShowReward() {
    SoundManager::GetInstance().PlaySound("reward");
    if (listItem.empty())
        return;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // Copied because a gift or another purchase can refill listItem before this popup closes.
    const ItemList granted = listItem;
    ObtainSkinController::ShowObtainedPropsUI(0, granted, &GetGameObject(), [self, granted] {
        // Booked also when the window closed meanwhile: it was paid for.
        for (const auto& item : granted)
            UserData::GetInstance().AddItem(item->id(), static_cast<std::int32_t>(item->num()));
        auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr;
        if (offer == nullptr)
            return;
        // These steps follow the booking and keep this order: CheckIsCollectFour counts from
        // UserData, CheckIsExitItem refreshes the snapshot, and InitView draws from that snapshot.
        offer->CheckIsCollectFour();
        offer->CheckIsExitItem();
        offer->InitView();
        const UserData& user = UserData::GetInstance();
        // 630 is not tested because bt_onepay sells it. Once the three skins with toggles are
        // owned, bt_purchase has nothing left to offer.
        if (offer->bt_purchase && user.IsItemExits(631) && user.IsItemExits(632) && user.IsItemExits(633))
            offer->bt_purchase->SetInteractable(false);
    });
}

void FirstSaleMethod::CheckIsCollectFour() {
    const UserData& user = UserData::GetInstance();
    int owned = 0;
    for (const std::int32_t id : skinId)
        owned += user.IsItemExits(id) ? 1 : 0;
    // The flag also ends a loop: the gift's own ShowReward comes back here with the four skins
    // still owned and would otherwise ask again.
    if (owned != 4 || m_AskedCollection)
        return;
    m_AskedCollection = true;  // once per window, whatever the gift turns out to be
    engine::Ref<engine::GameObject> self(&GetGameObject());
    RequestManager::onGetPresentGift([self](std::shared_ptr<SprotoType::Item> gift) {
        // An empty reply changes nothing, and since the flag stays set this window does not ask a
        // second time.
        if (!gift)
            return;
        if (auto* offer = self ? self->GetComponent<FirstSaleMethod>() : nullptr) {
            // Replaces the list so that the gift goes through the same popup and booking as a
            // purchase.
            offer->listItem = {gift};
            offer->ShowReward();
        } else {
            UserData::GetInstance().AddItem(gift->id(), static_cast<std::int32_t>(gift->num()));
        }
    });
}

void FirstSaleMethod::CheckIsPurchaseCallback(std::int32_t payId, bool isPay) {
    // A payment that did not go through leaves the selection and the window as they are.
    if (isPay)
        AddItem(payId);
}

void FirstSaleMethod::onCloseEvent() {
    engine::Log::Info("\n===== onCloseEvent =====");
    // Read before the hide event, which can take this window away; after it only locals,
    // singletons and static calls are used.
    engine::Transform* parent = GetTransform().Parent();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::firstsale);
    SoundManager::GetInstance().PlaySound("press");
    // No list in SkinsOf holds 634, so buying the skins sold here does not by itself lead into
    // this branch.
    if (UserData::GetInstance().IsItemExits(634))
        if (MainUI* main = MainScreenUnder(parent))
            main->HideFirstSaleUI(parent, false);
}

void FirstSaleMethod::PayBuySuccess(const std::string& arg) {
    // PayBuySuccess, SetProductID and ProvideContent just forward to PayController under the
    // FirstSale key, which is the same key used for Attach and Buy.
    PayController::Instance().HostPaid(PayController::Buyer::FirstSale, arg);
}

void FirstSaleMethod::IOSToU(const std::string& text) {
    engine::Log::Info("[MsgFrom ios]" + text);
}

void FirstSaleMethod::ShowProductList(const std::string& text) {
    // Entries only accumulate; nothing here clears those from earlier calls.
    productInfo.push_back(text);
}

void FirstSaleMethod::SetProductID(const std::string& storeId) {
    PayController::Instance().SetProductID(PayController::Buyer::FirstSale, storeId);
}

void FirstSaleMethod::ProvideContent(const std::string& receipt) {
    PayController::Instance().ProvideContent(PayController::Buyer::FirstSale, receipt);
}

void FirstSaleMethod::RegisterType() {
    // The strings are the names these methods are registered under, so renaming a C++ method is
    // harmless to callers by name, while changing a string is not.
    engine::ComponentRegistry::Instance()
        .Register<FirstSaleMethod>("FirstSaleMethod")
        .Method("PayBuySuccess", &FirstSaleMethod::PayBuySuccess)
        .Method("IOSToU", &FirstSaleMethod::IOSToU)
        .Method("ShowProductList", &FirstSaleMethod::ShowProductList)
        .Method("SetProductID", &FirstSaleMethod::SetProductID)
        .Method("ProvideContent", &FirstSaleMethod::ProvideContent);
}

// ---- the first-recharge gift ---------------------------------------------------------------------

void FirstRechargeMethod::Start() {
    engine::Transform& root = GetTransform();
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (UIEventTrigger* recharge = UIEventTrigger::Get(shop::Child(root, "image_bg/bt_recharge"), true))
        recharge->onClick = [self](engine::GameObject* obj) {
            if (auto* window = self ? self->GetComponent<FirstRechargeMethod>() : nullptr)
                window->onFirstRecharge(obj);
        };
    if (auto* close = shop::Find<engine::Button>(root, "image_bg/bt_close"))
        close->onClick.AddListener([self] {
            if (auto* window = self ? self->GetComponent<FirstRechargeMethod>() : nullptr)
                window->onCloseEvent();
        });
}

void FirstRechargeMethod::onFirstRecharge(engine::GameObject*) {
    engine::Log::Info("\n===== onFirstRecharge ======");
    SoundManager::GetInstance().PlaySound("purchase");
    // Opens the top-up window and leaves this one open. The gift is not granted here but in
    // CheckIsRecharge.
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::purchase, std::any());
}

void FirstRechargeMethod::CheckIsRecharge(bool isRecharge) {
    if (!isRecharge)
        return;
    list.clear();
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    // Follows the event of type 5 to its pack. If either row is missing the list stays empty, yet
    // ShowReward still runs and sets hastopup.
    const EventData* event = tables.GetEventDataByType(5);
    const PackData* pack = event != nullptr ? tables.GetPackDataByID(event->Pack_id()) : nullptr;
    if (pack != nullptr)
        for (const PropertyData& entry : pack->Item()) {
            engine::Log::Info(
                fmt::format("\n ===== 当前礼包类型：{}，礼包个数：{} ====", entry.Type(), entry.Value()));
            list.push_back(MakeItem(entry.Type(), entry.Value()));
        }
    ShowReward();
}

void FirstRechargeMethod::ShowReward() {
    SoundManager::GetInstance().PlaySound("reward");
    // The closures below each carry this copy, so booking needs neither the window nor the member
    // list, which the next CheckIsRecharge clears.
    const std::vector<std::shared_ptr<SprotoType::Item>> gift = list;
    // Booked when the last popup closes, however long the pack is.
    auto book = [gift] {
        for (const auto& item : gift)
            ItemBooking::Book(item->id(), item->num(), FragmentRule::Keep);
        UserData::GetInstance().SetHastopup(true);
    };
    auto obtained = [gift, book] {
        if (gift.empty()) {
            book();
            return;
        }
        auto first = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
        first->push_back(gift.front());
        UIManager::GetInstance().ShowObtain(std::move(first), book);
    };
    // The popup chain depends on the pack: three entries go through ShowObtainedPropsUI, then
    // ShowObtain with the first entry, then the booking. One entry goes straight to ShowObtain,
    // and an empty pack is booked at once without a popup.
    if (gift.size() > 1)
        ObtainSkinController::ShowObtainedPropsUI(1, gift, &GetGameObject(), obtained);
    else
        obtained();
}

void FirstRechargeMethod::onCloseEvent() {
    SoundManager::GetInstance().PlaySound("press");
    engine::Transform* parent = GetTransform().Parent();
    // ShowReward sets hastopup in its booking step, so closing before the last popup is done skips
    // this call. It comes before the hide event, while the window and its parent are still in
    // place.
    if (UserData::GetInstance().hastopup())
        if (MainUI* main = MainScreenUnder(parent))
            main->HideFirstRechargeUI(parent);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::recharge);
}

void FirstRechargeMethod::RegisterType() {
    // Registered without named methods, unlike FirstSaleMethod, so only the type itself can be
    // found by name.
    engine::ComponentRegistry::Instance().Register<FirstRechargeMethod>("FirstRechargeMethod");
}
