// The wishing well against the loopback server, stepped frame by frame: each axe's throw, its
// landing 47 frames later, the deity and the reward panel at the next frame number divisible by
// 90, the prompt and what is booked (coins, diamonds, pieces turned into currency, an id of no
// kind into the bag); a reply that comes after the landing; failed wishes that give the axe back.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/anim/SkeletonData.h"
#include "engine/assets/Template.h"
#include "engine/ui/RectTransform.h"

#include "../bag/BagFixture.h"
#include "shop/GoodsUI.h"
#include "shop/WishingMethod.h"

namespace {

// Throws axes into the wishing well and follows each wish until the reward is confirmed. A click
// spends the axe on screen and sends the request, after which the flight and the reply run
// independently. The deity rises only when the axe has landed and the reply is there, the reward
// panel follows, and confirming it brings the wish buttons back through a popup. Each test counts
// its own requests in a local variable, which must grow by one for each wish sent, because the
// waits take that number. Time moves at 30 frames a second.
class WishingTest : public BagFixture {
protected:
    WishingMethod* Open() {
        MainUI* main = OpenMain();
        if (main == nullptr)
            return nullptr;
        Click(At(&main->GetGameObject(), "mainui/main_button_lottery"));
        Tick(2);
        return Screen<WishingMethod>(UIType::wishing);
    }
    engine::GameObject* Root() { return ui().GetUnderUI(UIType::wishing); }
    // Container 1 is copper and 2 is silver; any other number falls through to gold. Count below
    // maps them the same way.
    static engine::GameObject* Button(WishingMethod& w, std::int32_t container) {
        return container == 1 ? w.bt_copper.Get() : container == 2 ? w.bt_silvery.Get() : w.bt_gold.Get();
    }
    // A missing label yields a text that equals no number, so the comparison fails with a message
    // instead of dereferencing null.
    static std::string Count(WishingMethod& w, std::int32_t container) {
        engine::Text* t = container == 1   ? w.copperNum.Get()
                          : container == 2 ? w.silveryNum.Get()
                                           : w.goldNum.Get();
        return t ? t->GetText() : "<none>";
    }
    // Ticks until the axe has landed; the frames it flew (0 when it never flew).
    int FlyToTheWell(WishingMethod& w) {
        int frames = 0;
        // The flight takes 47 frames, so a result of 200 means the axe never landed; the bound
        // keeps the test from hanging on it.
        while (w.isBulletShow && frames < 200) {
            Tick();
            ++frames;
        }
        return frames;
    }
    bool DeityUp(WishingMethod& w) { return w.spirit && w.spirit->ActiveSelf(); }
    // Ticks to the reward panel (bounded by one period of 90 frames and a little).
    bool ToRewardPanel(WishingMethod& w) {
        // The divisibility check is skipped here, since the frame on which the panel appeared has
        // already passed.
        if (w.gift && w.gift->ActiveSelf())
            return true;  // shown already while the reply was awaited
        for (int i = 0; i < 95; ++i) {
            Tick();
            if (w.gift && w.gift->ActiveSelf()) {
                EXPECT_EQ(engine::Time::FrameCount() % 90, 0) << "the panel shows on a frame divisible by 90";
                return true;
            }
        }
        return false;
    }
    // Replaces the container's prizes, given as {id, count}. With a single entry each wish from
    // that container has a known result, even when it is made repeatedly.
    static void Lottery(nlohmann::json& w, const char* container, nlohmann::json prizes) {
        w["bag"]["lottery"][container] = std::move(prizes);
    }
};

TEST_F(WishingTest, EachAxeFliesLandsAndShowsItsRewardWithAPrompt) {
    StartServer([](nlohmann::json& w) {
        Lottery(w, "1", {{1, 200}});
        Lottery(w, "2", {{30001, 3}});  // an id of no kind
        Lottery(w, "3", {{807, 10}});   // pieces of the owned skin 615
    });
    WishingMethod* w = Open();
    ASSERT_NE(w, nullptr);
    // Labels before and after the click, then the change in balance, then the reward's id with the
    // count the bag should hold once it is booked.
    struct Case {
        std::int32_t container;
        const char* before;
        const char* after;
        std::int64_t coins, diamonds;  // added
        std::int64_t piece, pieces;    // in the bag afterwards
        bool converted;
    };
    // The third row wins 10 pieces of 807 whose skin is already owned: at 2 diamonds a piece they
    // add 20 diamonds and leave 0 pieces in the bag. The unknown id 30001 is simply kept, 3 of it.
    const Case cases[] = {
        {1, "3", "2", 200, 0, 1, 200, false},
        {2, "2", "1", 0, 0, 30001, 3, false},
        {3, "1", "0", 0, 20, 807, 0, true},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        UserData& user = UserData::GetInstance();
        const std::int64_t coins = user.Coin(), diamonds = user.Diamond();
        EXPECT_EQ(Count(*w, c.container), c.before);
        Click(Button(*w, c.container));
        EXPECT_EQ(Count(*w, c.container), c.after) << "one axe spent at once";
        EXPECT_FALSE(w->wishingui->ActiveSelf());
        ASSERT_TRUE(w->isBulletShow);
        // Mid-flight the axe has risen and moved right, by the motion formula.
        Tick(10);
        // After 10 frames t is 1/3 of a second, so x is -395 + 150 = -245 and y is -60 + 266.67 -
        // 66.67 = 140.
        const engine::Vector3 mid = w->m_Bullet->GetTransform().LocalPosition();
        const float t = 10.0f / 30.0f;
        EXPECT_NEAR(mid.x, -395.0f + 450.0f * t, 0.01f);
        EXPECT_NEAR(mid.y, -60.0f + 800.0f * t - 600.0f * t * t, 0.05f);
        // The 10 frames already ticked count as part of the flight.
        EXPECT_EQ(10 + FlyToTheWell(*w), 47);
        EXPECT_FALSE(w->m_Bullet->ActiveSelf());
        EXPECT_NE(Root()->GetTransform().Find("waves(Clone)"), nullptr);
        ASSERT_TRUE(WaitReply("lottery", ++sent, [w] { return w->isCallback; }));
        // Shows that each button asks for its own container. It is read after the wait above, so
        // there is a last request to cast.
        EXPECT_EQ(
            std::dynamic_pointer_cast<const SprotoType::lottery::request>(server().LastRequest("lottery"))
                ->container(),
            c.container);
        Tick();
        EXPECT_TRUE(DeityUp(*w));
        EXPECT_TRUE(w->tips->ActiveSelf());
        ASSERT_TRUE(ToRewardPanel(*w));
        EXPECT_TRUE(w->bt_confirm->ActiveSelf());
        // The panel shows what was drawn, not what was kept: the converted row reads 10 pieces
        // although the bag holds none of them.
        EXPECT_EQ(TextAt(w->gift.Get(), "Text"), std::to_string(c.piece == 1  ? 200
                                                                : c.converted ? 10
                                                                              : c.pieces));
        // The reward is booked by the time the panel shows, before the confirm button is pressed;
        // the wheel, by contrast, waits for its popup to close.
        EXPECT_EQ(user.Coin(), coins + c.coins);
        EXPECT_EQ(user.Diamond(), diamonds + c.diamonds);
        // Coins are item 1 of the bag, so for that row the count is the whole balance and not just
        // the 200 won.
        EXPECT_EQ(user.GetItemCountByID(c.piece), c.piece == 1 ? user.Coin() : c.pieces);
        // Goes with the popup that follows the confirm button: the conversion popup when set, the
        // items-obtained one otherwise.
        EXPECT_EQ(w->isCollectEnough, c.converted);
        Click(w->bt_confirm.Get());
        Tick(2);
        EXPECT_FALSE(DeityUp(*w));
        if (c.converted) {
            engine::Transform* popup = Root()->GetTransform().Find("ConvertUI(Clone)");
            ASSERT_NE(popup, nullptr) << "the conversion popup, not the items-obtained one";
            // The text has to name the 20 diamonds gained, not the 10 pieces given up.
            EXPECT_NE(TextAt(&popup->GetGameObject(), "convert/lab_description").find("20"),
                      std::string::npos);
            EXPECT_EQ(ui().GetUnderUI(UIType::obtain), nullptr);
            Click(At(&popup->GetGameObject(), "convert/bt_confirm"));
        } else {
            ASSERT_TRUE(CloseObtain()) << "the items-obtained popup shows the reward";
        }
        Tick();
        EXPECT_TRUE(w->wishingui->ActiveSelf()) << "the wish buttons are back";
    }
    // No golden axe left: the toast, no request.
    Click(Button(*w, 3));
    Tick();
    engine::GameObject* toast = ui().VerifyCommonUI(UIType::toast);
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->ActiveSelf());
    EXPECT_EQ(server().CountLobby("lottery"), sent);
}

TEST_F(WishingTest, AReplyAfterTheLandingStillRaisesTheDeity) {
    StartServer([](nlohmann::json& w) { Lottery(w, "1", {{1, 200}}); });
    WishingMethod* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        float waitAfterLanding;  // seconds before the reply is let through
        const char* countWhileWaiting;
    };
    // Both rows expect "2" for different reasons. In the first, 3 axes less the one thrown leave
    // 2. The second starts with 2, drops to 1 at the throw and is back at 2 when the wish is given
    // up; the late reply then spends that axe, leaving 1.
    const Case cases[] = {
        {"a slow reply", 2.0f, "2"},
        {"a reply after the wish was given up", WishingMethod::kReplyWaitSeconds + 1.0f, "2"},
    };
    std::size_t sent = 0;
    std::int64_t axes = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply stays at the server until ReleaseHeld, so the fault has to be in place before
        // the click.
        server().SetFault("lottery", {testserver::Fault::Hold});
        Click(w->bt_copper.Get());
        // Makes sure the request has reached the server, otherwise there might be nothing to
        // release later.
        ASSERT_TRUE(server().WaitForRequest("lottery", ++sent, kWait));
        FlyToTheWell(*w);
        EXPECT_FALSE(DeityUp(*w)) << "only the waves without a reply";
        EXPECT_NE(Root()->GetTransform().Find("waves(Clone)"), nullptr);
        Tick(static_cast<int>(c.waitAfterLanding * 30.0f));
        EXPECT_EQ(Count(*w, 1), c.countWhileWaiting);
        EXPECT_FALSE(DeityUp(*w));
        const std::int64_t coins = UserData::GetInstance().Coin();
        EXPECT_EQ(server().ReleaseHeld("lottery"), 1u);
        ASSERT_TRUE(PumpUntil([w] { return w->isCallback; }));
        Tick();
        --axes;
        EXPECT_EQ(Count(*w, 1), std::to_string(axes)) << "the axe is spent once in the end";
        EXPECT_TRUE(DeityUp(*w));
        // In the second case giving up had already brought the buttons back, so the late reply has
        // to hide them again.
        EXPECT_FALSE(w->wishingui->ActiveSelf());
        EXPECT_EQ(UserData::GetInstance().Coin(), coins + 200);
        ASSERT_TRUE(ToRewardPanel(*w));
        Click(w->bt_confirm.Get());
        Tick();
        ASSERT_TRUE(CloseObtain());
        EXPECT_TRUE(w->wishingui->ActiveSelf());
        server().ClearFaults();
    }
}

TEST_F(WishingTest, AFailedWishGivesTheAxeBackAndTheButtonsReturn) {
    StartServer();
    WishingMethod* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        testserver::FaultRule fault;
        float seconds;  // ticked after the landing
    };
    // The silent server needs the full reply wait plus half a second, since nothing but the
    // time-out ends that wish; the other two fail at once.
    const Case cases[] = {
        {"an error reply", {testserver::Fault::ErrorCode, 1201}, 0.5f},
        {"no reply at all", {testserver::Fault::Silent}, WishingMethod::kReplyWaitSeconds + 0.5f},
        {"the session closes", {testserver::Fault::Close}, 0.5f},  // last: the session is gone
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().SetFault("lottery", c.fault);
        const std::int64_t coins = UserData::GetInstance().Coin();
        Click(w->bt_silvery.Get());
        EXPECT_EQ(Count(*w, 2), "1");
        ASSERT_TRUE(server().WaitForRequest("lottery", ++sent, kWait));
        FlyToTheWell(*w);
        ASSERT_TRUE(PumpUntil([w] { return w->wishingui->ActiveSelf(); })) << "the buttons return";
        // Ticking on after the buttons are back shows that this state lasts and that the axe is
        // not handed back twice.
        Tick(static_cast<int>(c.seconds * 30.0f));
        EXPECT_TRUE(w->wishingui->ActiveSelf());
        EXPECT_FALSE(w->Waiting());
        EXPECT_EQ(Count(*w, 2), "2") << "the axe is given back";
        EXPECT_EQ(UserData::GetInstance().GetItemCountByID(731), 2);
        EXPECT_EQ(UserData::GetInstance().Coin(), coins);
        EXPECT_FALSE(DeityUp(*w));
        server().ClearFaults();
        // Keeps a message box raised by one failure from staying open into the next round.
        UIManager::GetInstance().HideUI(UIType::tipsone);
    }
}

TEST_F(WishingTest, ClosingTurnsTheMainScreensDotOffOnlyWithoutAxes) {
    StartServer();
    struct Case {
        std::vector<shoptest::Entry> items;
        bool dot;
    };
    // One copper axe in the bag is enough for the dot; coins alone are not.
    const Case cases[] = {{{{1, 10}, {730, 1}}, true}, {{{1, 10}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        WishingMethod* w = Open();
        ASSERT_NE(w, nullptr);
        shoptest::SetBag(c.items);
        MainUI* main = MainUI::Live();
        // The dot is first set to the opposite of what is expected, so a close that leaves it
        // untouched fails in both cases.
        main->ShowAxeRedPoint(!c.dot);
        w->onCloseEvent();
        Tick();
        EXPECT_EQ(ui().GetUnderUI(UIType::wishing), nullptr);
        EXPECT_EQ(Shown(&main->GetGameObject(), "mainui/main_button_lottery/Image"), c.dot);
    }
}

// The character in the player's skin carries the weapon look "bomb" in its "bomb" slot: a UI figure
// is rebuilt with it, and every later rebuild keeps it.
TEST_F(WishingTest, TheCharacterHoldsTheBombLook) {
    StartServer();
    std::string error;
    // A bare figure is enough to make the screen create its graphic; the real skeleton is put into
    // it further down.
    auto figure = engine::ParseTemplateText(
        R"({"name": "figure", "rect": {}, "components": [{"type": "SkeletonGraphic"}]})", &error);
    ASSERT_TRUE(figure) << error;
    // Has to be registered before the screen opens, under the path of the player's current skin,
    // because that is the figure the screen loads.
    m_Loader.Templates[GoodsUI::SkinFigurePath(std::to_string(UserData::GetInstance().SkinId()))] = *figure;
    WishingMethod* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([w] { return w->m_Skeleton.Get() != nullptr; })) << "the character arrived";
    auto* graphic = dynamic_cast<engine::SkeletonGraphic*>(w->m_Skeleton.Get());
    ASSERT_NE(graphic, nullptr);

    // Reads the character shipped with the client. Should the file be unreadable, the text stays
    // empty and the IsValid check below stops the test.
    std::ifstream in(std::string(CLIENT_ASSETS_DIR) + "/Skeletons/character.json");
    std::stringstream text;
    text << in.rdbuf();
    graphic->SetSkeletonData(engine::ParseSkeletonData(text.str(), &error));
    ASSERT_TRUE(graphic->IsValid()) << error;
    graphic->SetInitialSkinName("xiaolan");
    const auto bombLoads = [this] {
        return std::count(m_Loader.AssetRequests.begin(), m_Loader.AssetRequests.end(),
                          std::string("Materials/game/default/weapon/bomb.mat"));
    };
    // Forgets the requests made while the screen built its figure, so the count of 1 belongs to
    // the rebuild alone.
    m_Loader.AssetRequests.clear();
    graphic->Initialize(true);
    EXPECT_EQ(bombLoads(), 1) << "the weapon look is asked for on the rebuild";
    EXPECT_EQ(graphic->GetSkeleton()->FindSlot("bomb")->attachmentOverride, std::optional<std::string>(""));
}

TEST_F(WishingTest, TheRewardsCountStandsClearOfItsPicture) {
    StartServer();
    WishingMethod* w = Open();
    ASSERT_NE(w, nullptr);
    // The span of a widget's rectangle on the screen's vertical axis.
    const auto span = [](engine::GameObject* o) {
        const auto corners = engine::GetRectTransform(*o)->GetScreenCorners();
        // Taking the extremes over all the corners makes the result independent of their order.
        float low = corners[0].y, high = corners[0].y;
        for (const auto& c : corners) {
            low = std::min(low, c.y);
            high = std::max(high, c.y);
        }
        return std::pair{low, high};
    };
    // Coins and diamonds show their picture larger than other items.
    for (std::int32_t id : {1, 2, 806}) {
        SCOPED_TRACE(id);
        // No wish is made here, so the reward's id is set by hand before the panel is opened
        // directly.
        w->proId = id;
        w->onShowGifts(id, 20);
        Tick(40);  // the panel's growing tween
        const auto picture = span(At(w->gift.Get(), "Image"));
        const auto count = span(At(w->gift.Get(), "Text"));
        // The count may stand below or above the picture, and touching edges pass: a count of
        // 10..30 beside a picture of 30..80 is fine, while 10..31 overlaps.
        EXPECT_TRUE(count.second <= picture.first || picture.second <= count.first)
            << "count " << count.first << ".." << count.second << ", picture " << picture.first << ".."
            << picture.second;
        const auto panel = span(w->gift.Get());
        EXPECT_GE(std::min(count.first, picture.first), panel.first) << "within the panel";
        EXPECT_LE(std::max(count.second, picture.second), panel.second) << "within the panel";
    }
}

}  // namespace
