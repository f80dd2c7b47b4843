// The shop's steps: a skin bought, fragments exchanged, a flash-sale purchase; a top-up through the
// host and a first-purchase offer; the bag with the new skin equipped and seen on the main screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "WalkFixture.h"
#include "foundation/PlatformUtils.h"
#include "shop/DiamondBar.h"
#include "shop/PackUI.h"
#include "shop/PayController.h"
#include "shop/PropsItem.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"
#include "ui/MainUI.h"

namespace e2e {

class ShopSteps : public virtual WalkFixture {
protected:
    // The skin bought in the shop (88 diamonds), worn later from the bag.
    static constexpr std::int64_t kBoughtSkin = 624;
    // Flash-sale goods: pieces of a skin the player owns (turned into diamonds at once), and an axe.
    static constexpr std::int64_t kOwnedSkinPiece = 806;
    static constexpr std::int64_t kAxe = 730;

    // The shop opens on the flash sale; the skin tab, a skin bought with diamonds; back on the flash
    // sale, pieces of an owned skin (exchanged for diamonds), then an axe.
    void Shop() {
        // The pieces of the owned skin are checked within the exchange itself: later steps turn more of
        // them into currency on the client alone.
        m_WatchedItems.insert(m_WatchedItems.end(), {kBoughtSkin, kAxe});
        OpenFromMain("main_button_shop", UIType::shop, 20);
        engine::GameObject* shop = Screen(UIType::shop);
        ASSERT_TRUE(FramesUntil([&] { return SaleTile(kAxe) != nullptr; })) << "the flash sale's goods";
        Frames(10);
        EXPECT_TRUE(Toggled(shop, "Panel/Toggle_New")) << "the tab lit is the flash sale shown";
        Step("shop");

        BuySkin(shop);
        if (HasFatalFailure())
            return;
        ClickAt(shop, "Panel/Toggle_New");
        ASSERT_TRUE(FramesUntil([&] { return SaleTile(kOwnedSkinPiece) != nullptr; })) << "the flash sale";
        ExchangePieces(shop);
        if (HasFatalFailure())
            return;
        BuyAxe(shop);
        if (HasFatalFailure())
            return;
        ClickAt(shop, "Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::shop); })) << "the shop closes";
        Step("main-after-shop");
    }

    // The top-up and the first-purchase offers, paid as a player of a pay channel would pay (the
    // desktop channel has no payment of its own): the first-recharge window, the top-up window's
    // first product handed to the store, the store's report, the recharge gift; then the first-sale
    // offer's one-yuan pack. The orders' tokens never reach the log.
    void TopUpAndOffer() {
        m_WatchedItems.insert(m_WatchedItems.end(), {kRechargeSkin, kRechargeWeapon, kOneYuanSkin});
        UseChannel("QB_360");
        TopUp();
        if (!HasFatalFailure())
            FirstSale();
        UseChannel("desktop");
    }

    // The bag opens on the skins: the skin bought in the shop chosen and saved; the main screen's
    // character wears it once the bag closes.
    void Bag() {
        OpenFromMain("main_button_bag", UIType::pack, 20);
        engine::GameObject* bag = Screen(UIType::pack);
        engine::GameObject* list = At(bag, "Pack/List/Scroll View");
        PackListView* view = list ? list->GetComponent<PackListView>() : nullptr;
        ASSERT_NE(view, nullptr);
        const auto tile = [view]() -> engine::GameObject* {
            for (RowItem* item : view->Tiles())
                if (item->ItemID == kBoughtSkin && item->GetGameObject().ActiveInHierarchy())
                    return &item->GetGameObject();
            return nullptr;
        };
        ASSERT_TRUE(FramesUntil([&] { return tile() != nullptr; })) << "the bought skin is in the bag";
        Frames(15);
        EXPECT_EQ(view->GoodsType, ItemType::SKIN) << "the bag opens on the skins";
        Step("bag");
        Click(At(tile(), "Skeleton_Image"), "the bought skin's tile");
        ASSERT_TRUE(FramesUntil([&] { return view->button && view->button->ActiveInHierarchy(); }))
            << "the save button";
        EXPECT_EQ(TextAt(view->button.Get(), "Text"), "保存");
        Frames(15);  // the figure's preview
        Shot("bag-chosen");
        const std::size_t sent = m_Lobby.CountLobby("equip");
        Click(view->button.Get(), "the save button");
        ASSERT_TRUE(FramesUntil([&] {
            return m_Lobby.CountLobby("equip") > sent && UserData::GetInstance().SkinId() == kBoughtSkin;
        })) << "the skin equipped";
        EXPECT_EQ(World("player").value("skin", std::int64_t{0}), kBoughtSkin) << "the world wears it";
        Frames(10);
        Step("bag-equipped");
        ClickAt(bag, "Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::pack); })) << "the bag closes";
        ASSERT_TRUE(FramesUntil([] {
            MainUI* main = Screen(UIType::main) ? Screen(UIType::main)->GetComponent<MainUI>() : nullptr;
            return main && main->Role && main->Role->Name() == std::to_string(kBoughtSkin) + "(Clone)" &&
                   main->Role->ActiveInHierarchy();
        })) << "the main screen's character wears the new skin";
        EXPECT_TRUE(Shown(Screen(UIType::main), "mainui")) << "the main buttons are back";
        Frames(10);
        Step("main-new-skin");
    }

    // --- the payments ---

    // What the first top-up brings (the first-recharge gift) and the one-yuan pack's skin.
    static constexpr std::int64_t kRechargeSkin = 629;
    static constexpr std::int64_t kRechargeWeapon = 723;
    static constexpr std::int64_t kOneYuanSkin = 630;

    // The channel the host names from now on.
    void UseChannel(const std::string& channel) {
        m_Host->Answer("getChannel", channel);
        PlatformUtils::ResetCurrentPlatform();
        EXPECT_EQ(PlatformUtils::CurrentPlatform(), channel);
    }
    // The fields of the order string the store was handed last ("name,value;name,value...").
    std::map<std::string, std::string> LastOrderFields() const {
        std::map<std::string, std::string> fields;
        const platform::HostCall* call = m_Host->LastCall("onPayModule");
        if (call == nullptr || call->Args.size() != 1)
            return fields;
        const auto* text = std::get_if<std::string>(&call->Args[0].Get());
        if (text == nullptr)
            return fields;
        std::size_t start = 0;
        while (start < text->size()) {
            std::size_t end = text->find(';', start);
            if (end == std::string::npos)
                end = text->size();
            const std::string field = text->substr(start, end - start);
            const std::size_t comma = field.find(',');
            if (comma != std::string::npos)
                fields[field.substr(0, comma)] = field.substr(comma + 1);
            start = end + 1;
        }
        fields[""] = *text;
        return fields;
    }
    // Waits for the store to be handed one more order; its tokens and the whole order string become
    // secrets (none may be in the log, from the start of the run); the store then reports the
    // payment to the object and callback the order names, as a store does.
    void StorePays(std::size_t ordersBefore, const char* callback) {
        ASSERT_TRUE(FramesUntil([&] { return m_Host->CallCount("onPayModule") > ordersBefore; }))
            << "the store was handed the order";
        const std::map<std::string, std::string> order = LastOrderFields();
        for (const char* secret : {"TokenId", "OrderToken", ""}) {
            ASSERT_TRUE(order.contains(secret) && !order.at(secret).empty())
                << "the order names its " << secret;
            m_Secrets.push_back(order.at(secret));
        }
        EXPECT_EQ(order.at("Object"), PayController::kReceiverName);
        EXPECT_EQ(order.at("CallBack"), callback);
        ExpectNoSecretInLogSoFar();
        m_Host->Deliver(order.at("Object"), order.at("CallBack"), order.at("OrderId"));
        Frames(1);
    }
    // No secret in any line logged since the start of the run.
    void ExpectNoSecretInLogSoFar() {
        std::lock_guard lock(m_LogMutex);
        for (const auto& [level, line] : m_Log)
            for (const std::string& secret : m_Secrets)
                if (!secret.empty() && line.find(secret) != std::string::npos)
                    ADD_FAILURE() << "a secret in the log: " << line;
    }
    // The count of an item as the client holds it (coins and diamonds included).
    static std::int64_t Held(std::int64_t id) {
        const UserData& user = UserData::GetInstance();
        return id == 1   ? user.Coin()
               : id == 2 ? user.Diamond()
                         : user.GetItemCountByID(static_cast<std::int32_t>(id));
    }
    // Runs what the player does; what the client booked of those items beyond the world's own change
    // is kept apart as booked by the client, and returned by item.
    std::map<std::int64_t, std::int64_t> ClientBooksItems(const std::vector<std::int64_t>& ids,
                                                          const std::function<void()>& act) {
        std::map<std::int64_t, std::int64_t> held, world, booked;
        const nlohmann::json before = World("player");
        for (std::int64_t id : ids) {
            held[id] = Held(id);
            world[id] = WorldItem(before, id);
        }
        act();
        const nlohmann::json after = World("player");
        for (std::int64_t id : ids) {
            booked[id] = (Held(id) - held[id]) - (WorldItem(after, id) - world[id]);
            m_BookedByClient[id] += booked[id];
        }
        return booked;
    }
    // The one-button message box while it is shown, or null.
    static engine::GameObject* Message() {
        engine::GameObject* box = UIManager::GetInstance().VerifyCommonUI(UIType::tipsone);
        return box && box->ActiveInHierarchy() ? box : nullptr;
    }
    // The skin-obtained card open now (anywhere on the canvas), or null.
    static engine::GameObject* ObtainedCard() {
        return FindShown(engine::GameObject::Find("Canvas"), "ObtainedPropsUI(Clone)");
    }
    // Confirms the skin-obtained card shown, after its picture; waits until it is gone.
    void ConfirmCard(const std::string& shot) {
        ASSERT_TRUE(FramesUntil([] { return ObtainedCard() != nullptr; })) << shot;
        Frames(35);  // its growing card and the figure
        Dump(ObtainedCard());
        Shot(shot);
        engine::GameObject* card = ObtainedCard();
        ClickAt(card, "obtained/bt_confirm");
        ASSERT_TRUE(FramesUntil([card] { return ObtainedCard() != card; })) << "the card closes";
    }

    // The first-recharge window, the top-up window, the first product paid; the gift presented.
    void TopUp() {
        ASSERT_TRUE(Shown(Screen(UIType::main), "mainui/main_button_firstrecharge")) << "no top-up yet";
        OpenFromMain("main_button_firstrecharge", UIType::recharge);
        Step("first-recharge");
        ClickAt(Screen(UIType::recharge), "image_bg/bt_recharge");
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::purchase); })) << "the top-up window";
        const auto product = [] {
            return FindShown(At(Screen(UIType::purchase), "Image/Diamond"), "RowItem(Clone)");
        };
        ASSERT_TRUE(FramesUntil([&] { return product() != nullptr; })) << "the diamond list";
        Frames(15);
        Dump(Screen(UIType::purchase));
        ASSERT_EQ(product()->GetComponent<RowItem>()->ItemID, 1) << "the first product: 60 diamonds";
        Step("top-up");

        const std::size_t orders = m_Host->CallCount("onPayModule");
        const std::size_t credited = PayController::Instance().Credited();
        const std::int64_t diamonds = UserData::GetInstance().Diamond();
        const std::int64_t worldDiamonds = WorldItem(World("player"), 2);
        const auto booked = ClientBooksItems({1, 2, kRechargeSkin, kRechargeWeapon}, [&] {
            Click(At(product(), "Skeleton_Image"), "the first product");
            StorePays(orders, "PaySuccess");
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(FramesUntil([&] { return PayController::Instance().Credited() > credited; }))
                << "the payment credited";
            ASSERT_TRUE(FramesUntil([] { return Message() != nullptr && ObtainedCard() != nullptr; }))
                << "the top-up's message and the recharge gift";
            EXPECT_TRUE(FramesUntil([] { return !Up(UIType::purchase); })) << "the top-up window closed";
            Frames(15);
            EXPECT_EQ(TextAt(Message(), "Bg/Text"), "充值成功!");
            Step("top-up-paid");
            ClickAt(Message(), "Bg/BtnOk");
            ASSERT_TRUE(FramesUntil([] { return Message() == nullptr; })) << "the message closes";
            ConfirmCard("first-recharge-skin");
            if (HasFatalFailure())
                return;
            ConfirmCard("first-recharge-weapon");
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(FramesUntil([] { return Up(UIType::obtain); })) << "the gift's coins";
            CloseObtained("first-recharge-gift");
        });
        if (HasFatalFailure())
            return;
        EXPECT_EQ(PayController::Instance().Credited(), credited + 1) << "paid once, whoever reported it";
        EXPECT_EQ(UserData::GetInstance().Diamond(), diamonds + 60);
        EXPECT_EQ(WorldItem(World("player"), 2), worldDiamonds + 60) << "the world credited the top-up";
        EXPECT_EQ(booked.at(2), 0);
        // The gift of the first top-up, as the client's tables give it.
        EXPECT_EQ(booked.at(kRechargeSkin), 1);
        EXPECT_EQ(booked.at(kRechargeWeapon), 1);
        EXPECT_EQ(booked.at(1), 5000);
        EXPECT_TRUE(UserData::GetInstance().hastopup());
        EXPECT_TRUE(World("player").value("hastopup", false));
        ClickAt(Screen(UIType::recharge), "image_bg/bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::recharge); }));
        EXPECT_FALSE(Shown(Screen(UIType::main), "mainui/main_button_firstrecharge")) << "the offer is gone";
        Step("main-after-top-up");
    }

    // The first-sale offer: the one-yuan pack paid, its skin presented, booked, marked owned.
    void FirstSale() {
        OpenFromMain("main_button_firstsale", UIType::firstsale);
        engine::GameObject* offer = Screen(UIType::firstsale);
        EXPECT_FALSE(Shown(offer, "image_bg/saleSkin1/Image")) << "the pack is not owned yet";
        Step("first-sale");
        const std::size_t orders = m_Host->CallCount("onPayModule");
        ClickAt(offer, "image_bg/saleSkin1/bt_onepay");
        StorePays(orders, "PayBuySuccess");
        if (HasFatalFailure())
            return;
        ConfirmCard("first-sale-skin");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FramesUntil([] { return UserData::GetInstance().IsItemExits(kOneYuanSkin); }))
            << "the pack's skin booked";
        EXPECT_EQ(WorldItem(World("player"), kOneYuanSkin), 1) << "the world sold the pack";
        Frames(10);
        EXPECT_TRUE(Shown(offer, "image_bg/saleSkin1/Image")) << "the pack marked owned";
        Step("first-sale-bought");
        ClickAt(offer, "image_bg/bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::firstsale); }));
        Step("main-after-offer");
    }

    // --- the shop's widgets ---

    static bool Toggled(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        auto* toggle = object ? object->GetComponent<engine::Toggle>() : nullptr;
        return toggle && toggle->IsOn();
    }
    // Frames until the screen's balance bar shows the player's coins and diamonds (it looks again
    // every two seconds), so that the picture shows them.
    void BarShowsBalance(engine::GameObject* screen) {
        const UserData& user = UserData::GetInstance();
        EXPECT_TRUE(FramesUntil([&] {
            return TextAt(screen, "DiamondBar(Clone)/Button_Coin/Text") ==
                       DiamondBar::BalanceText(user.Coin()) &&
                   TextAt(screen, "DiamondBar(Clone)/Button_Diamond/Text") ==
                       DiamondBar::BalanceText(user.Diamond());
        })) << "the balance bar shows the balance";
    }
    // The shown flash-sale tile of an item (the panel is refilled after each purchase).
    static engine::GameObject* SaleTile(std::int64_t itemId) {
        engine::GameObject* sale = At(Screen(UIType::shop), "Panel/NewGoods");
        if (!sale || !sale->ActiveInHierarchy())
            return nullptr;
        engine::Transform& panel = sale->GetTransform();
        for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
            engine::GameObject& tile = panel.GetChild(i)->GetGameObject();
            auto* item = tile.GetComponent<PropsItem>();
            if (item && item->ItemId == itemId && !tile.IsDestroyed() && tile.ActiveInHierarchy())
                return &tile;
        }
        return nullptr;
    }
    // The shop list's tile of an item, or null.
    static engine::GameObject* ListTile(std::int64_t itemId) {
        engine::GameObject* content = At(Screen(UIType::shop), "Panel/Scroll View/Viewport/Content");
        if (!content)
            return nullptr;
        engine::Transform& list = content->GetTransform();
        for (std::size_t i = 0; i < list.ChildCount(); ++i) {
            engine::GameObject& tile = list.GetChild(i)->GetGameObject();
            auto* item = tile.GetComponent<RowItem>();
            if (item && item->ItemID == itemId && tile.ActiveInHierarchy())
                return &tile;
        }
        return nullptr;
    }
    // Drags a scroll view's content, as a finger does, until the widget's middle is well inside the
    // view; then waits for the content to come to rest.
    void DragUntilInView(engine::GameObject* view, engine::GameObject* widget) {
        const engine::Vector3 canvas = engine::GameObject::Find("Canvas")->GetTransform().Position();
        const auto toCanvas = [&](engine::GameObject* object) {
            const engine::Vector3 at = object->GetTransform().Position();
            return engine::Vector2{at.x - canvas.x + 640.0f, at.y - canvas.y + 360.0f};
        };
        engine::EventSystem& events = engine::EventSystem::Get();
        constexpr auto space = engine::EventSystem::Space::Canvas;
        for (int drag = 0; drag < 5; ++drag) {
            const engine::Vector2 middle = toCanvas(view);
            const float distance = middle.y - toCanvas(widget).y;
            if (std::abs(distance) < 100.0f)
                return;
            engine::Vector2 finger = middle;
            events.InjectPointerDown(finger, space);
            Frames(1);
            const float step = std::clamp(distance, -200.0f, 200.0f) / 10.0f;
            for (int move = 0; move < 10; ++move) {
                finger.y += step;
                events.InjectPointerMove(finger, space);
                Frames(1);
            }
            Frames(5);  // held still: no fling
            events.InjectPointerUp(finger, space);
            Frames(10);
        }
        ADD_FAILURE() << "the drags brought " << widget->Name() << " into view";
    }

    // The skin tab, a drag down to the skin, its detail card and the purchase: the obtained card.
    void BuySkin(engine::GameObject* shop) {
        ClickAt(shop, "Panel/Toggle_Skin");
        ASSERT_TRUE(FramesUntil([] { return ListTile(kBoughtSkin) != nullptr; })) << "the skin list";
        Frames(10);
        engine::GameObject* tile = ListTile(kBoughtSkin);
        DragUntilInView(At(shop, "Panel/Scroll View"), tile);
        Frames(5);
        Step("shop-skins");
        Click(At(tile, "Skeleton_Image"), "the skin's tile");
        ASSERT_TRUE(FramesUntil([&] { return Shown(shop, "Panel/GoodsUI(Clone)/GoodsBg/Button_Buy"); }))
            << "the skin's detail card";
        Frames(15);
        Dump(At(shop, "Panel/GoodsUI(Clone)"));
        EXPECT_EQ(TextAt(shop, "Panel/GoodsUI(Clone)/GoodsBg/Button_Buy/Text_Price"), "88");
        Step("shop-skin");
        const std::size_t bought = m_Lobby.CountLobby("buyitem");
        ClickAt(shop, "Panel/GoodsUI(Clone)/GoodsBg/Button_Buy");
        ASSERT_TRUE(FramesUntil([&] {
            return Shown(shop, "Panel/ObtainedPropsUI(Clone)/obtained/bt_confirm");
        })) << "the skin's obtained card";
        EXPECT_EQ(m_Lobby.CountLobby("buyitem"), bought + 1);
        Frames(30);  // its growing card and the skin's figure
        EXPECT_TRUE(UserData::GetInstance().IsItemExits(static_cast<std::int32_t>(kBoughtSkin)));
        EXPECT_EQ(WorldItem(World("player"), kBoughtSkin), 1) << "the world sold the skin";
        BarShowsBalance(shop);
        Step("shop-skin-bought");
        ClickAt(shop, "Panel/ObtainedPropsUI(Clone)/obtained/bt_confirm");
        ASSERT_TRUE(FramesUntil([&] { return !At(shop, "Panel/ObtainedPropsUI(Clone)"); }));
        Frames(5);
        EXPECT_EQ(TextAt(ListTile(kBoughtSkin), "count_bg/Text"), "已拥有") << "the tile shows it owned";
    }

    // The purchase popup of a flash-sale tile, n pieces bought; the items-obtained popup closed.
    void BuyFromSale(engine::GameObject* shop, std::int64_t itemId, const std::string& step) {
        engine::GameObject* tile = SaleTile(itemId);
        ASSERT_NE(tile, nullptr) << itemId << " is on sale";
        ClickAt(tile, "propsImg");
        ASSERT_TRUE(FramesUntil([&] { return Shown(shop, "Panel/propsUI(Clone)/propsBg/bt_purchase"); }))
            << "the purchase popup of " << itemId;
        Frames(12);
        Dump(At(shop, "Panel/propsUI(Clone)"));
        Shot(step + "-popup");
        const std::size_t bought = m_Lobby.CountLobby("buyflashsale");
        ClickAt(shop, "Panel/propsUI(Clone)/propsBg/bt_purchase");
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("buyflashsale") > bought; }));
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::obtain); })) << "what the purchase brought";
    }

    // Pieces of a skin the player owns: every piece bought is turned into diamonds at once, and the
    // conversion popup says how many.
    void ExchangePieces(engine::GameObject* shop) {
        UserData& user = UserData::GetInstance();
        const nlohmann::json before = World("player");
        const std::int64_t diamonds = user.Diamond(), pieces = user.GetItemCountByID(kOwnedSkinPiece);
        BuyFromSale(shop, kOwnedSkinPiece, "shop-fragments");
        if (HasFatalFailure())
            return;
        CloseObtained("shop-fragments");
        const std::string convert = "Panel/propsUI(Clone)/ConvertUI(Clone)/convert";
        ASSERT_TRUE(FramesUntil([&] { return Shown(shop, convert + "/bt_confirm"); }))
            << "the conversion popup";
        Frames(15);
        Dump(At(shop, "Panel/propsUI(Clone)"));
        // One piece is worth two diamonds; the world took the price and kept the piece.
        EXPECT_EQ(TextAt(shop, convert + "/lab_description"),
                  "该碎片已集满或已兑换过商品，将自动兑换成钻石: 2 颗钻石");
        const nlohmann::json after = World("player");
        const std::int64_t paid = WorldItem(before, 2) - WorldItem(after, 2);
        EXPECT_EQ(paid, 8) << "the second of two pieces left costs one and a half times five";
        EXPECT_EQ(WorldItem(after, kOwnedSkinPiece) - WorldItem(before, kOwnedSkinPiece), 1);
        EXPECT_EQ(user.Diamond(), diamonds - paid + 2);
        EXPECT_EQ(user.GetItemCountByID(kOwnedSkinPiece), pieces) << "the piece became diamonds";
        // The client books the exchange itself; the world kept the piece.
        m_BookedByClient[2] += 2;
        m_BookedByClient[kOwnedSkinPiece] -= 1;
        BarShowsBalance(shop);
        Step("shop-fragments");
        ClickAt(shop, convert + "/bt_confirm");
        ASSERT_TRUE(FramesUntil([&] { return !At(shop, "Panel/propsUI(Clone)"); })) << "both popups close";
    }

    // An axe for coins: it goes to the bag, the tile's stock falls by one.
    void BuyAxe(engine::GameObject* shop) {
        const std::int64_t axes = UserData::GetInstance().GetItemCountByID(kAxe);
        BuyFromSale(shop, kAxe, "flash-sale");
        if (HasFatalFailure())
            return;
        CloseObtained("flash-sale");
        ASSERT_TRUE(FramesUntil([&] { return !At(shop, "Panel/propsUI(Clone)"); })) << "the popup closes";
        EXPECT_EQ(UserData::GetInstance().GetItemCountByID(kAxe), axes + 1);
        ASSERT_TRUE(FramesUntil([] { return SaleTile(kAxe) != nullptr; }));
        Frames(10);
        EXPECT_EQ(TextAt(SaleTile(kAxe), "count_bg/Text"), "库存: 3");
        BarShowsBalance(shop);
        Step("flash-sale");
    }
};

}  // namespace e2e
