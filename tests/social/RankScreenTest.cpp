// The rank screen and its rows against the loopback server's social world (64 players and the
// player), and the rank row view driven through its setters.
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Capture.h"
#include "engine/ui/Selectable.h"

#include "SocialScreenFixture.h"
#include "foundation/GlobalData.h"
#include "net/protocol/SprotoType.h"
#include "social/RankManager.h"
#include "social/RankRow.h"
#include "social/RankUIMethod.h"
#include "social/UserInfoUIMethod.h"
#include "ui/UIEventTrigger.h"

namespace {

// Drives the screen end to end: a tab or a pull sends a request, the loopback server answers,
// RankManager stores the rows and the screen shows them. Answers arrive over later frames, so the
// tests take request counts before an action and then wait for the visible result.
class RankScreenTest : public SocialScreenFixture {
protected:
    // The count is read before the screen opens, so a request from a previous opening is not taken
    // for this one. The wait ends once 20 rows are active. Failures use EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value, so the returned pointer may
    // be null.
    RankUIMethod* OpenRank() {
        const std::size_t before = server->CountLobby("getrankranking");
        UIManager::GetInstance().ShowRankUI();
        EXPECT_TRUE(AnsweredAfter("getrankranking", before, [&] { return ShownRows().size() == 20; }));
        engine::GameObject* screen = Open(UIType::rank);
        return screen ? screen->GetComponent<RankUIMethod>() : nullptr;
    }
    engine::GameObject* Screen() { return Open(UIType::rank); }
    // Invokes the handler directly and runs no frame, which lets a test switch tabs several times
    // before an answer is handled.
    void Tab(const char* name) {
        engine::GameObject* tab = At(Screen(), name);
        tab->GetComponent<UIEventTrigger>()->onClick.Invoke(tab);
    }
    // Inactive children are left out, so a row object kept in the content but hidden does not
    // count as shown.
    std::vector<engine::GameObject*> ShownRows() {
        std::vector<engine::GameObject*> out;
        engine::Transform& content = At(Screen(), "rankLayer/sv_list/Viewport/Content")->GetTransform();
        for (std::size_t i = 0; i < content.ChildCount(); ++i)
            if (content.GetChild(i)->GetGameObject().ActiveSelf())
                out.push_back(&content.GetChild(i)->GetGameObject());
        return out;
    }
    // The next page is asked for on pointer release with the bar at 0. The value is set without
    // notifying, so the release is what triggers the request.
    void Pull(RankUIMethod* rank) {
        At(Screen(), "rankLayer/sv_list/Scrollbar")
            ->GetComponent<engine::Scrollbar>()
            ->SetValueWithoutNotify(0.0f);
        engine::PointerEventData data;
        rank->onClickUp(data);
    }
    template <class T>
    std::shared_ptr<const T> Sent(std::string_view message) {
        return std::dynamic_pointer_cast<const T>(server->LastRequest(message));
    }
    // The list of the type holds n rows and they are the ones shown.
    std::function<bool()> Showing(RankType type, std::size_t n) {
        // The type and count are captured by value because the closure runs after this call has
        // returned. The three conditions go together: two tabs can both show 20 rows, so the row
        // count alone would not tell a finished switch from the rows of the tab before.
        return [this, type, n] {
            return RankManager::GetRankDataByType(type)->size() == n && ShownRows().size() == n &&
                   Open(UIType::rank)->GetComponent<RankUIMethod>()->m_RankType == type;
        };
    }
    static std::size_t Stars(const engine::GameObject* row) {
        return At(row, "danName/sv_start/Viewport/Content")->GetTransform().ChildCount();
    }
};

TEST_F(RankScreenTest, EachTabAsksOnceAndSwitchingBackShowsTheCachedRows) {
    OpenRank();
    auto first = Sent<SprotoType::getrankranking::request>("getrankranking");
    // Requests use zero-based places with both ends included: 0 to 19 is 20 rows, and place 0 is
    // shown as 1.
    EXPECT_EQ(first->first(), 0);
    EXPECT_EQ(first->last(), 19);
    ASSERT_EQ(ShownRows().size(), 20u);
    EXPECT_EQ(TextAt(ShownRows()[0], "rankNum/lable_num"), "1");
    EXPECT_EQ(TextAt(Screen(), "rankLayer/titleUI/lable_dan"), "段位");
    EXPECT_FALSE(ShownAt(Screen(), "rankLayer/titleUI/lable_weekfans"));
    const std::size_t fans = server->CountLobby("getfollowerrank");
    Tab("bt_fans");
    ASSERT_TRUE(AnsweredAfter("getfollowerrank", fans, Showing(RankType::Fans, 20)));
    EXPECT_EQ(ShownRows().size(), 20u);
    EXPECT_EQ(TextAt(Screen(), "rankLayer/titleUI/lable_dan"), "总粉丝数");
    EXPECT_TRUE(ShownAt(Screen(), "rankLayer/titleUI/lable_weekfans"));
    const std::size_t dans = server->CountLobby("getrankranking");
    Tab("bt_dan");
    // Ten frames give a wrongly repeated request time to reach the server before the count is
    // compared.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("getrankranking"), dans);
    EXPECT_EQ(ShownRows().size(), 20u);
    const std::size_t scores = server->CountLobby("getscorerank");
    Tab("bt_scores");
    ASSERT_TRUE(AnsweredAfter("getscorerank", scores, Showing(RankType::Scores, 20)));
    EXPECT_EQ(TextAt(Screen(), "rankLayer/titleUI/lable_dan"), "分数");
    EXPECT_EQ(TextAt(ShownRows()[0], "danName/lable_dan"), "12000");
}

TEST_F(RankScreenTest, SwitchingTabsBeforeTheAnswerAsksForTheFirstPageOnce) {
    UIManager::GetInstance().ShowRankUI();
    Frame();  // the screen starts and asks for the tier list
    Tab("bt_fans");
    Tab("bt_dan");
    Tab("bt_fans");
    Tab("bt_dan");
    ASSERT_TRUE(PumpUntil([&] { return ShownRows().size() == 20; }));
    // Extra frames after the rows appear, so that a late second answer would show up as duplicate
    // rows or a higher count.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("getrankranking"), 1u);
    EXPECT_EQ(server->CountLobby("getfollowerrank"), 1u);
    EXPECT_EQ(ShownRows().size(), 20u);
}

TEST_F(RankScreenTest, PagesUpTo100RowsThenTheLogLine) {
    RankUIMethod* rank = OpenRank();
    ASSERT_TRUE(rank);
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    // Three pulls of 20 places each: 20 rows grow to 40 and 60, and the last page adds 5 to reach
    // 65.
    for (std::size_t shown : {40u, 60u, 65u}) {
        const std::size_t before = server->CountLobby("getrankranking");
        Pull(rank);
        ASSERT_TRUE(AnsweredAfter("getrankranking", before, [&] { return ShownRows().size() == shown; }));
        auto q = Sent<SprotoType::getrankranking::request>("getrankranking");
        asked.emplace_back(q->first(), q->last());
    }
    // 65 ranked players: the page (60, 79) is short and ends the paging.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{20, 39}, {40, 59}, {60, 79}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(ShownRows().size(), 65u);
    EXPECT_EQ(TextAt(ShownRows()[64], "rankNum/lable_num"), "65");
    engine::LogCapture log;
    const std::size_t before = server->CountLobby("getrankranking");
    Pull(rank);
    Frame();
    EXPECT_EQ(server->CountLobby("getrankranking"), before);
    // 79 is the last place asked for by the page before; with 65 rows held, the list is known to
    // be complete and no request goes out.
    EXPECT_TRUE(log.Contains("最后一位序数大于当前列表总数：79,count:65"));
}

TEST_F(RankScreenTest, TierRowsStarsTheOutOfRangeTierAndTheOwnRow) {
    OpenRank();
    const auto rows = ShownRows();
    auto named = [&](const std::string& name) -> engine::GameObject* {
        for (engine::GameObject* row : rows)
            if (TextAt(row, "lable_user") == name)
                return row;
        return nullptr;
    };
    // The far star, tier 11 with 12 stars: nine stars and the number.
    engine::GameObject* star = named("远方的星");
    ASSERT_TRUE(star);
    EXPECT_EQ(Stars(star), 9u);
    EXPECT_TRUE(ShownAt(star, "danName/lable_start_num"));
    EXPECT_EQ(TextAt(star, "danName/lable_start_num"), "12");
    EXPECT_TRUE(ShownAt(rows[0], "rankNum/Image"));  // a medal for the first three
    EXPECT_FALSE(ShownAt(rows[4], "rankNum/Image"));
    // The owl's tier 12 (the server ranks it first): no tier name, no badge.
    engine::GameObject* owl = named("owl");
    ASSERT_TRUE(owl);
    EXPECT_EQ(TextAt(owl, "danName/lable_dan"), "");
    EXPECT_FALSE(ShownAt(owl, "danName/img_dan"));
    // The own row: outside the first page's rows but placed by the server.
    engine::GameObject* own = At(Screen(), "userRank");
    // The own row is a separate object under the screen, not a child of the scrolled content, so
    // ShownRows does not include it.
    EXPECT_EQ(TextAt(own, "lable_user"), "tester");
    EXPECT_EQ(TextAt(own, "danName/lable_dan"), GlobalData::DanTextArray[0]);
    EXPECT_EQ(TextAt(own, "rankNum/lable_num"), "65");
    // Its detail button opens the own profile, never uid 0.
    Click(own, "bt_more");
    UserInfoUIMethod* profile = nullptr;
    // The profile screen can exist before its data is in, so the wait is for a nonzero uid and not
    // just for the screen.
    ASSERT_TRUE(PumpUntil([&] {
        engine::GameObject* screen = Open(UIType::userinfo);
        profile = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
        return profile && profile->ShownUid() != 0;
    }));
    EXPECT_EQ(profile->ShownUid(), user().Uid());
    EXPECT_TRUE(profile->isUser);
    EXPECT_EQ(Sent<SprotoType::getavatar::request>("getavatar")->uid(), user().Uid());
}

TEST_F(RankScreenTest, FollowerRowsWeeklyChangeAndARowOpensThatProfile) {
    OpenRank();
    const std::size_t before = server->CountLobby("getfollowerrank");
    Tab("bt_fans");
    ASSERT_TRUE(AnsweredAfter("getfollowerrank", before, Showing(RankType::Fans, 20)));
    const auto rows = ShownRows();
    // The colour and style checks in the loop run only if a matching text turns up; collecting the
    // texts lets the check after the loop prove that a gain, a loss and a zero all occurred.
    std::set<std::string> seen;
    for (engine::GameObject* row : rows) {
        auto* week = At(row, "lab_weekfans")->GetComponent<engine::Text>();
        const std::string text = week->GetText();
        seen.insert(text);
        if (text == "3") {
            EXPECT_EQ(week->Color(), (engine::Color{0.0f, 189.0f / 255, 111.0f / 255, 1}));
        }
        if (text == "-2") {
            EXPECT_EQ(week->Color(), (engine::Color{254.0f / 255, 68.0f / 255, 100.0f / 255, 1}));
        }
        if (text == "-2" || text == "3") {
            EXPECT_EQ(week->FontStyle(), engine::FontStyle::Bold);
        }
        if (text == "0") {
            EXPECT_EQ(week->FontStyle(), engine::FontStyle::Normal);
        }
    }
    EXPECT_TRUE(seen.contains("3") && seen.contains("-2") && seen.contains("0"));
    Click(rows[1], "bt_more");
    UserInfoUIMethod* profile = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        engine::GameObject* screen = Open(UIType::userinfo);
        profile = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
        return profile && profile->ShownUid() != 0;
    }));
    EXPECT_EQ(profile->entryUI, "rankui");
}

TEST_F(RankScreenTest, ClosingDropsTheListsAndReopeningAsksAgain) {
    OpenRank();
    engine::GameObject* close = At(Screen(), "bt_close");
    close->GetComponent<UIEventTrigger>()->onClick.Invoke(close);
    Frame();
    EXPECT_FALSE(Screen());
    // Closing also drops the cached rows, which is why the reopened screen sends one new request
    // and does not reuse them the way a tab switch does.
    EXPECT_TRUE(RankManager::GetRankDataByType(RankType::Dans)->empty());
    const std::size_t before = server->CountLobby("getrankranking");
    OpenRank();
    EXPECT_EQ(server->CountLobby("getrankranking"), before + 1);
}

// The 20 rows of a tab are awaited before its picture is saved, so the picture cannot show the
// list of the tab before.
TEST_F(RankScreenTest, PicturesOfEachRankTab) {
    OpenRank();
    SavePicture("rank_dans");
    std::size_t before = server->CountLobby("getfollowerrank");
    Tab("bt_fans");
    ASSERT_TRUE(AnsweredAfter("getfollowerrank", before, Showing(RankType::Fans, 20)));
    SavePicture("rank_fans");
    before = server->CountLobby("getscorerank");
    Tab("bt_scores");
    ASSERT_TRUE(AnsweredAfter("getscorerank", before, Showing(RankType::Scores, 20)));
    SavePicture("rank_scores");
}

// --- the rank row view, driven through its setters ---

class RankRowTest : public ScreenTest {
protected:
    // Builds a small tree with the child paths these tests reach, without a server or the full
    // screen. The star content starts empty, so its child count is the number of stars. RankRow is
    // added last, when its children exist.
    RankRow* MakeRow() {
        engine::TemplateNode node;
        std::string error;
        auto parsed = engine::ParseTemplateText(R"({"name": "Row", "layer": "UI", "components": [],
            "children": [
              {"name": "rankNum", "layer": "UI", "children": [
                {"name": "lable_num", "layer": "UI", "components": [{"type": "Text"}]},
                {"name": "Image", "layer": "UI", "components": [{"type": "Image"}]}]},
              {"name": "danName", "layer": "UI", "children": [
                {"name": "lable_dan", "layer": "UI", "components": [{"type": "Text"}]},
                {"name": "lable_star_num", "layer": "UI", "components": [{"type": "Text"}]},
                {"name": "sv_start", "layer": "UI", "children": [{"name": "Viewport", "layer": "UI", "children": [
                  {"name": "Content", "layer": "UI"}]}]}]},
              {"name": "lab_weekfans", "layer": "UI", "components": [{"type": "Text"}]}]})",
                                                &error);
        EXPECT_TRUE(parsed) << error;
        engine::GameObject* row = engine::InstantiateTree(*parsed, "Row", &m_Canvas->GetTransform());
        return row->AddComponent<RankRow>();
    }
    static std::string Text(RankRow* row, std::string_view path) {
        return row->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
};

TEST_F(RankRowTest, PlacesMedalsAndWeeklyChange) {
    RankRow* row = MakeRow();
    // Places 1 to 100 are shown as numbers; 101 and 0 lie just outside that range and read 榜外.
    for (auto [num, shown] : std::vector<std::pair<std::int64_t, std::string>>{
             {100, "100"}, {101, "榜外"}, {0, "榜外"}, {1, "1"}}) {
        row->setRankNum(num);
        EXPECT_EQ(Text(row, "rankNum/lable_num"), shown) << num;
    }
    auto* medal = row->GetTransform().Find("rankNum/Image")->GetGameObject().GetComponent<engine::Image>();
    row->setRankImg(2);
    EXPECT_EQ(medal->Color().a, 1.0f);
    // A place without a medal makes the image transparent and leaves its object active. 4 is the
    // first place past the medals and 0 lies below the first.
    for (std::int64_t place : {4, 0}) {
        row->setRankImg(place);
        EXPECT_EQ(medal->Color().a, 0.0f) << place;
        EXPECT_TRUE(medal->GetGameObject().ActiveSelf());
    }
    auto* week = row->GetTransform().Find("lab_weekfans")->GetGameObject().GetComponent<engine::Text>();
    row->setWeekFans(5, true);
    EXPECT_EQ(week->GetText(), "+5");
    EXPECT_EQ(week->FontStyle(), engine::FontStyle::Bold);
    EXPECT_EQ(week->Color(), (engine::Color{0.0f, 189.0f / 255, 111.0f / 255, 1}));
    row->setWeekFans(-2, true);
    EXPECT_EQ(week->GetText(), "-2");
    row->setWeekFans(5, false);
    EXPECT_FALSE(week->GetGameObject().ActiveSelf());
}

TEST_F(RankRowTest, StarRowsAcrossRepeatedCallsKeepOnlyTheLastOnes) {
    RankRow* row = MakeRow();
    engine::Transform* content = row->GetTransform().Find("danName/sv_start/Viewport/Content");
    // The name is set before the stars because the star count depends on the tier: 12 stars give
    // nine images under 王者 and one under 超神.
    row->setDanName("王者", true);
    row->setDanStar(12, true);  // nine stars under a tier that is not the top one
    // Star images load asynchronously, so at this point the nine are requested but not yet
    // children of the content.
    ASSERT_EQ(m_Loader.PendingCount(), 9u);
    row->setDanName("超神", true);
    row->setDanStar(12, true);  // while the first nine still load: one star and the number
    // Finishes the nine outdated loads together with the new one. If the row did not discard the
    // outdated ones, the content would hold ten stars.
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(content->ChildCount(), 1u);
    EXPECT_EQ(Text(row, "danName/lable_star_num"), "12");
    // Nine new stars replace the single one and the number label goes away, so neither is left
    // over from the call before.
    row->setDanStar(9, false);
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(content->ChildCount(), 9u);
    EXPECT_FALSE(row->GetTransform().Find("danName/lable_star_num")->GetGameObject().ActiveSelf());
}

}  // namespace
