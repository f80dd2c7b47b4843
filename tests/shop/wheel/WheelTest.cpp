// The treasure wheel against the loopback server, stepped frame by frame: it stops on each of its
// 16 slots in the third lap; a prize no slot holds and multi-prize replies of other lengths still
// stop it after a bounded number of laps and show the prizes; prizes are booked once when their
// popup closes (surplus pieces turned into currency once); the close button always works; the
// free turn, its cool-down and the shortage popup.
#include <algorithm>

#include "engine/ui/Image.h"

#include "../bag/BagFixture.h"
#include "shop/TreasureUI.h"

namespace {

// Turns the treasure wheel with clicks on the real screen and checks where it stops, what it shows
// and what gets booked. A test first starts the server with an edited world, then opens the wheel
// from the main screen, presses a turn button, ticks until the wheel stands and closes the prize
// popup, which is the moment the prizes are booked. The two counters number the replies awaited so
// far, so slot lists and turns have to be requested through the helpers here or the next wait
// looks for the wrong reply.
class WheelTest : public BagFixture {
protected:
    // Returns null when the main screen or the wheel did not open, so callers assert on it. A slot
    // list that fails to arrive only records a failure, and the wheel is still returned.
    TreasureUI* Open() {
        MainUI* main = OpenMain();
        if (main == nullptr)
            return nullptr;
        Click(At(&main->GetGameObject(), "mainui/main_button_treasure"));
        Tick(2);
        TreasureUI* wheel = Screen<TreasureUI>(UIType::treasure);
        if (wheel != nullptr) {
            EXPECT_TRUE(
                WaitReply("getcirclelottery", ++m_Infos, [wheel] { return wheel->m_Items.size() == 16; }));
        }
        return wheel;
    }
    // Looked up anew on each call, because it becomes null once the window has closed, which the
    // closing tests rely on.
    engine::GameObject* Root() { return ui().GetUnderUI(UIType::treasure); }
    // Presses a turn button and waits until the wheel turns.
    bool Turn(TreasureUI& w, const char* button) {
        // The wheel must be standing before the press: the wait ends on a cleared m_Stop, which a
        // turn still running would already show.
        Click(At(Root(), button));
        return WaitReply("circlelottery", ++m_Turns, [&w] { return !w.m_Stop; });
    }
    // Ticks until the wheel stands; the frames it took (-1 past the bound).
    int ToStop(TreasureUI& w, int bound = 2000) {
        // Counting starts at 1, so a positive result means the wheel stands. A wheel that already
        // stood still gets one tick and gives 1.
        for (int frames = 1; frames <= bound; ++frames) {
            Tick();
            if (w.m_Stop)
                return frames;
        }
        return -1;
    }
    // Each element of lists is the prize list of one turn, used up in order. In these tests type
    // "2" feeds the gold button and "3" the diamond button.
    static void Turns(nlohmann::json& world, const char* type, nlohmann::json lists) {
        world["bag"]["wheel"]["turns"][type] = std::move(lists);
    }
    // Plenty of coins and diamonds, no free turn; ownsSkin: the skin 614 that fragment 806 makes.
    static void Rich(nlohmann::json& world, bool ownsSkin = false) {
        // Entries are {id, count}, with id 1 for coins and 2 for diamonds. The assignment replaces
        // the whole bag, so a test starts without the sample world's other items.
        world["player"]["items"] = nlohmann::json::array({{1, 100000}, {2, 10000}});
        if (ownsSkin)
            world["player"]["items"].push_back({614, 1});
        // While a free turn is ready the gold button is hidden, so turns through it need this at
        // zero.
        world["bag"]["wheel"]["freechance"] = 0;
    }
    std::size_t m_Infos = 0, m_Turns = 0;
};

TEST_F(WheelTest, TheFrameStopsOnEachSlotInTheThirdLap) {
    nlohmann::json slots;
    StartServer([&slots](nlohmann::json& w) {
        Rich(w);
        slots = w["bag"]["wheel"]["slots"];
        nlohmann::json lists = nlohmann::json::array();
        // The inner array makes each slot's entry a prize list of its own, so turn n wins exactly
        // what slot n holds.
        for (const auto& slot : slots)
            lists.push_back(nlohmann::json::array({slot}));
        Turns(w, "2", lists);
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextAt(w->Slot(3), "Text"), "x1");
    for (int slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(Turn(*w, "Image_bg/Button_Gold"));
        ASSERT_GT(ToStop(*w), 0);
        EXPECT_EQ(w->FrameSlot(), slot);
        EXPECT_EQ(w->m_Group, slot == 15 ? 4 : 3) << "stopped in the third lap (the last slot ends it)";
        // The balances below are only right after this, since booking waits for the popup to
        // close.
        ASSERT_TRUE(CloseObtain());
        EXPECT_EQ(UserData::GetInstance().Coin(), w->m_addCoin)
            << "the server's balance replaces the local one";
        EXPECT_EQ(UserData::GetInstance().Diamond(), w->m_addDiamond);
    }
}

TEST_F(WheelTest, PrizesThatMatchNoSlotOrAShortReplyStillStopTheWheelAndShowThePrizes) {
    struct Case {
        const char* name;
        nlohmann::json prizes;
        std::vector<int> marked;
        int laps;  // at most, from the start of the turn
    };
    // Coins appear with two counts: {1, 1000} has to mark slot 12, while {1, 7} has to mark
    // nothing. The repeated {2, 5} marks slot 2 once, which leaves four marks for five prizes.
    const std::vector<Case> cases = {
        {"one prize no slot holds", {{1, 7}}, {}, 4},
        {"three prizes", {{2, 5}, {806, 2}, {731, 1}}, {2, 5, 7}, 7},
        {"five prizes, one no slot holds",
         {{2, 5}, {9999, 1}, {731, 1}, {1, 1000}, {815, 3}},
         {2, 7, 12, 13},
         11},
        {"five prizes, one slot twice", {{2, 5}, {2, 5}, {731, 1}, {1, 1000}, {815, 3}}, {2, 7, 12, 13}, 11},
    };
    StartServer([&cases](nlohmann::json& w) {
        Rich(w);
        nlohmann::json lists = nlohmann::json::array();
        for (const Case& c : cases)
            lists.push_back(c.prizes);
        Turns(w, "3", lists);
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The diamond button is used even for the one-prize reply, so only the length and content
        // of the reply differ between the cases.
        ASSERT_TRUE(Turn(*w, "Image_bg/Button_Diamond"));
        const int frames = ToStop(*w);
        ASSERT_GT(frames, 0) << "the wheel stops";
        // Allows six frames per slot: 4 laps give 4 * 16 * 6 = 384 frames and 11 laps give 1056,
        // both below the 2000 at which ToStop gives up.
        EXPECT_LE(frames, c.laps * 16 * 6);
        Tick();
        EXPECT_EQ(w->MarkedSlots(), c.marked);
        engine::GameObject* popup = ui().GetUnderUI(UIType::obtain);
        ASSERT_NE(popup, nullptr) << "the prizes show";
        ASSERT_TRUE(CloseObtain());
        EXPECT_EQ(UserData::GetInstance().Diamond(), w->m_addDiamond);
        // Any open conversion popup is left behind by the next turn's checks.
        while (engine::Transform* convert = Root()->GetTransform().Find("ConvertUI(Clone)")) {
            // The tick lets the confirmed popup leave the tree. If Find still met it, the loop
            // would not end.
            Click(At(&convert->GetGameObject(), "convert/bt_confirm"));
            Tick();
        }
    }
}

TEST_F(WheelTest, EachMarkedPrizeCarriesTheTick) {
    StartServer([](nlohmann::json& w) {
        Rich(w);
        Turns(w, "3", {{{2, 5}, {731, 1}, {1, 1000}}});
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Turn(*w, "Image_bg/Button_Diamond"));
    ASSERT_GT(ToStop(*w), 0);
    Tick();
    ASSERT_EQ(w->MarkedSlots(), (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(std::count(m_Loader.AssetRequests.begin(), m_Loader.AssetRequests.end(),
                         std::string(TreasureUI::kMarkPicture)),
              3)
        << "one tick per marked slot";
    for (int slot : w->MarkedSlots()) {
        engine::Transform* tick = w->Slot(slot)->GetTransform().Find("ItemFrame(Clone)/Mark");
        ASSERT_NE(tick, nullptr);
        // A red tint would leave the red channel at 1, so green and blue are the ones that reveal
        // it.
        const engine::Color tint = tick->GetGameObject().GetComponent<engine::Image>()->Color();
        EXPECT_EQ(tint.g, 1.0f) << "the tick's own colours, untinted";
        EXPECT_EQ(tint.b, 1.0f);
    }
}

TEST_F(WheelTest, PiecesOfAnOwnedItemAreConvertedAndEverythingIsBookedOnce) {
    StartServer([](nlohmann::json& w) {
        Rich(w, true);
        Turns(w, "3", {{{806, 2}, {806, 3}, {731, 1}, {1, 1000}, {815, 3}}});
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    UserData& user = UserData::GetInstance();
    // Taken before the turn, so the later checks compare differences and do not depend on the
    // sample bag.
    const std::int32_t silver = user.GetItemCountByID(731), pumpkin = user.GetItemCountByID(815);
    ASSERT_TRUE(Turn(*w, "Image_bg/Button_Diamond"));
    ASSERT_GT(ToStop(*w), 0);
    Tick();
    EXPECT_EQ(user.GetItemCountByID(731), silver) << "nothing is booked before the popup closes";
    ASSERT_TRUE(CloseObtain());
    // 806 belongs to the owned skin 614: its five pieces become 10 diamonds, in one popup.
    EXPECT_EQ(user.GetItemCountByID(806), 0);
    // 2 + 3 pieces at 2 diamonds each make 10. They come on top of the server's balance, so that
    // balance has to be set first or it would overwrite them.
    EXPECT_EQ(user.Diamond(), w->m_addDiamond + 10);
    EXPECT_EQ(user.Coin(), w->m_addCoin);
    EXPECT_EQ(user.GetItemCountByID(731), silver + 1);
    EXPECT_EQ(user.GetItemCountByID(815), pumpkin + 3);
    std::size_t popups = 0;
    // Find would only tell that a popup exists. Walking the children by name also catches a second
    // one, as two entries of the same piece could raise.
    for (std::size_t i = 0; i < Root()->GetTransform().ChildCount(); ++i)
        popups += Root()->GetTransform().GetChild(i)->GetGameObject().Name() == "ConvertUI(Clone)" ? 1 : 0;
    EXPECT_EQ(popups, 1u);
    // Closing books nothing more.
    const std::int64_t diamonds = user.Diamond();
    // The close button books prizes too when it is pressed during a turn, so after a booked turn
    // it could count them a second time.
    Click(At(Root(), "Image_bg/Button_Close"));
    Tick();
    EXPECT_EQ(ui().GetUnderUI(UIType::treasure), nullptr);
    EXPECT_EQ(user.Diamond(), diamonds);
    EXPECT_EQ(user.GetItemCountByID(731), silver + 1);
}

TEST_F(WheelTest, TheCloseButtonWorksWhileTheWheelTurnsAndBooksThePrizes) {
    StartServer([](nlohmann::json& w) {
        Rich(w);
        Turns(w, "2", {{{730, 1}}});
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    const std::int32_t irons = UserData::GetInstance().GetItemCountByID(730);
    ASSERT_TRUE(Turn(*w, "Image_bg/Button_Gold"));
    // Twenty frames is far short of the stop in the third lap, and the assertion below confirms
    // that the wheel is still moving.
    Tick(20);
    ASSERT_FALSE(w->m_Stop);
    // Copied before the click, because the wheel's window is gone afterwards.
    const std::int64_t coin = w->m_addCoin;
    Click(At(Root(), "Image_bg/Button_Close"));
    Tick();
    EXPECT_EQ(ui().GetUnderUI(UIType::treasure), nullptr);
    EXPECT_EQ(UserData::GetInstance().GetItemCountByID(730), irons + 1);
    EXPECT_EQ(UserData::GetInstance().Coin(), coin);
}

TEST_F(WheelTest, TheFreeTurnItsCooldownAndTheShortagePopup) {
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(TreasureUI::CooldownText(3725), "01:02:05后免费");
    StartServer([](nlohmann::json& w) {
        w["player"]["items"] = nlohmann::json::array({{1, 299}, {2, 99}});
        w["bag"]["wheel"]["freechance"] = 2;
        w["bag"]["wheel"]["coolingtime"] = 0;
    });
    TreasureUI* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextAt(Root(), "Image_bg/Text (1)"), "免费寻宝2/5");
    EXPECT_TRUE(Shown(Root(), "Image_bg/Button_Free"));
    EXPECT_FALSE(Shown(Root(), "Image_bg/Button_Gold"));
    // One free turn remains after this, yet the free button gives way to the gold one because the
    // cool-down has started.
    ASSERT_TRUE(Turn(*w, "Image_bg/Button_Free"));
    EXPECT_EQ(TextAt(Root(), "Image_bg/Text (1)"), "免费寻宝1/5");
    EXPECT_TRUE(Shown(Root(), "Image_bg/Time_Layer"));
    EXPECT_FALSE(Shown(Root(), "Image_bg/Button_Free"));
    EXPECT_TRUE(Shown(Root(), "Image_bg/Button_Gold"));
    // An hour from the reply, counting down once a second.
    const std::int64_t left = w->m_Cooltime;
    // Leaves room for a few seconds passing between the reply and this read.
    EXPECT_GT(left, 3590);
    EXPECT_LE(left, 3600);
    EXPECT_EQ(TextAt(Root(), "Image_bg/Time_Layer/Text_Time"), TreasureUI::CooldownText(left));
    // Thirty frames are one second of stepped time.
    Tick(30);
    EXPECT_EQ(w->m_Cooltime, left - 1);
    EXPECT_EQ(TextAt(Root(), "Image_bg/Time_Layer/Text_Time"), TreasureUI::CooldownText(left - 1));
    ASSERT_GT(ToStop(*w), 0);
    ASSERT_TRUE(CloseObtain());
    // 299 coins: the coin shortage popup, no request.
    const std::size_t turns = server().CountLobby("circlelottery");
    Click(At(Root(), "Image_bg/Button_Gold"));
    Tick(2);
    // The shortage popup hangs beside the wheel's window, under the same parent, unlike the
    // conversion popup, which is a child of the window.
    engine::Transform* layer = Root()->GetTransform().Parent();
    EXPECT_NE(layer->Find("CurrencyShortageUI(Clone)"), nullptr);
    EXPECT_EQ(server().CountLobby("circlelottery"), turns);
}

}  // namespace
