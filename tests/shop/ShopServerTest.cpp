// Purchases against the loopback server's store over a real lobby session: the balances end as the
// server keeps them, the goods are booked, the flash sale's stock and refreshes follow the replies,
// and a late time reply after the shop closed starts nothing.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ShopScreenSupport.h"
#include "ShopTestSupport.h"
#include "WorldShop.h"
#include "data/FileUtilsLookups.h"
#include "foundation/GlobalManager.h"
#include "shop/CoinListView.h"
#include "shop/GoodsUI.h"
#include "shop/PropsItem.h"
#include "shop/ShopListView.h"
#include "shop/ShopServices.h"
#include "shop/ShopWidgets.h"
#include "social/SocialScreenFixture.h"
#include "ui/ObtainController.h"

namespace {

// Drives shop purchases, coin exchange and flash-sale refreshes through the screens' own
// components, with a loopback server answering. A test acts on a component, pumps frames until the
// reply's effect shows, and compares the balances. Several then call Reload to check that the
// server booked the same result as the client. Timers live in a global holder, so they are cleared
// around each test.
class ShopServerTest : public SocialScreenFixture {
protected:
    void Adjust(nlohmann::json& world) override { world["store"]["enabled"] = true; }

    void SetUp() override {
        SocialScreenFixture::SetUp();
        shoptest::LoadSampleTables();
        InstallShopServices();
        InstallFileUtilsLookups();
        // The tests check the exact number of timers, so one left over from earlier would make
        // those checks fail.
        GlobalManager::TimerInterval().Clear();
        LoadShopTemplates(loader);
    }
    void TearDown() override {
        GlobalManager::TimerInterval().Clear();
        SocialScreenFixture::TearDown();
    }

    engine::GameObject* Make(const std::string& name) {
        // Throws std::out_of_range for an unknown name, unlike a lookup that yields null.
        const auto& node = loader.Templates.at("Prefabs/UI/Shop/" + name + ".prefab");
        return engine::InstantiateTree(node, name + "(Clone)", &canvas->GetTransform());
    }
    // Logs in again: the player model becomes what the server holds now.
    void Reload() {
        // The login reply refills the player model, so a check made afterwards compares with the
        // server's figures and not with the client's own arithmetic.
        bool done = false;
        RequestManager::UserInfoRequest("pf", "k", "p", [&] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    // Closes the items-obtained popup as a tap on it does (its end action runs).
    void CloseObtained() {
        // The popup opens only once the purchase reply has been handled, so it has to be waited
        // for.
        ASSERT_TRUE(PumpUntil([] { return UIManager::GetInstance().GetUnderUI(UIType::obtain) != nullptr; }));
        UIManager::GetInstance().GetUnderUI(UIType::obtain)->GetComponent<ObtainController>()->Close();
        Frame();
    }
    // The open shop screen, its flash sale arrived.
    ShopListView* OpenShop() {
        engine::GameObject* shopUI = Make("ShopUI");
        Frame();
        auto* list = shop::Find<ShopListView>(shopUI->GetTransform(), "Panel/Scroll View");
        // The sale arrives with a later reply; tests may look up tiles only after all six are
        // there.
        EXPECT_TRUE(PumpUntil([&] { return list->SaleTileCount() == 6; }));
        return list;
    }
    PropsItem* SaleTile(ShopListView* list, std::size_t index) {
        const engine::Transform& panel = list->newGoods->GetTransform();
        // Destroyed tiles can still hang under the panel after the list is rebuilt, with the same
        // Index as their successors, so they are skipped. Index counts from 0.
        for (std::size_t i = 0; i < panel.ChildCount(); ++i)
            if (auto* t = panel.GetChild(i)->GetGameObject().GetComponent<PropsItem>())
                if (!t->GetGameObject().IsDestroyed() && t->Index == static_cast<std::int32_t>(index))
                    return t;
        return nullptr;
    }
};

// The player starts with 100 diamonds. The first skin costs 88 and leaves 12, which is too little
// for the second at 128.
TEST_F(ShopServerTest, BuyingASkinChargesAsTheServerDoesAndBooksIt) {
    ASSERT_EQ(user().Diamond(), 100);
    engine::GameObject* popup = Make("GoodsUI");
    popup->GetComponent<GoodsUI>()->SetGoodsData(624, ItemType::SKIN, false);  // 88 diamonds
    popup->GetComponent<GoodsUI>()->OnBuy(popup);
    ASSERT_TRUE(PumpUntil([] { return user().IsItemExits(624); }));
    EXPECT_EQ(user().Diamond(), 12);
    EXPECT_TRUE(PumpUntil([&] { return canvas->GetTransform().Find("ObtainedPropsUI(Clone)") != nullptr; }));
    Reload();
    EXPECT_EQ(user().Diamond(), 12) << "the server charged the same";
    EXPECT_EQ(user().GetItemCountByID(624), 1);
    // Too few diamonds left for another: the shortage popup, and nothing is sent.
    const std::size_t sent = server->CountLobby("buyitem");
    engine::GameObject* again = Make("GoodsUI");
    again->GetComponent<GoodsUI>()->SetGoodsData(625, ItemType::SKIN, false);  // 128 diamonds
    again->GetComponent<GoodsUI>()->OnBuy(again);
    // Ten frames give a wrongly sent request the chance to reach the server before the count is
    // compared.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("buyitem"), sent);
    EXPECT_NE(canvas->GetTransform().Find("CurrencyShortageUI(Clone)"), nullptr);
}

TEST_F(ShopServerTest, FlashSalePurchaseLowersTheStockAndChargesTheRisingPrice) {
    ShopListView* list = OpenShop();
    EXPECT_EQ(list->lab_refreshNum->GetText(), "10/10");
    EXPECT_EQ(list->lab_refreshPrice->GetText(), "0钻石");
    // The countdown needs the server's time, which comes in a reply separate from the sale, so it
    // may start after the tiles are there.
    EXPECT_TRUE(PumpUntil([] { return GlobalManager::TimerInterval().TimerDic.size() == 1; }))
        << "the countdown";
    PropsItem* tile = SaleTile(list, 1);  // 812, 3 left, 80 coins a unit to start with
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Title, "骰子碎片");
    tile->onClick(nullptr);
    Frame();
    Frame();
    // The popup is a sibling of the scroll view, so it is looked up under the parent.
    engine::Transform* popup = list->GetTransform().Parent()->Find("propsUI(Clone)");
    ASSERT_NE(popup, nullptr);
    auto* ui = popup->GetGameObject().GetComponent<PropsUI>();
    // One press raises the quantity from 1 to 2. Each unit has its own price, so the total is 80 +
    // 120 = 200 and not 2 * 80.
    ui->bt_add->onClick.Invoke();
    EXPECT_EQ(ui->lab_price->GetText(), "200金币");  // 80 + 120
    const std::int64_t coins = user().Coin();
    ui->bt_purchase->onClick.Invoke();
    ASSERT_TRUE(PumpUntil([&] { return user().GetItemCountByID(812) == 2; }));
    EXPECT_EQ(user().Coin(), coins - 200);
    CloseObtained();
    // The tiles are rebuilt after the purchase, so the old pointer must not be used again; the
    // tile is looked up anew.
    ASSERT_TRUE(PumpUntil([&] { return SaleTile(list, 1) != nullptr && list->SaleTileCount() == 6; }));
    EXPECT_EQ(TextAt(&SaleTile(list, 1)->GetGameObject(), "count_bg/Text"), "库存: 1");
    // The tile's label and the model must agree: 3 in stock less 2 bought leaves 1.
    EXPECT_EQ((*user().GoodsList())[1]->num(), 1);
    EXPECT_EQ(list->GetTransform().Parent()->Find("propsUI(Clone)"), nullptr) << "the popup closed";
    Reload();
    EXPECT_EQ(user().Coin(), coins - 200) << "the server charged the same";
    EXPECT_EQ(user().GetItemCountByID(812), 2);
}

TEST_F(ShopServerTest, ServerTimeThatArrivesAfterTheShopClosedStartsNoCountdown) {
    const std::size_t before = server->CountLobby("getservertime");
    engine::GameObject* shopUI = Make("ShopUI");
    Frame();  // asks for the time and the sale
    // Destruction takes effect with the next frame, while the time request is still on its way or
    // its reply unhandled.
    engine::Object::Destroy(shopUI);
    Frame();
    // A later request's reply comes after the shop's, so once it ran the shop's has been handled.
    bool later = false;
    RequestManager::GetServerTimeRequest([&](std::int64_t, std::int64_t) { later = true; });
    ASSERT_TRUE(PumpUntil([&] { return later; }));
    // One request is the shop's and one is the test's. Without this check the test would also pass
    // if the shop had never asked for the time.
    EXPECT_EQ(server->CountLobby("getservertime"), before + 2);
    EXPECT_TRUE(GlobalManager::TimerInterval().TimerDic.empty());
}

TEST_F(ShopServerTest, CoinExchangeTakesTheBalancesOfTheReply) {
    engine::GameObject* view = engine::GameObject::Create("Scroll View");
    view->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto* list = view->AddComponent<CoinListView>();
    // The cases share one session, so their order matters: pack 2 turns 1000 coins and 100
    // diamonds into 6500 and 50, and pack 6 must leave exactly those.
    const struct {
        std::int32_t pack;
        std::int64_t coin, diamond;
        bool obtained;
    } cases[] = {
        {2, 1000 + 5500, 100 - 50, true},
        {6, 1000 + 5500, 100 - 50, false},  // 1000 diamonds: the server refuses, nothing changes
    };
    for (const auto& c : cases) {
        const std::size_t before = server->CountLobby("redeemcoin");
        list->ItemID = c.pack;
        list->BuyCoin(c.pack);
        // BuyCoin only opens a confirmation box; the request goes out after the right button is
        // clicked.
        engine::GameObject* box = UIManager::GetInstance().VerifyCommonUI(UIType::tipstwo);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(
            TextAt(box, "Bg/Text"),
            CoinListView::ConfirmText(GameConfigManager::GetInstance().GetCoinDataByID(c.pack)->Diamond(),
                                      GameConfigManager::GetInstance().GetCoinDataByID(c.pack)->Num()));
        Click(box, "Bg/BtnRight");
        ASSERT_TRUE(server->WaitForRequest("redeemcoin", before + 1, kWait));
        // A success shows the coins obtained; a refusal the error dialog.
        const std::size_t errors = screens.CallCount("ShowTipsOneUI");
        // Either outcome ends the wait, so a wrong one fails the checks below at once instead of
        // running into the time limit.
        ASSERT_TRUE(PumpUntil([&] {
            return UIManager::GetInstance().GetUnderUI(UIType::obtain) != nullptr ||
                   screens.CallCount("ShowTipsOneUI") > errors;
        }));
        EXPECT_EQ(user().Coin(), c.coin) << c.pack;
        EXPECT_EQ(user().Diamond(), c.diamond) << c.pack;
        EXPECT_EQ(UIManager::GetInstance().GetUnderUI(UIType::obtain) != nullptr, c.obtained) << c.pack;
        // The popup must be gone before the next case, which expects none to be open.
        if (c.obtained)
            CloseObtained();
    }
}

// Starts with three refreshes already used and 20 diamonds in the bag, exactly the price of the
// next refresh.
class ShopRefreshTest : public ShopServerTest {
protected:
    void Adjust(nlohmann::json& world) override {
        // The base edit comes first because it switches the store on.
        ShopServerTest::Adjust(world);
        world["store"]["refreshnum"] = 3;
        world["player"]["items"] =
            nlohmann::json::array({nlohmann::json::array({1, 1000}), nlohmann::json::array({2, 20})});
    }
};

// Covers the edge where balance and price are equal: 20 - 20 = 0 must be accepted. The counter
// goes from 7 to 6 of 10 and the next price rises to 40.
TEST_F(ShopRefreshTest, APaidRefreshWithExactlyThePriceIsSentAndCharged) {
    ShopListView* list = OpenShop();
    EXPECT_EQ(list->lab_refreshNum->GetText(), "7/10");
    EXPECT_EQ(list->lab_refreshPrice->GetText(), "20钻石");
    const std::size_t before = server->CountLobby("getflashsale");
    list->onClickRefresh();
    ASSERT_TRUE(PumpUntil([&] { return list->lab_refreshNum->GetText() == "6/10"; }));
    EXPECT_EQ(server->CountLobby("getflashsale"), before + 1);
    EXPECT_EQ(list->lab_refreshNum->GetText(), "6/10");
    EXPECT_EQ(list->lab_refreshPrice->GetText(), "40钻石");
    EXPECT_EQ(user().Diamond(), 0);
    // The label can change before the tiles are rebuilt, so the six tiles are waited for
    // separately.
    ASSERT_TRUE(PumpUntil([&] { return list->SaleTileCount() == 6; }));
    EXPECT_EQ(SaleTile(list, 0)->ItemId, 812) << "the new list";
    Reload();
    EXPECT_EQ(user().Diamond(), 0);
}

}  // namespace
