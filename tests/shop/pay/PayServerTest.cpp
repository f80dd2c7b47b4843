// The diamond list's purchases from the tap to the credit: each channel's road to the host, each
// order credited exactly once whether the host's callback, the server's pay result or both report
// it, a late report of an earlier order never crediting a newer one, the top-up window buying the
// tapped tile's own product, and the QB_360 order string keeping its fields whatever the name.
#include <string>
#include <vector>

#include "engine/ui/UIEventData.h"

#include "PayFixture.h"

namespace {

class PayServerTest : public PayFixture {
protected:
    // Buys the pay product for the diamond list and waits until the host was handed its order.
    void Order(std::int32_t payId) {
        const std::size_t before = host->CallCount("onPayModule");
        ASSERT_TRUE(pay().Buy(PayController::Buyer::DiamondList, payId));
        ASSERT_TRUE(HostCalled("onPayModule", before));
    }
    // The fields of the QB_360 order string handed to the host last, by name.
    std::vector<std::pair<std::string, std::string>> OrderFields() const {
        const platform::HostCall* call = host->LastCall("onPayModule");
        std::vector<std::pair<std::string, std::string>> fields;
        if (call == nullptr || call->Args.size() != 1)
            return fields;
        const std::string text = std::get<std::string>(call->Args[0].Get());
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string field = text.substr(start, end - start);
            const std::size_t comma = field.find(',');
            fields.emplace_back(field.substr(0, comma),
                                comma == std::string::npos ? "" : field.substr(comma + 1));
            start = end + 1;
        }
        return fields;
    }
};

TEST_F(PayServerTest, EachOrderIsCreditedOnceWhateverReportsIt) {
    enum Step { HostReport, PayResult, StrangerReport };
    const struct {
        const char* name;
        std::vector<Step> steps;
        int credits;
    } cases[] = {
        {"the host's callback only", {HostReport}, 1},
        {"the pay result only", {PayResult}, 1},
        {"the pay result, then the callback", {PayResult, HostReport}, 1},
        {"the callback, then the pay result", {HostReport, PayResult}, 1},
        {"the callback twice", {HostReport, HostReport}, 1},
        {"a callback naming another order", {StrangerReport}, 0},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pay().Reset();
        user().SetDiamond(100);
        const int events = PayEvents();
        Order(1);  // 60 diamonds for 600 fen
        const std::string orderId = "PAY" + std::to_string(++serial);
        EXPECT_EQ(LastOrder(), (std::pair<std::int64_t, std::int64_t>{1, 600}));
        for (Step step : c.steps) {
            if (step == PayResult)
                Push();
            else
                Callback(step == HostReport ? orderId : "PAY999");
        }
        EXPECT_EQ(pay().Credited(), static_cast<std::size_t>(c.credits));
        EXPECT_EQ(user().Diamond(), 100 + 60 * c.credits);
        EXPECT_EQ(PayEvents() - events, c.credits);
    }
}

TEST_F(PayServerTest, ALateReportOfAnEarlierOrderNeverCreditsTheNewerOne) {
    user().SetDiamond(0);
    Order(1);  // PAY1: 60 diamonds
    Push();
    ASSERT_EQ(user().Diamond(), 60);
    Order(2);          // PAY2: 300 diamonds, not paid yet
    Callback("PAY1");  // the host reports the first payment late
    EXPECT_EQ(user().Diamond(), 60) << "the late report credited the newer order";
    EXPECT_EQ(pay().Credited(), 1u);
    Push();  // now the second is paid
    EXPECT_EQ(user().Diamond(), 360);
    Callback("PAY2");
    Push();  // a stray pay result: nothing waits any more
    EXPECT_EQ(user().Diamond(), 360);
    EXPECT_EQ(pay().Credited(), 2u);
    EXPECT_TRUE(log.Contains("no order waiting"));
}

TEST_F(PayServerTest, EachChannelTakesItsRoadToTheHost) {
    const std::string uid = std::to_string(user().Uid());
    const struct {
        const char* channel;
        const char* method;                   // the host method handed the purchase, none for nothing
        std::vector<platform::HostArg> args;  // "" stands for the order string
        bool ordered;
    } cases[] = {
        {"QB_XIAOMI", "miPay", {"PayReceiver", uid, "68", "", "PaySuccess"}, true},
        {"QB_OPPO", "oppoPay", {"PayReceiver", uid, "6800", "680", "", "PaySuccess"}, true},
        {"QB_TENCENT", "onPayModule", {"680"}, false},
        {"desktop", nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        Channel(c.channel);
        const std::size_t orders = server->CountLobby("order");
        const std::size_t calls = host->Calls.size();
        const bool started = pay().Buy(PayController::Buyer::DiamondList, 3);  // 6800 fen, 680 diamonds
        EXPECT_EQ(started, c.method != nullptr);
        if (c.ordered) {
            ASSERT_TRUE(HostCalled(c.method, 0));
        }
        for (int i = 0; i < 20; ++i)
            Frame();
        EXPECT_EQ(server->CountLobby("order"), orders + (c.ordered ? 1 : 0));
        if (c.method == nullptr) {
            for (std::size_t i = calls; i < host->Calls.size(); ++i)
                EXPECT_EQ(host->Calls[i].Method, "getChannel");
            EXPECT_TRUE(log.Contains("Unregister this channel,Please register it"));
            continue;
        }
        const platform::HostCall* call = host->LastCall(c.method);
        ASSERT_NE(call, nullptr);
        ASSERT_EQ(call->Args.size(), c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (c.args[i] == platform::HostArg("")) {
                EXPECT_EQ(std::get<std::string>(call->Args[i].Get()).rfind("PAY", 0), 0u) << i;
            } else {
                EXPECT_EQ(call->Args[i], c.args[i]) << i;
            }
        }
    }
}

TEST_F(PayServerTest, APlayersNameCannotAddOrShiftFieldsOfTheOrderString) {
    user().SetName(std::string("阿黄;UserId,1;Money,1,"));
    Order(2);
    const auto fields = OrderFields();
    ASSERT_EQ(fields.size(), 13u);
    const std::vector<std::string> names{"Object", "CallBack",  "OrderId",   "TokenId",     "OrderToken",
                                         "Money",  "MoneyName", "ProductId", "ProductName", "ProductNum",
                                         "UserId", "UserName",  "Balance"};
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].first, names[i]) << i;
    EXPECT_EQ(fields[5].second, "3000");
    EXPECT_EQ(fields[10].second, std::to_string(user().Uid()));
    EXPECT_EQ(fields[11].second, "阿黄UserId1Money1");
    EXPECT_EQ(fields[0].second, PayController::kReceiverName);
    EXPECT_EQ(fields[1].second, "PaySuccess");
}

TEST_F(PayServerTest, TheTopUpWindowBuysTheTappedTilesOwnProduct) {
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::purchase, std::any());
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::purchase) != nullptr; }));
    engine::GameObject* window = Open(UIType::purchase);
    EXPECT_TRUE(ShownAt(window, "Image/Diamond"));
    EXPECT_FALSE(ShownAt(window, "Image/Coin"));
    auto* list = At(window, "Image/Diamond/DiamondListView")->GetComponent<DiamondListView>();
    ASSERT_TRUE(PumpUntil([&] { return list->content_->ChildCount() == 2; })) << "six products, two rows";
    engine::Transform* second = list->content_->GetChild(1);
    ASSERT_TRUE(PumpUntil([&] { return second->ChildCount() == 3; }));
    engine::GameObject* tile = &second->GetChild(1)->GetGameObject();  // product 5: 32800 fen
    EXPECT_EQ(tile->GetComponent<RowItem>()->ItemID, 5);
    EXPECT_EQ(TextAt(tile, "count_bg/Text"),
              "\xEF\xBF\xA5"
              "328.00");
    auto release = [&](engine::GameObject* over, float dy) {
        engine::PointerEventData down, up;
        down.position = {100.0f, 100.0f};
        up.position = {300.0f, 100.0f + dy};
        up.pointerCurrentRaycast.gameObject = over;
        list->OnClickDown(down);
        list->OnClickUp(up);
    };
    const std::size_t before = host->CallCount("onPayModule");
    release(&tile->GetTransform().Find("Skeleton_Image")->GetGameObject(), 6.5f);  // a scroll, no tap
    release(&second->GetGameObject(), 0.0f);                                       // the gap between tiles
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("order"), 0u);
    release(&tile->GetTransform().Find("Skeleton_Image")->GetGameObject(), -6.0f);
    ASSERT_TRUE(HostCalled("onPayModule", before));
    EXPECT_EQ(LastOrder(), (std::pair<std::int64_t, std::int64_t>{5, 32800}));
    // The product is looked up by its id in the list, never by the tile's place.
    EXPECT_EQ(DiamondListView::ProductOf(5)->Money(), 32800);
    EXPECT_EQ(DiamondListView::ProductOf(7), nullptr) << "an offer row is no top-up product";
    EXPECT_EQ(DiamondListView::ProductOf(21), nullptr) << "nor a row of another platform";

    // The coin tab, and closing: the window and the balance bar go, the order stays payable.
    At(window, "Image/Toggle_coin")->GetComponent<engine::Toggle>()->SetIsOn(true);
    Frame();
    EXPECT_FALSE(ShownAt(window, "Image/Diamond"));
    EXPECT_TRUE(ShownAt(window, "Image/Coin"));
    window->GetComponent<PurchaseUI>()->OnClose(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::purchase) == nullptr; }));
    user().SetDiamond(0);
    Callback("PAY1");
    EXPECT_EQ(user().Diamond(), 3280) << "paid after the window closed, still credited";
}

}  // namespace
