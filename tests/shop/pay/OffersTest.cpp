// The first-purchase offers against the loopback server: the first-sale offer's total is the price
// of the row that will be bought and the server charges exactly that, owned skins are never part
// of a bundle, a paid pack is presented skin by skin and booked (also when the window closed), the
// collection gift follows the fourth skin, "QB_TENCENT" buys with diamonds; the first-recharge gift
// presents and credits its pack after the first top-up.
#include <array>
#include <string>
#include <vector>

#include "PayFixture.h"

namespace {

// Plays the first-purchase offers from click to credit. A test fills the client's bag, opens the
// window through the ShowUI event, sets the toggles and clicks purchase; the order then goes to
// the loopback server and on to the scripted host. Payment is reported either by the host
// (Callback) or by the server (Push), after which the obtained skins are confirmed popup by popup
// and ownership is checked. Counters on server and host are read before a click, because they run
// on through the whole test.
class OffersTest : public PayFixture {
protected:
    // Returns null when the window does not open in time. The check is an EXPECT because
    // googletest's ASSERT macros work only in functions returning void.
    engine::GameObject* OpenOffer() {
        EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::firstsale, std::any());
        EXPECT_TRUE(PumpUntil([&] { return Open(UIType::firstsale) != nullptr; }));
        Frame();  // its set-up
        return Open(UIType::firstsale);
    }
    // Does nothing to a window that is already closed. Waiting for it to vanish keeps the next
    // OpenOffer from finding the old one.
    void CloseOffer() {
        if (engine::GameObject* offer = Open(UIType::firstsale))
            offer->GetComponent<FirstSaleMethod>()->onCloseEvent();
        ASSERT_TRUE(PumpUntil([&] { return Open(UIType::firstsale) == nullptr; }));
    }
    // Slots count from 1 but their nodes from saleSkin2, so slot 1 is saleSkin2 and slot 3 is
    // saleSkin4. saleSkin1 is the separately sold skin with its own bt_onepay button.
    static engine::Toggle* Toggle(engine::GameObject* offer, int slot) {
        engine::GameObject* t = At(offer, "image_bg/saleSkin" + std::to_string(slot + 1) + "/Toggle");
        return t ? t->GetComponent<engine::Toggle>() : nullptr;
    }
    // Slots 1 to 3 on or off as given.
    static void Select(engine::GameObject* offer, std::array<bool, 3> on) {
        for (int slot = 1; slot <= 3; ++slot)
            Toggle(offer, slot)->SetIsOn(on[static_cast<std::size_t>(slot - 1)]);
    }
    static std::string Total(engine::GameObject* offer) { return TextAt(offer, "image_bg/priceTips/Text"); }
    static bool Owns(std::int64_t id) { return user().IsItemExits(id); }
};

TEST_F(OffersTest, TheTotalShownIsThePriceOfTheRowBoughtAndCharged) {
    // The total is shown in yuan while money counts hundredths: 30.00 is sent as 3000. One skin
    // costs 30.00, two 50.00 and three 60.00, and each combination has its own pay row, so a wrong
    // row can show up even where the price is the same.
    const struct {
        const char* name;
        std::vector<shoptest::Entry> bag;
        std::array<bool, 3> select;
        const char* total;
        std::int64_t payId, money;  // the order the server receives (0: none)
    } cases[] = {
        {"slot 1 alone", {}, {true, false, false}, "折后总价:￥30.00元", 8, 3000},
        {"slot 3 alone buys its own row", {}, {false, false, true}, "折后总价:￥30.00元", 10, 3000},
        {"slots 1 and 2", {}, {true, true, false}, "折后总价:￥50.00元", 11, 5000},
        {"slots 1 and 3", {}, {true, false, true}, "折后总价:￥50.00元", 12, 5000},
        {"slots 2 and 3", {}, {false, true, true}, "折后总价:￥50.00元", 13, 5000},
        {"all three", {}, {true, true, true}, "折后总价:￥60.00元", 14, 6000},
        {"owning 631, all three asked", {{631, 1}}, {true, true, true}, "折后总价:￥50.00元", 13, 5000},
        {"nothing selected", {}, {false, false, false}, "折后总价:￥0.00元", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the case owning 631, slot 1 is already taken, so asking for all three comes down to
        // slots 2 and 3: row 13 at 5000 instead of row 14 at 6000.
        shoptest::SetBag(c.bag);
        engine::GameObject* offer = OpenOffer();
        ASSERT_NE(offer, nullptr);
        Select(offer, c.select);
        EXPECT_EQ(Total(offer), c.total);
        // All cases share one server and host, so the counts are compared with their values just
        // before the click.
        const std::size_t orders = server->CountLobby("order");
        const std::size_t paid = host->CallCount("onPayModule");
        Click(offer, "image_bg/bt_purchase");
        if (c.payId == 0) {
            // There is no event to wait for when nothing should happen, so 20 frames give a
            // wrongly sent order time to arrive.
            for (int i = 0; i < 20; ++i)
                Frame();
            EXPECT_EQ(server->CountLobby("order"), orders);
            // Either trace of the notice is enough: the text in the log or a toast on screen.
            EXPECT_TRUE(log.Contains("请先选择购买商品!") ||
                        UIManager::GetInstance().VerifyCommonUI(UIType::toast));
        } else {
            // The host is called only once the server has accepted the order, so LastOrder() is
            // this case's order by then.
            ASSERT_TRUE(HostCalled("onPayModule", paid)) << "the server accepted the order at its price";
            EXPECT_EQ(LastOrder(), (std::pair{c.payId, c.money}));
        }
        CloseOffer();
    }
}

TEST_F(OffersTest, AnOwnedSkinIsMarkedAndNeverSelected) {
    // 630 is the skin of saleSkin1 and 631 that of slot 1, so both kinds of owned mark are
    // covered.
    shoptest::SetBag({{630, 1}, {631, 1}});
    engine::GameObject* offer = OpenOffer();
    EXPECT_TRUE(ShownAt(offer, "image_bg/saleSkin2/Image")) << "owned mark";
    EXPECT_FALSE(ShownAt(offer, "image_bg/saleSkin2/Toggle"));
    EXPECT_FALSE(Toggle(offer, 1)->IsOn());
    EXPECT_FALSE(ShownAt(offer, "image_bg/saleSkin3/Image"));
    EXPECT_FALSE(At(offer, "image_bg/saleSkin1/bt_onepay")->GetComponent<engine::Button>()->Interactable());
    // No toggle was touched: the window opens with the slots of unowned skins switched on.
    EXPECT_EQ(Total(offer), "折后总价:￥50.00元");  // slots 2 and 3
    // The toggle is hidden, so it is set directly here; the window must turn it off again and
    // leave the total alone.
    Toggle(offer, 1)->SetIsOn(true);                // what a stray click would do
    EXPECT_FALSE(Toggle(offer, 1)->IsOn());
    EXPECT_EQ(Total(offer), "折后总价:￥50.00元");
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 1 of the price would become part of the last escape.
    EXPECT_EQ(TextAt(offer, "image_bg/saleSkin1/lab_saleprice"),
              "\xEF\xBF\xA5"
              "1.00");
    EXPECT_EQ(TextAt(offer, "image_bg/saleSkin1/bt_onepay/Text"), "1.00元购买");
    EXPECT_EQ(TextAt(offer, "image_bg/saleSkin3/lab_salename"), "安妮");
}

TEST_F(OffersTest, APaidPackIsPresentedSkinBySkinThenBooked) {
    shoptest::SetBag({{1, 100}, {2, 10}});
    engine::GameObject* offer = OpenOffer();
    // Slot 2 has to be switched off explicitly, since unowned slots start out selected.
    Select(offer, {true, false, true});  // 631 and 633: pay row 12
    const std::size_t paid = host->CallCount("onPayModule");
    Click(offer, "image_bg/bt_purchase");
    ASSERT_TRUE(HostCalled("onPayModule", paid));
    // The host reports success before the server has pushed any result, and this report alone has
    // to start the presentation.
    Callback("PAY1", "PayBuySuccess");
    ASSERT_TRUE(PumpUntil([&] { return Obtained() != nullptr; }));
    EXPECT_EQ(ObtainedName(), "玉兔");
    EXPECT_FALSE(Owns(631)) << "booked only after the last confirm";
    ASSERT_TRUE(ConfirmObtained());
    ASSERT_TRUE(PumpUntil([&] { return Obtained() != nullptr; }));
    EXPECT_EQ(ObtainedName(), "年兽");
    ASSERT_TRUE(ConfirmObtained());
    EXPECT_TRUE(Owns(631));
    EXPECT_TRUE(Owns(633));
    // One event for the payment, not one for each of the pack's two skins.
    EXPECT_EQ(PayEvents(), 1);
    // The view is rebuilt: the bought slots are marked and cannot be selected again.
    EXPECT_TRUE(ShownAt(offer, "image_bg/saleSkin2/Image"));
    EXPECT_TRUE(ShownAt(offer, "image_bg/saleSkin4/Image"));
    EXPECT_FALSE(ShownAt(offer, "image_bg/saleSkin2/Toggle"));
    // 632 is still unowned, but slot 2 was switched off before the purchase and the rebuilt view
    // does not switch it on again, so the total is zero.
    EXPECT_EQ(Total(offer), "折后总价:￥0.00元");
    // The payment was already credited on the host's report, so the server's result must neither
    // open a popup nor raise Credited() above 1.
    Push();  // the server's report of the same payment
    EXPECT_EQ(Obtained(), nullptr);
    EXPECT_EQ(pay().Credited(), 1u);

    // Paid after the window closed: the skin is still booked.
    Select(offer, {false, true, false});
    const std::size_t again = host->CallCount("onPayModule");
    Click(offer, "image_bg/bt_purchase");
    ASSERT_TRUE(HostCalled("onPayModule", again));
    EXPECT_EQ(LastOrder(), (std::pair<std::int64_t, std::int64_t>{9, 3000}));
    // Closed between order and result. Ownership is then checked straight after Push(), without
    // any confirm.
    CloseOffer();
    Push();
    EXPECT_TRUE(Owns(632));
}

TEST_F(OffersTest, TheFourthSkinBringsTheCollectionGift) {
    // Three of the four skins 630 to 633 are owned, so buying 633 completes the set.
    shoptest::SetBag({{630, 1}, {631, 1}, {632, 1}});
    engine::GameObject* offer = OpenOffer();
    EXPECT_EQ(Total(offer), "折后总价:￥30.00元");  // only slot 3 is left
    const std::size_t paid = host->CallCount("onPayModule");
    Click(offer, "image_bg/bt_purchase");
    ASSERT_TRUE(HostCalled("onPayModule", paid));
    EXPECT_EQ(LastOrder(), (std::pair<std::int64_t, std::int64_t>{10, 3000}));
    Push();
    // The gift is requested only after the bought skin is confirmed. The server's answer then
    // opens a second popup, for 634.
    ASSERT_TRUE(ConfirmObtained());
    ASSERT_TRUE(PumpUntil([&] { return server->CountLobby("recvcollectioneventgift") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return Obtained() != nullptr; }));
    EXPECT_EQ(ObtainedName(), "熊猫");
    ASSERT_TRUE(ConfirmObtained());
    EXPECT_TRUE(Owns(634));
    // With all four skins owned there is nothing left to buy.
    EXPECT_FALSE(At(offer, "image_bg/bt_purchase")->GetComponent<engine::Button>()->Interactable());
    // Leaves time for a repeated gift request to reach the server before the count is checked.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("recvcollectioneventgift"), 1u) << "asked once";
}

// Runs the same window under a channel that sells for diamonds, where a purchase sends buypackitem
// and no order. FirstChannel() is called from SetUp, not from a constructor, so this override
// takes effect.
class TencentOffersTest : public OffersTest {
protected:
    std::string FirstChannel() const override { return "QB_TENCENT"; }
    void AdjustPay(nlohmann::json& world) override {
        // Entries are pairs of item id and amount, and id 2 is the diamonds. The amount must match
        // the 500 the test puts in the client's bag, since the server keeps its own balance.
        for (auto& entry : world["player"]["items"])
            if (entry[0] == 2)
                entry[1] = 500;  // the server's diamonds, as the client will hold them
    }
};

TEST_F(TencentOffersTest, PacksAreBoughtWithDiamondsAtTheirShownPrice) {
    shoptest::SetBag({{2, 500}});
    engine::GameObject* offer = OpenOffer();
    // All three slots start selected. The opening text has a space after the colon, while the text
    // after a toggle change has none, so the two literals differ.
    EXPECT_EQ(Total(offer), "折后总价: 600钻石");
    EXPECT_EQ(TextAt(offer, "image_bg/saleSkin1/bt_onepay/Text"), "10钻石");
    Select(offer, {false, true, true});
    EXPECT_EQ(Total(offer), "折后总价:500钻石");
    Click(offer, "image_bg/bt_purchase");
    ASSERT_TRUE(PumpUntil([&] { return server->CountLobby("buypackitem") == 1; }));
    auto sent =
        std::dynamic_pointer_cast<const SprotoType::buypackitem::request>(server->LastRequest("buypackitem"));
    EXPECT_EQ(sent->packid(), 56);
    // One confirm for each skin of the pack, 632 and then 633. ConfirmObtained() itself waits for
    // the next popup.
    ASSERT_TRUE(ConfirmObtained());
    ASSERT_TRUE(ConfirmObtained());
    EXPECT_TRUE(Owns(632));
    EXPECT_TRUE(Owns(633));
    EXPECT_EQ(server->CountLobby("order"), 0u);
    // 300 diamonds for the last one, 299 held: the shortage popup, nothing sent.
    user().SetDiamond(299);
    Toggle(offer, 1)->SetIsOn(true);
    EXPECT_EQ(Total(offer), "折后总价:300钻石");
    Click(offer, "image_bg/bt_purchase");
    ASSERT_TRUE(PumpUntil(
        [&] { return canvas->GetTransform().Find("normal/CurrencyShortageUI(Clone)") != nullptr; }));
    // Still the one request from the first purchase: the client stops the second before sending.
    EXPECT_EQ(server->CountLobby("buypackitem"), 1u);
}

TEST_F(OffersTest, TheFirstTopUpPresentsAndCreditsTheRechargeGift) {
    shoptest::SetBag({{1, 100}, {2, 0}});
    // The gift belongs to the first top-up, so the account must not count as having topped up yet.
    user().SetHastopup(false);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::recharge, std::any());
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::recharge) != nullptr; }));
    Frame();
    engine::GameObject* recharge = Open(UIType::recharge);
    engine::PointerEventData data;
    At(recharge, "image_bg/bt_recharge")->GetComponent<UIEventTrigger>()->OnPointerClick(data);
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::purchase) != nullptr; })) << "the top-up window opens";
    const std::size_t paid = host->CallCount("onPayModule");
    // Buys through the controller directly instead of tapping a row in the window.
    ASSERT_TRUE(pay().Buy(PayController::Buyer::DiamondList, 1));
    ASSERT_TRUE(HostCalled("onPayModule", paid));
    Push();
    EXPECT_TRUE(PumpUntil([&] { return Open(UIType::purchase) == nullptr; })) << "the top-up window closes";
    EXPECT_EQ(ObtainedName(), "龙宝宝");
    ASSERT_TRUE(ConfirmObtained());
    ASSERT_TRUE(PumpUntil([&] { return Obtained() != nullptr; }));
    ASSERT_TRUE(ConfirmObtained());
    // The pack is presented in two skin popups and then an items popup. After both confirms
    // nothing is booked and the coins still stand at 100.
    EXPECT_FALSE(Owns(629)) << "credited only when the last popup closes";
    EXPECT_EQ(user().Coin(), 100);
    // Closing runs the popup's end action, which books the whole pack: coins go from 100 to 5100
    // and 629 and 723 become owned.
    CloseItemsObtained();
    EXPECT_EQ(user().Coin(), 5100);
    EXPECT_TRUE(Owns(629));
    EXPECT_TRUE(Owns(723));
    EXPECT_TRUE(user().hastopup());
    EXPECT_EQ(user().Diamond(), 60) << "QB_360 shows the pack's diamonds at once";
}

}  // namespace
