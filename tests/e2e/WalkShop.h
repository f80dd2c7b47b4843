// The shop's steps: a skin bought, fragments exchanged, a flash-sale purchase; a top-up through the
// host and a first-purchase offer; the bag with the new skin equipped and seen on the main screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "WalkFixture.h"
#include "shop/DiamondBar.h"
#include "shop/PropsItem.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"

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
        m_WatchedItems.insert(m_WatchedItems.end(), {kBoughtSkin, kOwnedSkinPiece, kAxe});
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

    void TopUpAndOffer() {}
    void Bag() {}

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
