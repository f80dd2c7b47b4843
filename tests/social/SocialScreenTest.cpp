// The social screen and its rows, made from their templates and driven against the loopback
// server's social world: the tabs, the paging of fans and rivals, the find panel, the closing.
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Capture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

#include "SocialScreenFixture.h"
#include "data/StorageData.h"
#include "foundation/GlobalData.h"
#include "foundation/WordCheck.h"
#include "net/protocol/SprotoType.h"
#include "social/SocialRow.h"
#include "social/SocialUI.h"
#include "social/UserInfoUIMethod.h"
#include "ui/UIEventTrigger.h"

namespace {

// Adds shortcuts into the open social screen. They look objects up by path on every call and keep
// no pointers, so they still hold after a tab change has rebuilt the rows.
class SocialScreenTest : public SocialScreenFixture {
protected:
    // The base call comes first because it starts the server, builds the UI and logs in. The
    // values set after it live in singletons that outlast a test: fans, rivals or a mutual switch
    // left by an earlier test would change what the screen shows and asks for.
    void SetUp() override {
        SocialScreenFixture::SetUp();
        WordCheck::GetInstance().SetWordFile(std::string("badword"));
        StorageData::GetInstance().SetShowMuFollow(0);
        user().SetUserFans(nullptr);
        user().SetUserRival(nullptr);
    }

    // Opens the screen and waits until the follows tab is filled.
    SocialListView* OpenSocial() {
        // The count is taken before the screen opens. AnsweredAfter waits for a higher number, so
        // a count taken later could already include the request and the wait would run out.
        const std::size_t follows = server->CountLobby("getfollow");
        UIManager::GetInstance().ShowSocialUI();
        EXPECT_TRUE(AnsweredAfter("getfollow", follows));
        engine::GameObject* screen = Open(UIType::social);
        return screen ? screen->GetComponentInChildren<SocialListView>() : nullptr;
    }
    engine::GameObject* Panel() { return At(Open(UIType::social), "Panel"); }
    // The screen must be open and the name must exist under Panel, as nothing here checks for
    // null.
    engine::Toggle* Tab(const char* name) { return At(Panel(), name)->GetComponent<engine::Toggle>(); }
    // Counts what the list shows, not what the user data holds: after a name search it can be 3
    // while 6 follows are held.
    std::size_t Rows() { return At(Panel(), "ListView/Viewport/Content")->GetTransform().ChildCount(); }
    // Here i is the position in the whole list. SocialRow::Index() counts within one page, so
    // Row(20) can have index 0.
    SocialRow* Row(std::size_t i) {
        return At(Panel(), "ListView/Viewport/Content")
            ->GetTransform()
            .GetChild(i)
            ->GetGameObject()
            .GetComponent<SocialRow>();
    }
    // Calls the release handler directly, without a real drag. Whether a request follows depends
    // on the scrollbar's value and on how many entries are already held.
    void PullAtEnd(SocialListView* view) {
        engine::PointerEventData data;
        view->OnClickUp(data);
    }
    // Gives null when the last request under that name is not a T. Wait for the request with
    // AnsweredAfter before reading its fields.
    template <class T>
    std::shared_ptr<const T> Sent(std::string_view message) {
        return std::dynamic_pointer_cast<const T>(server->LastRequest(message));
    }
    std::string FindResultName() {
        engine::GameObject* content =
            At(Panel(), "FindFriendsUI/searchUI/searchResult/Scroll View/Viewport/Content");
        if (!content || content->GetTransform().ChildCount() == 0)
            return "<none>";
        return TextAt(&content->GetTransform().GetChild(0)->GetGameObject(), "lab_user");
    }
    // Null when the last search left no row. TextAt, At and ShownAt accept that, so a missing row
    // shows up as a failed check.
    engine::GameObject* FindRow() {
        engine::GameObject* content =
            At(Panel(), "FindFriendsUI/searchUI/searchResult/Scroll View/Viewport/Content");
        return content && content->GetTransform().ChildCount() > 0
                   ? &content->GetTransform().GetChild(0)->GetGameObject()
                   : nullptr;
    }
};

TEST_F(SocialScreenTest, OpeningShowsTheCountersAndTheFollows) {
    OpenSocial();
    // These are totals, not row counts: 45 fans and 30 rivals are shown although neither tab has
    // asked for a page yet.
    EXPECT_EQ(TextAt(Panel(), "Toggle_Follow/Label_Num"), "6");
    EXPECT_EQ(TextAt(Panel(), "Toggle_Fans/Label_Num"), "45");
    EXPECT_EQ(TextAt(Panel(), "Toggle_Rival/Label_Num"), "30");
    EXPECT_EQ(TextAt(Panel(), "Image/lab_title/Text (2)"), "关注/粉丝");
    ASSERT_EQ(Rows(), 6u);
    Frame();
    EXPECT_EQ(TextAt(&Row(0)->GetGameObject(), "Text_Name"), "rabbit");
    EXPECT_EQ(TextAt(&Row(0)->GetGameObject(), "Text_Status"), "在线");
    // Read together with the heading above: 12 followed, 40 fans.
    EXPECT_EQ(TextAt(&Row(0)->GetGameObject(), "Text_Fans"), "12/40");
    // Neighbouring rows differ in background opacity, 0.8 for the first and 0.6 for the second.
    EXPECT_EQ(Row(0)->GetComponent<engine::Image>()->Color().a, 0.8f);
    EXPECT_EQ(Row(1)->GetComponent<engine::Image>()->Color().a, 0.6f);
}

// Pages by first..last with both ends included: (0, 19), (20, 39), (40, 59); 45 fans arrive once
// each, in order, and a pull with every fan held asks nothing.
TEST_F(SocialScreenTest, FansPageWithoutDuplicateOrGap) {
    SocialListView* view = OpenSocial();
    ASSERT_TRUE(view);
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    // The server is asked for its latest request only, so this has to run once after each answer,
    // or a page would be missing from the list or be in it twice.
    auto lastPage = [&] {
        auto q = Sent<SprotoType::getfollower::request>("getfollower");
        asked.emplace_back(q->first(), q->last());
    };
    std::size_t before = server->CountLobby("getfollower");
    Tab("Toggle_Fans")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollower", before));
    lastPage();
    EXPECT_EQ(Rows(), 20u);
    // The last page asks for 40 to 59 but just 5 fans are left: 20 + 20 + 5 = 45.
    for (std::size_t held : {40u, 45u}) {
        before = server->CountLobby("getfollower");
        PullAtEnd(view);
        ASSERT_TRUE(AnsweredAfter("getfollower", before));
        lastPage();
        EXPECT_EQ(user().UserFans()->size(), held);
    }
    // A request that should not happen cannot be waited for, so ten frames give it time to show up
    // before the counts are compared.
    before = server->CountLobby("getfollower");
    PullAtEnd(view);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(server->CountLobby("getfollower"), before);
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{0, 19}, {20, 39}, {40, 59}};
    EXPECT_EQ(asked, expected);
    // Ids run from 30001 to 30045 without a break, so one repeated or skipped fan shifts all those
    // after it and fails here.
    const auto& fans = *user().UserFans();
    for (std::size_t i = 0; i < fans.size(); ++i)
        EXPECT_EQ(fans[i]->id(), 30001 + static_cast<std::int64_t>(i)) << i;
    EXPECT_EQ(Rows(), 45u);
    // The rows of an appended page count from 0 again.
    EXPECT_EQ(Row(20)->Index(), 0);
}

TEST_F(SocialScreenTest, APullOnTheRivalsTabNeverAsksForFansAndAPullWhileScrolledAsksNothing) {
    SocialListView* view = OpenSocial();
    std::size_t before = server->CountLobby("getrival");
    Tab("Toggle_Rival")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getrival", before));
    EXPECT_EQ(TextAt(Panel(), "Image/lab_title/Text (2)"), "击败我次数");
    const std::size_t fans = server->CountLobby("getfollower");
    // Moves the bar without calling its listeners, so only the pull itself can cause a request.
    // 0.5 is halfway up the list, 0 is its end.
    At(Panel(), "ListView/Scrollbar")->GetComponent<engine::Scrollbar>()->SetValueWithoutNotify(0.5f);
    before = server->CountLobby("getrival");
    PullAtEnd(view);
    Frame();
    EXPECT_EQ(server->CountLobby("getrival"), before);
    At(Panel(), "ListView/Scrollbar")->GetComponent<engine::Scrollbar>()->SetValueWithoutNotify(0.0f);
    PullAtEnd(view);
    // The ignored pull sent nothing, so the earlier count still serves. The page asks for 20 to 39
    // and gets the remaining 10, which makes 30.
    ASSERT_TRUE(AnsweredAfter("getrival", before));
    auto q = Sent<SprotoType::getrival::request>("getrival");
    EXPECT_EQ(q->first(), 20);
    EXPECT_EQ(q->last(), 39);
    EXPECT_EQ(user().UserRival()->size(), 30u);
    // Covers both pulls: the paging has to follow the chosen tab.
    EXPECT_EQ(server->CountLobby("getfollower"), fans);
}

TEST_F(SocialScreenTest, SwitchingTabsBeforeTheAnswerAsksForTheFirstPageOnce) {
    OpenSocial();
    const std::size_t before = server->CountLobby("getfollower");
    // No frame runs between the three switches, so the first fans request is still unanswered when
    // the fans tab is chosen again.
    Tab("Toggle_Fans")->SetIsOn(true);
    Tab("Toggle_Rival")->SetIsOn(true);
    Tab("Toggle_Fans")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollower", before));
    for (int i = 0; i < 10; ++i)
        Frame();
    // One request and 20 rows. A second request for the same page would raise the count, and
    // appending its answer would give 40 rows.
    EXPECT_EQ(server->CountLobby("getfollower"), before + 1);
    EXPECT_EQ(Rows(), 20u);
    EXPECT_EQ(TextAt(&Row(0)->GetGameObject(), "Text_Name"), "玩家1");
}

TEST_F(SocialScreenTest, ATabChosenBeforeTheFollowsArriveStaysShown) {
    // The opening's follow list comes late; the player has gone to the fans tab meanwhile.
    server->SetFault("getfollow", {testserver::Fault::Hold});
    const std::size_t follows = server->CountLobby("getfollow");
    UIManager::GetInstance().ShowSocialUI();
    // Waits just for the request to arrive, since its answer is held back until ReleaseHeld.
    ASSERT_TRUE(PumpUntil([&] { return server->CountLobby("getfollow") > follows; }));
    const std::size_t fans = server->CountLobby("getfollower");
    Tab("Toggle_Fans")->SetIsOn(true);
    // Waiting for 20 rows makes sure that the fans are on screen before the late follows are let
    // go; otherwise the order under test would be left to chance.
    ASSERT_TRUE(AnsweredAfter("getfollower", fans, [&] { return Rows() == 20u; }));
    ASSERT_EQ(server->ReleaseHeld("getfollow"), 1u);
    // The late answer should change nothing visible, so there is no row count to wait for. The
    // frames give it time to land.
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(user().UserFollow()->size(), 6u) << "the late answer is kept";
    EXPECT_EQ(Rows(), 20u) << "the fans stay";
    EXPECT_EQ(TextAt(&Row(0)->GetGameObject(), "Text_Name"), "玩家1");
    EXPECT_EQ(TextAt(Panel(), "Image/lab_title/Text (2)"), "关注/粉丝");
    server->ClearFaults();
}

TEST_F(SocialScreenTest, OnlineFirstAndTheNameFilter) {
    OpenSocial();
    auto* view = Open(UIType::social)->GetComponentInChildren<SocialListView>();
    // Sorts the held follows without dropping any, hence still 6 rows.
    view->ShowOnlineList();
    Frame();
    ASSERT_EQ(Rows(), 6u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Rows(); ++i)
        names.push_back(TextAt(&Row(i)->GetGameObject(), "Text_Name"));
    // Online first (rabbit, the far star, the first crowd player), each group in held order.
    const std::vector<std::string> expected = {"rabbit", "远方的星", "玩家1", "fox", "玩家2", "玩家3"};
    EXPECT_EQ(names, expected);
    At(Panel(), "Search/InputField")->GetComponent<engine::InputField>()->SetText("玩家");
    // The search reads this label and not the field: further down only the label changes to
    // "nobody", and the list becomes empty.
    SetLabel(Panel(), "Search/InputField/Text", "玩家");
    view->SearchListWithKey();
    Frame();
    EXPECT_EQ(Rows(), 3u);
    SetLabel(Panel(), "Search/InputField/Text", "nobody");
    view->SearchListWithKey();
    Frame();
    EXPECT_EQ(Rows(), 0u);
    EXPECT_EQ(TextAt(Panel(), "lab_tips"), "没有搜索到该此用户");
    EXPECT_TRUE(ShownAt(Panel(), "lab_tips"));
}

TEST_F(SocialScreenTest, FindFieldTable) {
    OpenSocial();
    Tab("Toggle_Seek")->SetIsOn(true);
    ASSERT_TRUE(ShownAt(Panel(), "FindFriendsUI"));
    auto* input = At(Panel(), "FindFriendsUI/searchUI/search/InputField")->GetComponent<engine::InputField>();
    struct Case {
        std::string typed;
        std::string toast;      // empty: a search goes out
        std::int64_t sent = 0;  // the uid searched for
        std::string found;      // the name of the result row
    };
    // 10001 is the player's own uid. The leading zero in "020002" is dropped and the number read
    // as decimal 20002, and 5000000001 needs more than 32 bits on its way to the server and back.
    const std::vector<Case> cases = {
        {"", "请输入查找条件!", 0, ""},
        {"10001", "无法查找自己的ID!", 0, ""},
        {"0010001", "无法查找自己的ID!", 0, ""},  // compared as a number
        {"12a", "请输入ID号查找!", 0, ""},
        {" 12", "请输入ID号查找!", 0, ""},
        {"\xEF\xBC\x91\xEF\xBC\x92", "请输入ID号查找!", 0, ""},  // full-width digits
        {"99999999999999999999", "请输入ID号查找!", 0, ""},      // beyond 64 bits
        {"020002", "", 20002, "fox"},
        {"5000000001", "", 5000000001LL, "远方的星"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Sets the text without notifying listeners, so the click on the button is what starts the
        // search.
        input->SetTextWithoutNotify(c.typed);
        const std::size_t before = server->CountLobby("searchuser");
        Click(Panel(), "FindFriendsUI/searchUI/bt_find");
        // A refused input must show its toast and also leave the request count as it was.
        if (!c.toast.empty()) {
            Frame();
            EXPECT_EQ(LastToast(), c.toast);
            EXPECT_EQ(server->CountLobby("searchuser"), before);
            continue;
        }
        ASSERT_TRUE(AnsweredAfter("searchuser", before));
        EXPECT_EQ(Sent<SprotoType::searchuser::request>("searchuser")->uid(), c.sent);
        EXPECT_EQ(FindResultName(), c.found);
        // The row shows the number, not the typed text: "020002" comes back as "20002".
        EXPECT_EQ(TextAt(FindRow(), "lab_id"), std::to_string(c.sent));
    }
}

TEST_F(SocialScreenTest, AFindResultFollowsAndAnOutOfRangeTierShowsNoTier) {
    OpenSocial();
    Tab("Toggle_Seek")->SetIsOn(true);
    auto* input = At(Panel(), "FindFriendsUI/searchUI/search/InputField")->GetComponent<engine::InputField>();
    // Returns once the answer has had time to land, so the checks that follow read the new row and
    // not that of the search before.
    auto search = [&](const std::string& id) {
        input->SetTextWithoutNotify(id);
        const std::size_t before = server->CountLobby("searchuser");
        Click(Panel(), "FindFriendsUI/searchUI/bt_find");
        ASSERT_TRUE(AnsweredAfter("searchuser", before));
    };
    search("20001");  // followed already
    EXPECT_EQ(TextAt(FindRow(), "bt_focus/Text"), "已关注");
    // A player already followed when the result arrives gets a disabled button. Compare the row
    // below, which is followed from here.
    EXPECT_FALSE(At(FindRow(), "bt_focus")->GetComponent<engine::Button>()->Interactable());
    EXPECT_EQ(TextAt(FindRow(), "danName/lable_dan"), GlobalData::DanTextArray[4]);
    search("30010");  // not followed
    EXPECT_EQ(TextAt(FindRow(), "bt_focus/Text"), "+关注");
    ASSERT_TRUE(At(FindRow(), "bt_focus")->GetComponent<engine::Button>()->Interactable());
    std::size_t before = server->CountLobby("follow");
    Click(FindRow(), "bt_focus");
    ASSERT_TRUE(AnsweredAfter("follow", before));
    EXPECT_EQ(TextAt(FindRow(), "bt_focus/Text"), "已关注");
    // Following from the result row changes the label but leaves the button usable, unlike a row
    // that arrives as followed.
    EXPECT_TRUE(At(FindRow(), "bt_focus")->GetComponent<engine::Button>()->Interactable());
    // Starts right before the search, so the warning found below comes from this row and not from
    // an earlier one.
    engine::LogCapture log;
    search("20003");  // the world gives tier 12
    // Tier 12 has no name or picture to show: the label stays empty, the image is hidden and a
    // warning is logged, and the rest of the row is still filled.
    EXPECT_EQ(TextAt(FindRow(), "danName/lable_dan"), "");
    EXPECT_FALSE(ShownAt(FindRow(), "danName/img_dan"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rank tier 12"));
    search("77");  // nobody
    EXPECT_EQ(LastToast(), "当前ID不存在!");
}

TEST_F(SocialScreenTest, ARivalsPortraitOpensTheirProfileFromTheSocialScreen) {
    OpenSocial();
    const std::size_t before = server->CountLobby("getrival");
    Tab("Toggle_Rival")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getrival", before));
    Frame();
    SocialRow* rival = Row(2);
    // On this tab the cell holds the number of defeats instead of the follows/fans pair. 12 * 5 =
    // 60 and 60 % 41 = 19, so it reads "19".
    EXPECT_EQ(TextAt(&rival->GetGameObject(), "Text_Fans"), std::to_string((12 * 5) % 41));  // kills
    engine::GameObject* head = At(&rival->GetGameObject(), "Image_Head");
    // The handler takes the clicked object as its argument, so the portrait itself is passed, as a
    // real click would do.
    head->GetComponent<UIEventTrigger>()->onClick.Invoke(head);
    UserInfoUIMethod* profile = nullptr;
    // The profile screen can be open before its data has arrived, so the wait goes on until it
    // shows uid 30013, the third rival. The pointer is fetched anew on each try.
    ASSERT_TRUE(PumpUntil([&] {
        engine::GameObject* screen = Open(UIType::userinfo);
        profile = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
        return profile && profile->ShownUid() == 30013;
    }));
    // The profile keeps the name of the screen it was opened from.
    EXPECT_EQ(profile->entryUI, "socialui");
}

TEST_F(SocialScreenTest, ClosingDropsFansAndRivalsAndTheNextOpeningAsksAgain) {
    OpenSocial();
    std::size_t before = server->CountLobby("getfollower");
    Tab("Toggle_Fans")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollower", before));
    // Makes sure that there are fans to drop; without it the empty list after closing would prove
    // nothing.
    EXPECT_FALSE(user().UserFans()->empty());
    engine::GameObject* close = At(Open(UIType::social), "Button_Close");
    close->GetComponent<UIEventTrigger>()->onClick.Invoke(close);
    Frame();
    EXPECT_FALSE(Open(UIType::social));
    // The lists are emptied, not set to null, so they can still be read after closing. The follows
    // stay.
    EXPECT_TRUE(user().UserFans()->empty());
    EXPECT_TRUE(user().UserRival()->empty());
    EXPECT_EQ(user().UserFollow()->size(), 6u);
    OpenSocial();
    before = server->CountLobby("getfollower");
    Tab("Toggle_Fans")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollower", before));
    auto q = Sent<SprotoType::getfollower::request>("getfollower");
    // Paging starts over at 0. Had the 20 fans from before been kept, the next page would begin at
    // 20.
    EXPECT_EQ(q->first(), 0);
    EXPECT_EQ(q->last(), 19);
}

TEST_F(SocialScreenTest, TheMutualSwitchShowsStoredButTheFirstListIsAllFollows) {
    // Has to be stored before the screen opens, because the switch takes its state from here on
    // opening.
    StorageData::GetInstance().SetShowMuFollow(1);
    OpenSocial();
    EXPECT_TRUE(At(Panel(), "Toggle")->GetComponent<engine::Toggle>()->IsOn());
    // The switch is on, yet the first request does not ask for mutual follows, so all 6 are
    // listed.
    EXPECT_FALSE(Sent<SprotoType::getfollow::request>("getfollow")->ismutual());
    EXPECT_EQ(Rows(), 6u);
    std::size_t before = server->CountLobby("getfollow");
    // The switch already is on, so it goes off first to make switching it on a real change. Each
    // change sends its own getfollow, and the first answer is awaited so that the request read
    // below is the second.
    At(Panel(), "Toggle")->GetComponent<engine::Toggle>()->SetIsOn(false);
    ASSERT_TRUE(AnsweredAfter("getfollow", before));
    before = server->CountLobby("getfollow");
    At(Panel(), "Toggle")->GetComponent<engine::Toggle>()->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollow", before));
    EXPECT_TRUE(Sent<SprotoType::getfollow::request>("getfollow")->ismutual());
    EXPECT_EQ(Rows(), 3u);  // the crowd players who follow back
    EXPECT_EQ(StorageData::GetInstance().ShowMuFollow(), 1);
}

// Nothing compares the pictures; the test fails only when a request stays out, an object is
// missing or a picture cannot be taken or saved. SavePicture exists only where SOCIAL_SHOTS_DIR is
// defined, so this file needs that setting to build.
TEST_F(SocialScreenTest, PicturesOfEachSocialTab) {
    OpenSocial();
    SavePicture("social_follows");
    std::size_t before = server->CountLobby("getfollower");
    Tab("Toggle_Fans")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getfollower", before));
    SavePicture("social_fans");
    before = server->CountLobby("getrival");
    Tab("Toggle_Rival")->SetIsOn(true);
    ASSERT_TRUE(AnsweredAfter("getrival", before));
    SavePicture("social_rivals");
    Tab("Toggle_Seek")->SetIsOn(true);
    At(Panel(), "FindFriendsUI/searchUI/search/InputField")
        ->GetComponent<engine::InputField>()
        ->SetText("5000000001");
    // Counted after the text is set and before the click, so the wait covers the search that the
    // button starts.
    before = server->CountLobby("searchuser");
    Click(Panel(), "FindFriendsUI/searchUI/bt_find");
    ASSERT_TRUE(AnsweredAfter("searchuser", before));
    SavePicture("social_find");
}

}  // namespace
