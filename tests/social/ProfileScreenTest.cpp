// The profile screen, its game tab, the portrait chooser and the unfollow confirmation, made from
// their templates and driven against the loopback server's social world.
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Capture.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

#include "SocialScreenFixture.h"
#include "data/GameConfigManager.h"
#include "data/TableDecodeTask.h"
#include "data/TableFileBuilder.h"
#include "data/UserDetailInfo.h"
#include "foundation/GlobalData.h"
#include "foundation/WordCheck.h"
#include "net/protocol/SprotoType.h"
#include "social/CheckTipsOfPraise.h"
#include "social/ProfileHelpers.h"
#include "social/UserHeadUIMethod.h"
#include "social/UserInfoUIMethod.h"
#include "ui/UIEventTrigger.h"

namespace {

// Opens the profile screen against the loopback server and works it as a player would: clicks go
// to controls found by path, and the results are read from labels, toasts, the user record and the
// requests the server received. Requests are answered only while frames are pumped, so a test
// takes the server's count for a message before the click and then waits for an answer beyond that
// count. Edits of the own sex and signature are sent when the screen closes, whereas follow,
// flower and portrait requests go out at their buttons. The game tab and the portrait chooser live
// inside the same screen.
constexpr const char* kHome = "UserInfo/Info_bg/Info_home/";
constexpr const char* kDan = "UserInfo/Info_bg/Info_game/DanInfo/";

class ProfileScreenTest : public SocialScreenFixture {
protected:
    void SetUp() override {
        SocialScreenFixture::SetUp();
        WordCheck::GetInstance().SetWordFile(std::string("badword"));
    }

    // Opens the profile of uid as the opener entry would, and waits until it is filled.
    UserInfoUIMethod* OpenProfile(std::int64_t uid,
                                  std::optional<std::string> entry = std::string("socialui")) {
        // The picture, name and sex given here are only what an opener knows beforehand. The
        // server's record replaces them, which is why tests can expect "tester" and not "name".
        OpenUserProfile(uid, 2, "name", false, std::move(entry));
        UserInfoUIMethod* profile = nullptr;
        // The screen object exists before its record has arrived, so waiting for the object alone
        // would be too early. Comparing the uid also keeps an earlier profile that is still open
        // from ending the wait.
        EXPECT_TRUE(PumpUntil([&] {
            engine::GameObject* screen = Open(UIType::userinfo);
            profile = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
            return profile && profile->ShownUid() == uid;
        })) << uid;
        Frame();
        return profile;
    }
    // Looked up afresh on each use, because closing or opening another profile changes the object.
    // Null when no profile is open.
    engine::GameObject* Screen() { return Open(UIType::userinfo); }
    std::string Home(std::string_view path) {
        return TextAt(Screen(), std::string(kHome) + std::string(path));
    }

    // Sends the request through a control and waits for its answer.
    void ClickAndAwait(std::string_view path, std::string_view message) {
        // Counted before the click, so that an earlier answer to the same message cannot satisfy
        // the wait. The ASSERT below leaves only this helper; the calling test goes on.
        const std::size_t before = server->CountLobby(message);
        Click(Screen(), path);
        ASSERT_TRUE(AnsweredAfter(message, before)) << message;
    }

    // The flower prices of the like steps (increment rows of type 1).
    static void LoadFlowerPrices() {
        // Seven rows of four values, parted by the bare comment marks. The second value is the
        // tier that PraiseTier gives and the last is the price, so tier 3 costs 10 and tier 5
        // costs 50.
        TableFileBuilder file;
        file.Block("increment", 7, 4, {1,      0,  1,      0,   /**/ 1, 1,   1,      0,  /**/ 1, 3,
                                       1,      10, /**/ 1, 5,   1,      50,  /**/ 1, 10, 1,      100,
                                       /**/ 1, 20, 1,      200, /**/ 1, 100, 1,      500});
        TableDecodeTask task =
            GameConfigManager::GetInstance().DecodeInto(file.Bytes(), nullptr, [](float) {});
        // The decoding advances one step per MoveNext, so the empty loop runs it to its end before
        // a test reads a price.
        while (task.MoveNext()) {
        }
    }
};

TEST_F(ProfileScreenTest, TheOwnUidFromARankListGivesTheEditableProfile) {
    // The rank list as entry must not make the own profile look like a stranger's: the uid
    // decides, so the follow and message buttons are hidden and the edit buttons shown.
    UserInfoUIMethod* profile = OpenProfile(user().Uid(), std::string("rankui"));
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->isUser);
    EXPECT_FALSE(ShownAt(Screen(), std::string(kHome) + "head_bg/bt_focus"));
    EXPECT_FALSE(ShownAt(Screen(), std::string(kHome) + "head_bg/bt_sendmsg"));
    EXPECT_TRUE(ShownAt(Screen(), std::string(kHome) + "nickname/bt_nickedit"));
    EXPECT_TRUE(ShownAt(Screen(), std::string(kHome) + "head_bg/headImg/bt_headImg"));
    EXPECT_EQ(Home("head_bg/lab_ID"), "ID:10001");
    EXPECT_EQ(Home("nickname/text_nickname"), "tester");
    EXPECT_EQ(Home("signature_content/Text"), "\u3000\u3000这家伙很懒，什么都没有留下～");
    // Likers row: the own profile's one liker.
    EXPECT_EQ(At(Screen(), std::string(kHome) + "focus_man")->GetTransform().ChildCount(), 1u);
}

TEST_F(ProfileScreenTest, TheOwnCountsAreThoseOfTheOwnLists) {
    // The world's player holds no counts of its own: its follows, fans and likers are its lists.
    OpenProfile(user().Uid(), std::nullopt);
    EXPECT_EQ(Home("focus_fans_like/lab_focus"), "6");
    // The blank inside "lab_ fans" is part of the object's name, and the lookup fails without it.
    EXPECT_EQ(Home("focus_fans_like/lab_ fans"), "45");
    EXPECT_EQ(Home("focus_fans_like/lab_like"), "1");
}

TEST_F(ProfileScreenTest, TheSexDropDownOffersBothAndTheChoiceIsSentOnClosing) {
    OpenProfile(user().Uid(), std::nullopt);
    const std::string dropdown = std::string(kHome) + "sex/Dropdown";
    auto* control = At(Screen(), dropdown)->GetComponent<engine::Dropdown>();
    ASSERT_TRUE(control);
    engine::PointerEventData press;
    press.button = engine::PointerButton::Left;
    // The control reacts to a pointer click with the left button, so the event is made by hand.
    // The list items can be found only after it has opened.
    control->OnPointerClick(press);
    Frame();
    ASSERT_TRUE(ShownAt(Screen(), dropdown + "/Template")) << "the choices open";
    ASSERT_TRUE(ShownAt(Screen(), dropdown + "/Template/Item 0: 男"));
    ASSERT_TRUE(ShownAt(Screen(), dropdown + "/Template/Item 1: 女"));
    At(Screen(), dropdown + "/Template/Item 1: 女")->GetComponent<engine::Toggle>()->SetIsOn(true);
    Frame();
    EXPECT_FALSE(ShownAt(Screen(), dropdown + "/Template")) << "a choice closes the list";
    EXPECT_EQ(Home("sex/Dropdown/Label"), "女");
    // The choice alone changes just the label. The count is taken here because closing the screen
    // is what sends it.
    const std::size_t before = server->CountLobby("setavatar");
    Click(Screen(), "UserInfo/bt_close");
    ASSERT_TRUE(AnsweredAfter("setavatar", before));
    auto sent =
        std::dynamic_pointer_cast<const SprotoType::setavatar::request>(server->LastRequest("setavatar"));
    ASSERT_TRUE(sent);
    // False stands for 女. The own record is checked as well, since it has to follow once the
    // server has answered.
    EXPECT_FALSE(sent->sex());
    EXPECT_FALSE(user().Sex());
}

TEST_F(ProfileScreenTest, ClosingAnUntouchedOwnProfileSendsNothing) {
    OpenProfile(user().Uid(), std::nullopt);
    Click(Screen(), "UserInfo/bt_close");
    // A request that should not be sent cannot be waited for, so thirty frames give a wrong one
    // time to reach the server.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(Screen());
    EXPECT_EQ(server->CountLobby("setavatar"), 0u);
    EXPECT_EQ(server->CountLobby("rename"), 0u);
}

TEST_F(ProfileScreenTest, AnEmptiedSignatureIsSentAsTheLazyText) {
    std::size_t before = server->CountLobby("setavatar");
    // Gives the player a real signature first, so that emptying the field below is a change.
    RequestManager::SetInfoRequest(user().Sex(), "old words");
    ASSERT_TRUE(AnsweredAfter("setavatar", before));
    UserInfoUIMethod* profile = OpenProfile(user().Uid(), std::nullopt);
    auto* sign = At(Screen(), std::string(kHome) + "signature/bt_signedit/InputField")
                     ->GetComponent<engine::InputField>();
    sign->SetText("");
    // Setting the text is not the end of an edit. The event is raised by hand, as it would be when
    // the player leaves the field.
    sign->onEndEdit.Invoke("");
    EXPECT_TRUE(profile->SignatureEdited());
    before = server->CountLobby("setavatar");
    Click(Screen(), "UserInfo/bt_close");
    ASSERT_TRUE(AnsweredAfter("setavatar", before));
    auto sent =
        std::dynamic_pointer_cast<const SprotoType::setavatar::request>(server->LastRequest("setavatar"));
    ASSERT_TRUE(sent);
    // The sent text is not the one an own profile shows by default: that one reads 都没有留下 and
    // begins with two full-width blanks. Both are compared character by character, so they cannot
    // be swapped.
    EXPECT_EQ(sent->signature(), "这家伙很懒，什么都没留下～");
}

TEST_F(ProfileScreenTest, NicknameEditsAndAnEmptyOrIllegalNameKeepTheScreenOpen) {
    OpenProfile(user().Uid(), std::nullopt);
    auto* input = At(Screen(), std::string(kHome) + "nickname/bt_nickedit/InputField")
                      ->GetComponent<engine::InputField>();
    struct Case {
        std::string typed;
        std::string label;
        std::string toast;
    };
    // Blanks at the ends are trimmed, but one inside makes the name illegal. Seven Chinese
    // characters pass and eight are too long. Every refused name empties the label and gives its
    // own toast, and an empty toast column means that toasts are not checked for that row.
    const std::vector<Case> cases = {
        {"  newname  ", "newname", ""},
        {"a b", "", "存在非法字符!!!"},
        {"x", "", "昵称字符长度太短，请重新输入!"},
        {"七个中文字符呀", "七个中文字符呀", ""},
        {"八个中文字符呀呀", "", "昵称长度超出，请重新输入!"},
        {"my badword", "", "存在非法字符!!!"},
    };
    for (const Case& c : cases) {
        input->SetText(c.typed);
        EXPECT_EQ(Home("nickname/text_nickname"), c.label) << c.typed;
        if (!c.toast.empty()) {
            EXPECT_EQ(LastToast(), c.toast) << c.typed;
        }
    }
    // The refused entry left an empty label: closing stays open.
    input->SetTextWithoutNotify("");
    Click(Screen(), "UserInfo/bt_close");
    Frame();
    EXPECT_EQ(LastToast(), "昵称为空，请输入昵称!");
    EXPECT_TRUE(Screen());
    // Not even the accepted names above were sent, so typing alone never causes a rename.
    EXPECT_EQ(server->CountLobby("rename"), 0u);
}

TEST_F(ProfileScreenTest, ARefusedFollowKeepsTheUnfollowedLook) {
    OpenProfile(20003);
    EXPECT_EQ(Home("head_bg/bt_focus/lab_focus"), "+关注");
    // The dialog calls are compared with their number before the click, since opening the profile
    // may already have asked for some.
    const std::size_t dialogs = screens.Calls.size();
    ClickAndAwait(std::string(kHome) + "head_bg/bt_focus", "follow");
    EXPECT_EQ(Home("head_bg/bt_focus/lab_focus"), "+关注");
    EXPECT_EQ(Home("focus_fans_like/lab_ fans"), "5");
    EXPECT_GT(screens.Calls.size(), dialogs) << "the error dialog was asked for";
}

TEST_F(ProfileScreenTest, FollowUnfollowAndFollowAgainInOneView) {
    OpenProfile(20001);
    const std::string focus = std::string(kHome) + "head_bg/bt_focus";
    EXPECT_EQ(Home("head_bg/bt_focus/lab_focus"), "已关注");  // the world's follows hold rabbit
    // For a player already followed the button opens the confirmation, so the request to wait for
    // is the one that bt_yes sends.
    Click(Screen(), focus);
    ASSERT_TRUE(ShownAt(Screen(), "CancelFocusUI"));
    std::size_t before = server->CountLobby("follow");
    Click(Screen(), "CancelFocusUI/bg/bt_yes");
    ASSERT_TRUE(AnsweredAfter("follow", before));
    EXPECT_FALSE(ShownAt(Screen(), "CancelFocusUI"));
    EXPECT_EQ(Home("head_bg/bt_focus/lab_focus"), "+关注");
    // The fan count moves with each answer: 40 after the unfollow and 41 again after the new
    // follow.
    EXPECT_EQ(Home("focus_fans_like/lab_ fans"), "40");
    ClickAndAwait(focus, "follow");
    EXPECT_EQ(Home("head_bg/bt_focus/lab_focus"), "已关注");
    EXPECT_EQ(Home("focus_fans_like/lab_ fans"), "41");
    const auto& follows = *user().UserFollow();
    // The own follow list must hold the player exactly once after going out and in again. Entries
    // may be null, so each is tested before its id is read.
    EXPECT_EQ(std::count_if(follows.begin(), follows.end(), [](auto& f) { return f && f->id() == 20001; }),
              1);
}

TEST_F(ProfileScreenTest, TheUnfollowUidComesFromTheRecordAlsoAbove32Bits) {
    OpenProfile(5000000001LL);
    // The label is overwritten with a wrong id, so a request built from the label would carry 12.
    // An id cut to 32 bits would carry 705032705 instead.
    SetLabel(Screen(), std::string(kHome) + "head_bg/lab_ID", "ID:12");  // a label is never read back
    Click(Screen(), std::string(kHome) + "head_bg/bt_focus");
    const std::size_t before = server->CountLobby("follow");
    Click(Screen(), "CancelFocusUI/bg/bt_yes");
    ASSERT_TRUE(AnsweredAfter("follow", before));
    auto sent = std::dynamic_pointer_cast<const SprotoType::follow::request>(server->LastRequest("follow"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->uid(), 5000000001LL);
    // The same message serves both directions, and a false flag means unfollow.
    EXPECT_FALSE(sent->flag());
}

TEST(ProfileFlowers, PriceTiersForOneView) {
    // likeCount 0, 1, 2, ... of one view starting at todaylike 0.
    std::vector<int> tiers;
    for (int count = 0; count < 24; ++count)
        tiers.push_back(UserInfoUIMethod::PraiseTier(count));
    // The tier is the smallest of 0, 1, 3, 5, 10, 20 and 100 that is not below the count. A count
    // of 2 gives 3, 6 to 10 give 10, 11 gives 20, and 21 is the first to give 100.
    const std::vector<int> expected = {0,  1,  3,  3,  5,  5,  10, 10, 10, 10,  10,  20,
                                       20, 20, 20, 20, 20, 20, 20, 20, 20, 100, 100, 100};
    EXPECT_EQ(tiers, expected);
    EXPECT_EQ(UserInfoUIMethod::PraiseTier(-4), 0);
}

TEST_F(ProfileScreenTest, AMissingPriceRowRefusesTheFlower) {
    GameConfigManager::GetInstance().DecodeInto(TableFileBuilder().Bytes(), nullptr, [](float) {});
    engine::LogCapture log;
    // A count of 25 falls in tier 100, for which there is no row. The result must be empty and
    // logged as an error, because a price of 0 would give the flower away.
    EXPECT_EQ(UserInfoUIMethod::FlowerPrice(25, GameConfigManager::GetInstance()), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no flower price for tier 100"));
}

TEST_F(ProfileScreenTest, FlowersTheRepeatTipAndTheServersCoinBalance) {
    LoadFlowerPrices();
    const std::int64_t coins = user().Coin();
    UserInfoUIMethod* profile = OpenProfile(20001);
    const std::string flower = std::string(kHome) + "bt_praise";
    ClickAndAwait(flower, "like");  // the first flower of the view goes at once
    EXPECT_EQ(LastToast(), "送花成功");
    EXPECT_EQ(Home("focus_fans_like/lab_like"), "8");
    EXPECT_EQ(profile->likeCount, 1);
    // Every later flower goes through the tip.
    Click(Screen(), flower);
    Frame();
    engine::GameObject* tip = At(Screen(), "TipsOfPraiseUI(Clone)");
    ASSERT_TRUE(tip);
    // One flower has been sent, so the tier is 1 and its price 0. The tip appears even when the
    // flower is free.
    EXPECT_EQ(TextAt(tip, "tipsbg/Text"), "今天已送过花给TA了，是否使用 0 金币继续送花给TA?");
    Click(tip, "tipsbg/bt_cancel");
    Frame();
    EXPECT_EQ(LastToast(), "每天只能免费送花他人一次哦~");
    EXPECT_FALSE(At(Screen(), "TipsOfPraiseUI(Clone)"));
    // Counted after the cancelled tip, so the answer waited for belongs to the confirmed flower.
    std::size_t before = server->CountLobby("like");
    Click(Screen(), flower);
    Frame();
    Click(At(Screen(), "TipsOfPraiseUI(Clone)"), "tipsbg/bt_confirm");
    ASSERT_TRUE(AnsweredAfter("like", before));
    EXPECT_EQ(profile->likeCount, 2);
    // The third flower costs 10 coins on the server; the client keeps the server's balance.
    before = server->CountLobby("like");
    Click(Screen(), flower);
    Frame();
    engine::GameObject* third = At(Screen(), "TipsOfPraiseUI(Clone)");
    ASSERT_TRUE(third);
    // With two flowers sent the tier is 3, whose price is 10.
    EXPECT_EQ(TextAt(third, "tipsbg/Text"), "今天已送过花给TA了，是否使用 10 金币继续送花给TA?");
    Click(third, "tipsbg/bt_confirm");
    ASSERT_TRUE(AnsweredAfter("like", before));
    // The first two flowers cost nothing, so the whole difference is the 10 coins of the third.
    EXPECT_EQ(user().Coin(), coins - 10);
}

TEST_F(ProfileScreenTest, NotEnoughCoinsShowsTheShortagePopupAndSendsNothing) {
    LoadFlowerPrices();
    UserInfoUIMethod* profile = OpenProfile(20001);
    // The view's state is set directly instead of sending four flowers. With 49 coins against a
    // price of 50 the player is one coin short, the closest case that must still be refused.
    profile->likeCount = 4;  // the fifth flower costs 50
    profile->isClickPraise = true;
    user().SetCoin(49);
    CheckTipsOfPraise::GetInstance().AddList(20001, true);  // no tip for this player today
    const std::size_t before = server->CountLobby("like");
    Click(Screen(), std::string(kHome) + "bt_praise");
    Frame();
    EXPECT_EQ(server->CountLobby("like"), before);
    EXPECT_TRUE(At(Screen(), "CurrencyShortageUI(Clone)"));
}

TEST_F(ProfileScreenTest, OnlyAMutualFollowOpensTheChat) {
    OpenProfile(20001);
    // The button first asks the server for the follow list and decides on the answer. Player 20001
    // is followed, but that is one-sided, so the profile stays open and only a toast appears.
    ClickAndAwait(std::string(kHome) + "head_bg/bt_sendmsg", "getfollow");
    EXPECT_EQ(LastToast(), "你们还不是好友，不能发起聊天!");
    EXPECT_TRUE(Screen());
    // The first profile is closed so that the next one opens on a clean screen manager entry.
    UIManager::GetInstance().HideUI(UIType::userinfo);
    Frame();
    OpenProfile(30001);
    ClickAndAwait(std::string(kHome) + "head_bg/bt_sendmsg", "getfollow");
    // With a mutual follow the profile closes as soon as the answer is handled, while the chat
    // screen may take further frames to open.
    EXPECT_FALSE(Screen());
    EXPECT_TRUE(PumpUntil([&] { return Open(UIType::chat) != nullptr; }));
}

TEST_F(ProfileScreenTest, SixLikersGiveTwoPanelRowsAndALikerOpensTheirProfile) {
    OpenProfile(20001);
    engine::Transform& heads = At(Screen(), std::string(kHome) + "focus_man")->GetTransform();
    ASSERT_EQ(heads.ChildCount(), 6u);
    // The heads stand 90 units apart from 57 on, so the sixth is at 57 + 450 = 507.
    EXPECT_EQ(heads.GetChild(5)->GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition().x,
              57.0f + 90.0f * 5);
    ClickAndAwait(std::string(kHome) + "bt_likemore", "getlikerranking");
    ASSERT_TRUE(ShownAt(Screen(), "likemoreUI"));
    engine::GameObject* content = At(Screen(), "likemoreUI/likemore/fansMan/Viewport/Content");
    // The panel puts five likers in a row, so six give a full row and a second one with a single
    // entry.
    ASSERT_EQ(content->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(content->GetTransform().GetChild(0)->ChildCount(), 5u);
    EXPECT_EQ(content->GetTransform().GetChild(1)->ChildCount(), 1u);
    engine::GameObject* fox = &content->GetTransform().GetChild(0)->GetChild(0)->GetGameObject();
    EXPECT_EQ(TextAt(fox, "Text"), "fox");
    fox->GetComponent<engine::Button>()->onClick.Invoke();
    UserInfoUIMethod* next = nullptr;
    // The old profile stays findable until the new one is filled, so the wait goes by the liker's
    // uid and not by the presence of a screen.
    ASSERT_TRUE(PumpUntil([&] {
        engine::GameObject* screen = Open(UIType::userinfo);
        next = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
        return next && next->ShownUid() == 20002;
    }));
    EXPECT_EQ(next->entryUI, "userinfo");
}

TEST_F(ProfileScreenTest, AnotherPlayerWithoutLikersGetsTheToast) {
    OpenProfile(20002);
    ClickAndAwait(std::string(kHome) + "bt_likemore", "getlikerranking");
    // An empty ranking still needs the server's answer before the toast can appear, and the panel
    // must stay closed.
    EXPECT_EQ(LastToast(), "当前还没有点赞的人!");
    EXPECT_FALSE(ShownAt(Screen(), "likemoreUI"));
}

// --- the game tab ---

TEST_F(ProfileScreenTest, TierPageStarSetsAndTheOwnTierPaging) {
    user().SetIcon(1);
    OpenProfile(20002);  // tier 6 with two stars
    Click(Screen(), "UserInfo/bt_game");
    Frame();
    // Each tier shows its own set of star objects. For tier 6, star1 and star7 are on, while star0
    // and star8 beside them are off.
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "currently_dan/dan_stars/star0"));
    EXPECT_TRUE(ShownAt(Screen(), std::string(kDan) + "currently_dan/dan_stars/star1"));
    EXPECT_TRUE(ShownAt(Screen(), std::string(kDan) + "currently_dan/dan_stars/star7"));
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "currently_dan/dan_stars/star8"));
    auto* profile = Screen()->GetComponent<UserInfoUIMethod>();
    const std::map<std::string, bool> grey = {
        {"star3", false}, {"star4", false}, {"star5", false}, {"star6", false}, {"star7", false}};
    EXPECT_EQ(profile->StarLit(), grey);
    EXPECT_EQ(TextAt(Screen(), std::string(kDan) + "DanStr/lab_dan"), GlobalData::DanTextArray[6]);
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "bt_last"));  // another player's tier only
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "bt_next"));
}

TEST_F(ProfileScreenTest, OwnTierPagingGreysAboveAndLightsTheOwnStarsAgain) {
    UserInfoUIMethod* profile = OpenProfile(user().Uid());  // tier 0, no stars
    Click(Screen(), "UserInfo/bt_game");
    Frame();
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "bt_last"));
    EXPECT_TRUE(ShownAt(Screen(), std::string(kDan) + "bt_next"));
    Click(Screen(), std::string(kDan) + "bt_next");
    Frame();
    EXPECT_EQ(profile->index, 1);
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "lab_title"));
    // The page now shows a tier above the own one, so none of its stars may be lit.
    for (const std::string& slot : UserInfoUIMethod::list0)
        EXPECT_FALSE(profile->StarLit().at(slot)) << slot;
    // Ten clicks would do to get from 1 to 11. The other five show that the index stops at the
    // last tier.
    for (int i = 0; i < 15; ++i)
        Click(Screen(), std::string(kDan) + "bt_next");
    Frame();
    EXPECT_EQ(profile->index, 11);
    EXPECT_FALSE(ShownAt(Screen(), std::string(kDan) + "bt_next"));
    EXPECT_EQ(TextAt(Screen(), std::string(kDan) + "gift/Text"), "60");
    // Set directly to save ten clicks back. One click then lands on the own tier, where the title
    // has to return.
    profile->index = 1;
    Click(Screen(), std::string(kDan) + "bt_last");
    EXPECT_EQ(profile->index, 0);
    EXPECT_TRUE(ShownAt(Screen(), std::string(kDan) + "lab_title"));
}

TEST_F(ProfileScreenTest, AnOutOfRangeTierIsClampedBeforeItIndexesTheTables) {
    // Must stand before the opening, because the warning is logged while the profile is being
    // filled.
    engine::LogCapture log;
    UserInfoUIMethod* profile = OpenProfile(20003);  // the world gives tier 12
    // The name table has twelve entries, 0 to 11. A tier of 12 is moved to 11 before any table is
    // read with it.
    EXPECT_EQ(profile->currentlyIndex, 11);
    EXPECT_EQ(TextAt(Screen(), std::string(kDan) + "DanStr/lab_dan"), GlobalData::DanTextArray[11]);
    EXPECT_EQ(TextAt(Screen(), std::string(kDan) + "gift/Text"), "60");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rank tier 12 is outside 0 to 11"));
}

TEST_F(ProfileScreenTest, BestTierStarsByCount) {
    struct Case {
        std::int64_t uid;
        std::size_t stars;
        std::string number;  // empty: hidden
    };
    // A best count of 9 or more is drawn as one star with the number beside it. A count of 8 is
    // drawn as eight stars with the number hidden.
    const std::vector<Case> cases = {{20002, 1, "9"}, {5000000001LL, 1, "12"}, {30004, 8, ""}};
    const std::string best = "UserInfo/Info_bg/Info_game/GameData/MaxDans/danName/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        OpenProfile(c.uid);
        Click(Screen(), "UserInfo/bt_game");
        Click(Screen(), "UserInfo/Info_bg/Info_game/bt_gameData");
        Frame();
        EXPECT_EQ(At(Screen(), best + "sv_start/Viewport/Content")->GetTransform().ChildCount(), c.stars);
        EXPECT_EQ(ShownAt(Screen(), best + "lable_start_num"), !c.number.empty());
        if (!c.number.empty()) {
            EXPECT_EQ(TextAt(Screen(), best + "lable_start_num"), c.number);
        }
        // Back to the tier page and to the statistics again: the row is rebuilt, not doubled.
        Click(Screen(), "UserInfo/Info_bg/Info_game/bt_danInfo");
        Click(Screen(), "UserInfo/Info_bg/Info_game/bt_gameData");
        Frame();
        EXPECT_EQ(At(Screen(), best + "sv_start/Viewport/Content")->GetTransform().ChildCount(), c.stars);
        UIManager::GetInstance().HideUI(UIType::userinfo);
        Frame();
    }
}

// --- the portrait chooser ---

TEST_F(ProfileScreenTest, PortraitChooserGridChoiceCloseAndConfirm) {
    user().SetIcon(1);
    OpenProfile(user().Uid());
    Click(Screen(), std::string(kHome) + "head_bg/headImg/bt_headImg");
    Frame();
    engine::GameObject* panel = At(Screen(), "UserHeadUI");
    ASSERT_TRUE(panel && panel->ActiveInHierarchy());
    auto* chooser = panel->GetComponent<UserHeadUIMethod>();
    engine::GameObject* content = At(panel, std::string(UserHeadUIMethod::prePath));
    // Flattens the rows of the grid from left to right, so an index here equals the portrait id:
    // with six in a row, id 7 is the second cell of the second row. Collected anew on each call,
    // so no pointer is kept across a rebuild.
    auto cells = [&] {
        std::vector<engine::GameObject*> out;
        for (std::size_t r = 0; r < content->GetTransform().ChildCount(); ++r)
            for (std::size_t c = 0; c < content->GetTransform().GetChild(r)->ChildCount(); ++c)
                out.push_back(&content->GetTransform().GetChild(r)->GetChild(c)->GetGameObject());
        return out;
    };
    // A chosen cell is drawn in full white. All lit cells are returned, so an old highlight that
    // was left on would show up.
    auto highlighted = [&] {
        std::vector<std::size_t> lit;
        const auto all = cells();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->GetComponent<engine::Image>()->Color() == engine::Color{1, 1, 1, 1})
                lit.push_back(i);
        return lit;
    };
    Frame();
    ASSERT_EQ(content->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(content->GetTransform().GetChild(0)->ChildCount(), 6u);
    EXPECT_EQ(content->GetTransform().GetChild(1)->ChildCount(), 2u);
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{1});
    // Choose the eighth portrait: only it is highlighted.
    At(cells()[7], "bt_imghead")->GetComponent<engine::Button>()->onClick.Invoke();
    Frame();
    // Only the chooser holds the choice so far. The stored portrait is still 1, as the reopening
    // below shows.
    EXPECT_EQ(chooser->IconId(), 7);
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{7});
    // Closing drops the choice; reopening highlights the stored portrait.
    Click(panel, "UserHead/bt_close");
    Frame();
    EXPECT_FALSE(panel->ActiveSelf());
    Click(Screen(), std::string(kHome) + "head_bg/headImg/bt_headImg");
    Frame();
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{1});
    // Confirm portrait 7.
    At(cells()[7], "bt_imghead")->GetComponent<engine::Button>()->onClick.Invoke();
    Frame();
    const std::size_t before = server->CountLobby("seticon");
    // This button listens through UIEventTrigger, whose onClick takes the clicked object as its
    // argument, so it is invoked directly.
    At(panel, "UserHead/bt_replace")
        ->GetComponent<UIEventTrigger>()
        ->onClick.Invoke(At(panel, "UserHead/bt_replace"));
    ASSERT_TRUE(AnsweredAfter("seticon", before));
    // The stored portrait changes with the server's answer. The panel stays open and keeps the new
    // portrait highlighted.
    EXPECT_EQ(user().Icon(), 7);
    EXPECT_EQ(LastToast(), "头像修改成功!");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{7});
}

// --- pictures for a person to look at ---

TEST_F(ProfileScreenTest, PicturesOfTheProfileScreens) {
    OpenUserProfile(user().Uid(), user().Icon(), user().Name().value_or(""), user().Sex(), std::nullopt);
    // ShownUid is 0 until the record has arrived, and a picture taken before that would show an
    // unfilled screen. What the saved pictures look like is not checked here.
    ASSERT_TRUE(
        PumpUntil([&] { return Screen() && Screen()->GetComponent<UserInfoUIMethod>()->ShownUid() != 0; }));
    SavePicture("profile_own");
    Click(Screen(), std::string(kHome) + "head_bg/headImg/bt_headImg");
    SavePicture("portrait_chooser");
    UIManager::GetInstance().HideUI(UIType::userinfo);
    Frame();
    OpenUserProfile(5000000001LL, 7, "远方的星", true, std::string("rankui"));
    ASSERT_TRUE(
        PumpUntil([&] { return Screen() && Screen()->GetComponent<UserInfoUIMethod>()->ShownUid() != 0; }));
    SavePicture("profile_other");
    Click(Screen(), "UserInfo/bt_game");
    SavePicture("profile_game_tier");
    Click(Screen(), "UserInfo/Info_bg/Info_game/bt_gameData");
    SavePicture("profile_game_statistics");
}

}  // namespace
