// The season reward screen: a missing reply and an error reply leave a screen that can be closed
// and a reward that still waits; a full reward shows the ranking pass, then the tier pass, books
// each by its item id and closes through the screen manager.
#include <algorithm>

#include "engine/ui/Image.h"

#include "ActivityFixture.h"
#include "shop/SeasonRewardMethod.h"
#include "ui/UIType.h"

namespace {

// Opens the season reward screen against a loopback server whose world holds a chosen tier, star
// count and ranking reward, then follows the reply into the labels and the player's coins and
// diamonds. The reward flag in UserData ties the steps together: a test raises it before opening
// the screen, and a successful reply clears it. Taps on the reward button then lead from the
// ranking pass to the tier pass, or close the screen when no pass is left. Faults set on the
// server cover the replies that bring no reward.
class SeasonRewardTest : public ActivityFixture {
protected:
    // Runs one frame after the request to show the screen, and returns null when the screen did
    // not open.
    SeasonRewardMethod* Open() {
        UIManager::GetInstance().ShowDanReward();
        Tick();
        engine::GameObject* root = UIManager::GetInstance().GetUnderUI(UIType::danreward);
        return root ? root->GetComponent<SeasonRewardMethod>() : nullptr;
    }
    static engine::GameObject* At(SeasonRewardMethod* screen, const char* path) {
        engine::Transform* t = screen->rewardbg->GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    }
    // Runs a frame before looking, so a close asked for by the preceding click has had time to
    // take effect.
    bool Closed() {
        Tick();
        return UIManager::GetInstance().GetUnderUI(UIType::danreward) == nullptr;
    }
    // Fixes the diamonds at 30 and the ranking at 17, which is where the expected "x30" and "第17名"
    // come from. Each entry of rankingitem is an item id and an amount, so {1, 300} is 300 coins;
    // an empty array means there is no ranking pass.
    static void Season(nlohmann::json& w, std::int64_t rank, std::int64_t stars, nlohmann::json rankingitem) {
        w["season"] = {{"rank", rank},
                       {"rankstar", stars},
                       {"rankdiamond", 30},
                       {"ranking", 17},
                       {"rankingitem", std::move(rankingitem)}};
    }
};

TEST_F(SeasonRewardTest, WithoutASuccessfulReplyTheRewardWaitsAndTheScreenStillCloses) {
    StartServer([](nlohmann::json& w) { Season(w, 4, 2, nlohmann::json::array({{1, 300}})); });
    struct Case {
        const char* name;
        testserver::FaultRule fault;
        // Chooses what the test waits for: an answered error raises a message box, while silence
        // leaves nothing on the screen to wait for.
        bool answered;
    };
    const Case cases[] = {
        {"an error reply", {testserver::Fault::ErrorCode, 1001}, true},
        {"no reply", {testserver::Fault::Silent}, false},
    };
    // Counts requests across both cases, because they share one server; the second case waits for
    // request number 2.
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().SetFault("recvrankbonus", c.fault);
        UserData::GetInstance().SetRankBouns(true);
        const std::int64_t coins = UserData::GetInstance().Coin(),
                           diamonds = UserData::GetInstance().Diamond();
        SeasonRewardMethod* screen = Open();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(WaitReply("recvrankbonus", ++asked,
                              c.answered ? std::function<bool()>([] {
                                  engine::GameObject* box =
                                      UIManager::GetInstance().VerifyCommonUI(UIType::tipsone);
                                  return box && box->ActiveSelf();
                              })
                                         : nullptr));
        // The flag still stands and the amount is still blank, so neither half of the reward was
        // taken or shown.
        EXPECT_TRUE(UserData::GetInstance().RankBouns());
        EXPECT_EQ(TextOf(At(screen, "danreward/lab_num")), "");
        Click(screen->bt_reward.Get());
        EXPECT_TRUE(Closed());
        EXPECT_EQ(UserData::GetInstance().Coin(), coins);
        EXPECT_EQ(UserData::GetInstance().Diamond(), diamonds);
        // Both cases share the server and the UI, so the fault and the message box are removed
        // here. A box left active would satisfy the wait of a later error case at once.
        server().ClearFaults();
        UIManager::GetInstance().HideUI(UIType::tipsone);
    }
}

TEST_F(SeasonRewardTest, AFullRewardShowsBothPassesAndBooksEach) {
    // Tier 20 lies outside the tables; ten stars; two ranking entries, of which the first counts.
    StartServer([](nlohmann::json& w) { Season(w, 20, 10, nlohmann::json::array({{1, 300}, {2, 5}})); });
    // Has to be raised first: the wait below takes the cleared flag as the sign of success, and
    // would hold from the start without it.
    UserData::GetInstance().SetRankBouns(true);
    const std::int64_t coins = UserData::GetInstance().Coin(), diamonds = UserData::GetInstance().Diamond();
    SeasonRewardMethod* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(WaitReply("recvrankbonus", 1, [] { return !UserData::GetInstance().RankBouns(); }));

    // Tier 20 is brought down to 11, and the tier pass further down names it "超神".
    EXPECT_EQ(screen->m_dans, 11);
    EXPECT_EQ(TextOf(screen->lab_danRank->GetGameObject().GetComponent<engine::Text>()
                         ? &screen->lab_danRank->GetGameObject()
                         : nullptr),
              "上赛季获得排行");
    EXPECT_TRUE(At(screen, "danRanking")->ActiveSelf());
    EXPECT_FALSE(At(screen, "danName")->ActiveSelf());
    EXPECT_EQ(TextOf(At(screen, "danRanking/lab_ranking")), "第17名");
    EXPECT_EQ(TextOf(At(screen, "danreward/lab_num")), "x300");
    // The ranking reward is booked when the reply arrives, before any tap. The diamonds stay as
    // they were, which shows both that the second entry {2, 5} is ignored and that the tier's 30
    // are not booked yet.
    EXPECT_EQ(UserData::GetInstance().Coin(), coins + 300);
    EXPECT_EQ(UserData::GetInstance().Diamond(), diamonds);

    // The first tap does not close the screen; it swaps the ranking panel for the tier panel and
    // books the tier's reward.
    Click(screen->bt_reward.Get());
    EXPECT_TRUE(screen->isReceiveReward);
    EXPECT_EQ(TextOf(&screen->lab_danRank->GetGameObject()), "上赛季获得段位");
    EXPECT_FALSE(At(screen, "danRanking")->ActiveSelf());
    EXPECT_TRUE(At(screen, "danName")->ActiveSelf());
    EXPECT_EQ(TextOf(At(screen, "danName/lable_dan")), "超神");
    // Ten stars are drawn as a single star with the number 10 beside it, whereas nine are still
    // drawn one by one, as the next test shows.
    EXPECT_EQ(screen->StarCount(), 1u);
    EXPECT_TRUE(At(screen, "danName/lable_start_num")->ActiveSelf());
    EXPECT_EQ(TextOf(At(screen, "danName/lable_start_num")), "10");
    EXPECT_EQ(TextOf(At(screen, "danreward/lab_num")), "x30");
    EXPECT_EQ(UserData::GetInstance().Diamond(), diamonds + 30);
    // Still 300 more than at the start: the second pass must not book the ranking reward again.
    EXPECT_EQ(UserData::GetInstance().Coin(), coins + 300);

    Click(screen->bt_reward.Get());
    EXPECT_TRUE(Closed());
}

TEST_F(SeasonRewardTest, ATierRewardAloneIsOnePassAndOneTapCloses) {
    StartServer([](nlohmann::json& w) { Season(w, 4, 9, nlohmann::json::array()); });
    const std::int64_t diamonds = UserData::GetInstance().Diamond();
    UserData::GetInstance().SetRankBouns(true);
    SeasonRewardMethod* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(WaitReply("recvrankbonus", 1, [] { return !UserData::GetInstance().RankBouns(); }));
    EXPECT_EQ(TextOf(At(screen, "danName/lable_dan")), "钻石");
    // Nine stars give nine drawn stars, and the number label stays hidden.
    EXPECT_EQ(screen->StarCount(), 9u);
    EXPECT_FALSE(At(screen, "danName/lable_start_num")->ActiveSelf());
    EXPECT_EQ(UserData::GetInstance().Diamond(), diamonds + 30);
    // With no ranking entry the tier pass is the first and last one, so this single tap closes the
    // screen.
    Click(screen->bt_reward.Get());
    EXPECT_TRUE(Closed());
}

TEST_F(SeasonRewardTest, EachStarOfTheTierIsDrawnWithTheStarPicture) {
    StartServer([](nlohmann::json& w) { Season(w, 4, 3, nlohmann::json::array()); });
    UserData::GetInstance().SetRankBouns(true);
    SeasonRewardMethod* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(WaitReply("recvrankbonus", 1, [] { return !UserData::GetInstance().RankBouns(); }));
    engine::GameObject* content = At(screen, "danName/sv_start/Viewport/Content");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(screen->StarCount(), 3u);
    // Counts over everything the loader was asked for, so three stars must make exactly three
    // requests for this picture.
    EXPECT_EQ(std::count(m_Loader.AssetRequests.begin(), m_Loader.AssetRequests.end(),
                         std::string(SeasonRewardMethod::kStarPicture)),
              3);
    // A blue of 1 rules out a tint that takes blue away, such as yellow (1, 1, 0). Every child of
    // the list needs an Image, since the component is used unchecked.
    for (std::size_t i = 0; i < content->GetTransform().ChildCount(); ++i) {
        const engine::Color tint =
            content->GetTransform().GetChild(i)->GetGameObject().GetComponent<engine::Image>()->Color();
        EXPECT_EQ(tint.b, 1.0f) << "the picture's own colours, untinted";
    }
}

}  // namespace
