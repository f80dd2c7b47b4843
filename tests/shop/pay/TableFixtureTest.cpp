// Tables unlike the sample set where the top-up list and the first top-up gift depend on them: a
// top-up product listed before the products 1 to 6 (so no product sits at its id less one), and a
// first top-up gift of two entries instead of three. Added before the sample tables, once for this
// program.
#include <optional>
#include <string>

#include "PayFixture.h"
#include "data/TableGrid.h"

namespace {

void AddFixtureRows() {
    static const bool added = [] {
        GameConfigManager& tables = GameConfigManager::GetInstance();
        tables.SetTextLoader([](const std::string& path, GameConfigManager::TextAnswer answer) {
            answer(path == "Json/pay.json" ? std::optional<std::string>(R"([[40, "diamond_4", "4000钻石"]])")
                                           : std::nullopt);
        });
        // pay: Id Type Num Packid Money Platform Storeid Texture Descript
        auto pay = std::make_shared<TableGrid>(1, 9);
        const std::int32_t ints[] = {40, 1, 4000, 0, 40000, 1};
        for (std::int32_t c = 0; c < 6; ++c)
            pay->SetInt(0, c, ints[c]);
        pay->SetText(0, 6, "com.arena.diamond4000");
        pay->SetText(0, 7, "diamond_4");
        pay->SetText(0, 8, "4000钻石");
        tables.AddData("pay", pay, 1);
        // event: the first-top-up row, and its pack of two entries (coins and one skin)
        auto event = std::make_shared<TableGrid>(1, 5);
        const std::int32_t row[] = {5, 0, 0, 1, 299};
        for (std::int32_t c = 0; c < 5; ++c)
            event->SetInt(0, c, row[c]);
        tables.AddData("event", event, 1);
        auto pack = std::make_shared<TableGrid>(1, 2);
        pack->SetInt(0, 0, 299);
        pack->SetText(0, 1, "1,800|629,1");
        tables.AddData("pack", pack, 1);
        return true;
    }();
    (void)added;
}

class TableFixtureTest : public PayFixture {
protected:
    void SetUp() override {
        AddFixtureRows();
        PayFixture::SetUp();
    }
    void AdjustPay(nlohmann::json& world) override { world["pay"]["products"]["40"] = {40000, 4000}; }
};

TEST_F(TableFixtureTest, ATileBuysTheProductOfItsOwnIdWhateverItsPlaceInTheList) {
    const auto products = GameConfigManager::GetInstance().GetPayData();
    ASSERT_EQ(products.size(), 7u);
    ASSERT_EQ(products[0]->Id(), 40) << "the fixture product comes first";
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::purchase, std::any());
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::purchase) != nullptr; }));
    auto* list = At(Open(UIType::purchase), "Image/Diamond/DiamondListView")->GetComponent<DiamondListView>();
    ASSERT_TRUE(PumpUntil([&] { return list->content_->ChildCount() == 3; }));
    engine::Transform* first = list->content_->GetChild(0);
    ASSERT_TRUE(PumpUntil([&] { return first->ChildCount() == 3; }));
    const struct {
        std::size_t column;
        std::int64_t id, money;
    } cases[] = {{1, 1, 600}, {2, 2, 3000}, {0, 40, 40000}};  // by ItemID - 1: 40, 1, and nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        engine::GameObject* tile = &first->GetChild(c.column)->GetGameObject();
        ASSERT_EQ(tile->GetComponent<RowItem>()->ItemID, c.id);
        engine::PointerEventData down, up;
        up.pointerCurrentRaycast.gameObject = tile;
        list->OnClickDown(down);
        const std::size_t before = host->CallCount("onPayModule");
        list->OnClickUp(up);
        ASSERT_TRUE(HostCalled("onPayModule", before));
        EXPECT_EQ(LastOrder(), (std::pair{c.id, c.money}));
    }
}

TEST_F(TableFixtureTest, AFirstTopUpGiftOfTwoEntriesIsPresentedAndCreditedAsFarAsItGoes) {
    shoptest::SetBag({{1, 100}, {2, 0}});
    user().SetHastopup(false);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::recharge, std::any());
    ASSERT_TRUE(PumpUntil([&] { return Open(UIType::recharge) != nullptr; }));
    Frame();
    Open(UIType::recharge)->GetComponent<FirstRechargeMethod>()->CheckIsRecharge(true);
    ASSERT_TRUE(PumpUntil([&] { return Obtained() != nullptr; }));
    EXPECT_EQ(ObtainedName(), "龙宝宝");
    ASSERT_TRUE(ConfirmObtained());
    EXPECT_EQ(Obtained(), nullptr) << "one skin popup for the one entry after the coins";
    CloseItemsObtained();
    EXPECT_EQ(user().Coin(), 900);
    EXPECT_TRUE(user().IsItemExits(629));
    EXPECT_TRUE(user().hastopup());
}

}  // namespace
