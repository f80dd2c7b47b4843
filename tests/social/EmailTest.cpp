// The mail box over a real lobby session with the loopback server (its world holds two mails: 1
// unread with 200 coins, 2 read with 5 diamonds), and its pure parts: order and dates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LobbyScreenFixture.h"
#include "social/EmailRow.h"
#include "social/EmailUIMethod.h"
#include "ui/ObtainController.h"
#include "ui/UIManager.h"

namespace {

// Each test starts with the server's two mails, 1000 of item 1 and 100 of item 2, which Coin() and
// Diamond() read back. Later totals build on these amounts.
class EmailTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SetUpScreens({"Prefabs/UI/Email/EmailUI.prefab", "Prefabs/UI/Email/listItem.prefab",
                      "Prefabs/UI/SignIn/gift.prefab"});
        Connect();
        // UserData lives as long as the process, so the items of an earlier test are dropped
        // before the fixed amounts are added.
        UserData::GetInstance().SetUserItem(nullptr);
        UserData::GetInstance().AddItem(1, 1000);
        UserData::GetInstance().AddItem(2, 100);
        // Popups can wait behind one another, so hiding a single one may not be enough; the loop
        // runs until none is shown.
        while (UIManager::GetInstance().GetUnderUI(UIType::obtain))
            UIManager::GetInstance().HideUI(UIType::obtain);
    }
    EmailUIMethod* Open() {
        UIManager::GetInstance().ShowEmailUI();
        engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::email);
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr)
            return nullptr;
        auto* mail = screen->GetComponent<EmailUIMethod>();
        // Both mails must have arrived before a test reads rows by index.
        EXPECT_TRUE(PumpUntil([&] { return mail->Rows().size() == 2; }));
        return mail;
    }
    static std::string Label(const engine::Component* button) {
        return TextOf(button->GetGameObject(), "Text");
    }
    // Opens mail id from its row and pumps until the detail view shows.
    void Read(EmailUIMethod& mail, std::int64_t id) {
        // Rows are told apart by title, not by position: id 1 is "welcome" and anything else is
        // taken as "season". The click goes through the button's own listeners, so the detail view
        // opens by way of the server as it does for a player.
        for (engine::GameObject* row : mail.Rows())
            if (TextOf(*row, "lab_title") == (id == 1 ? "welcome" : "season"))
                row->GetTransform()
                    .Find("bt_click")
                    ->GetGameObject()
                    .GetComponent<engine::Button>()
                    ->onClick.Invoke();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(PumpUntil([&] { return mail.IsDetail(); }));
    }
};

TEST_F(EmailTest, TheListShowsUnreadFirstWithTheCountsAndTheButtons) {
    EmailUIMethod* mail = Open();
    ASSERT_NE(mail, nullptr);
    const auto rows = mail->Rows();
    EXPECT_EQ(TextOf(*rows[0], "lab_title"), "welcome");
    EXPECT_TRUE(rows[0]->GetTransform().Find("img_remind")->GetGameObject().ActiveSelf());
    EXPECT_EQ(TextOf(*rows[1], "lab_title"), "season");
    EXPECT_FALSE(rows[1]->GetTransform().Find("img_remind")->GetGameObject().ActiveSelf());
    // Unread mails over all mails. Claiming lowers the first number, while the second stays at 2.
    EXPECT_EQ(mail->lab_emailCount->GetText(), "1/2");
    EXPECT_TRUE(mail->bt_delete->GetGameObject().ActiveSelf()) << "a read mail can be deleted";
    EXPECT_EQ(Label(mail->bt_delete.Get()), "删除已阅");
    // The same button serves both views: over the list it claims everything, and with a mail open
    // its label changes to "领取" for that mail alone.
    EXPECT_EQ(Label(mail->bt_receive.Get()), "一键领取");
    EXPECT_TRUE(UserData::GetInstance().isNewMail());
}

TEST_F(EmailTest, ClaimingOneMailBooksItOnTheReplyAndOpensThePopup) {
    EmailUIMethod* mail = Open();
    ASSERT_NE(mail, nullptr);
    Read(*mail, 1);
    EXPECT_EQ(Label(mail->bt_receive.Get()), "领取");
    EXPECT_TRUE(mail->bt_receive->Interactable());
    EXPECT_EQ(
        mail->GetTransform().Find("email/email_content/Scroll View/Viewport/Content/giftlist")->ChildCount(),
        1u);
    // What this claims depends on the view: with a mail open it is that mail, from the list it is
    // all of them. The view goes back to the list only when the reply has come, so the wait below
    // covers the booking.
    mail->RightClick();
    ASSERT_TRUE(PumpUntil([&] { return !mail->IsDetail(); }));
    // 1000 from the fixture and 200 from the mail, already booked while the popup is still open.
    EXPECT_EQ(UserData::GetInstance().Coin(), 1200);
    EXPECT_NE(UIManager::GetInstance().GetUnderUI(UIType::obtain), nullptr);
    EXPECT_EQ(mail->lab_emailCount->GetText(), "0/2");
    // Mail 2 was read from the start, so claiming mail 1 leaves nothing unread.
    EXPECT_FALSE(UserData::GetInstance().isNewMail());
    // Closing the popup credits nothing more.
    UIManager::GetInstance().GetUnderUI(UIType::obtain)->GetComponent<ObtainController>()->Close();
    Frame();
    EXPECT_EQ(UserData::GetInstance().Coin(), 1200);
}

TEST_F(EmailTest, AClaimWhileAnotherPopupIsOpenIsBookedAtOnceAndItsPopupWaits) {
    auto first = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
    // One piece of item 2 that is only shown. The 105 diamonds expected below are 100 and the 5 of
    // mail 2, so opening a popup books nothing by itself.
    auto gem = std::make_shared<SprotoType::Item>();
    gem->SetId(2);
    gem->SetNum(1);
    first->push_back(gem);
    UIManager::GetInstance().ShowObtain(first);
    ASSERT_NE(UIManager::GetInstance().GetUnderUI(UIType::obtain), nullptr);

    EmailUIMethod* mail = Open();
    ASSERT_NE(mail, nullptr);
    mail->RightClick();  // claim all: 200 coins of mail 1, 5 diamonds of mail 2
    ASSERT_TRUE(server.WaitForRequest("recvonekey", 1, kWait));
    // The first popup is still open here, so the booking cannot hang on the second one being shown
    // or closed.
    ASSERT_TRUE(PumpUntil([] { return UserData::GetInstance().Coin() == 1200; }));
    EXPECT_EQ(UserData::GetInstance().Diamond(), 105);
    EXPECT_EQ(UIManager::GetInstance().ObtainWaiting(), 1u) << "the second popup waits for the first";
    UIManager::GetInstance().GetUnderUI(UIType::obtain)->GetComponent<ObtainController>()->Close();
    // Gives the waiting popup a few frames to take the place of the closed one. The totals are
    // checked again after that, since a booking tied to the popup would show up now.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(UIManager::GetInstance().ObtainWaiting(), 0u);
    EXPECT_EQ(UserData::GetInstance().Coin(), 1200) << "booked once";
    EXPECT_EQ(UserData::GetInstance().Diamond(), 105);
}

TEST_F(EmailTest, CoinsAndDiamondsReachAPlayerWhoHeldNone) {
    UserData::GetInstance().SetUserItem(nullptr);
    auto coins = std::make_shared<SprotoType::Item>();
    coins->SetId(1);
    coins->SetNum(200);
    auto gems = std::make_shared<SprotoType::Item>();
    gems->SetId(2);
    gems->SetNum(5);
    // The coins are listed twice and must add up, 200 + 200 = 400, starting from a player without
    // an item list.
    EmailUIMethod::AddItemData({coins, gems, coins});
    EXPECT_EQ(UserData::GetInstance().Coin(), 400);
    EXPECT_EQ(UserData::GetInstance().Diamond(), 5);
}

TEST_F(EmailTest, AnAttachmentWithoutAnItemRowShowsItsCountAndNoPicture) {
    EmailUIMethod* mail = Open();
    ASSERT_NE(mail, nullptr);
    auto items = std::make_shared<EmailUIMethod::ItemList>();
    auto unknown = std::make_shared<SprotoType::Item>();
    // An id without an item row, so there is no picture to look up; the tile must still come up
    // with its count.
    unknown->SetId(987654);
    unknown->SetNum(3);
    items->push_back(unknown);
    SprotoType::MailTitle header;
    header.SetId(1);
    // Called directly, without opening a mail through the server, as neither of its mails carries
    // such an item.
    mail->ShowMailDetail("text", items, header);
    engine::Transform* gifts =
        mail->GetTransform().Find("email/email_content/Scroll View/Viewport/Content/giftlist");
    ASSERT_EQ(gifts->ChildCount(), 1u);
    engine::GameObject& tile = gifts->GetChild(0)->GetGameObject();
    EXPECT_EQ(TextOf(tile, "Text"), "x3");
    EXPECT_FALSE(tile.GetTransform().Find("Image")->GetGameObject().ActiveSelf());
}

TEST_F(EmailTest, TheMainScreenDotFollowsTheListAndIsSkippedWhenMissing) {
    // Without a main screen under the layer the refresh runs all the same.
    EmailUIMethod* mail = Open();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->lab_emailCount->GetText(), "1/2");
    UIManager::GetInstance().HideUI(UIType::email);
    Frame();

    engine::GameObject* layer = UIManager::GetInstance().GetUILayer(UIOrder::normal);
    // Builds by hand the path down to the dot, from "MainUI(Clone)" to "Image", under the normal
    // layer. The names have to match exactly, because a missing object is passed over silently, as
    // the first half of the test shows.
    engine::GameObject* main = engine::GameObject::Create("MainUI(Clone)", &layer->GetTransform());
    engine::GameObject* group = engine::GameObject::Create("mainui", &main->GetTransform());
    engine::GameObject* button = engine::GameObject::Create("main_button_email", &group->GetTransform());
    engine::GameObject* dot = engine::GameObject::Create("Image", &button->GetTransform());
    // Starts hidden, so that only the refresh on opening the mail box can have turned it on.
    dot->SetActive(false);
    mail = Open();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(dot->ActiveSelf());
    mail->RightClick();  // claims all: every mail read
    ASSERT_TRUE(PumpUntil([&] { return mail->lab_emailCount->GetText() == "0/2"; }));
    EXPECT_FALSE(dot->ActiveSelf());
}

TEST(EmailOrderTest, UnreadFirstThenLaterExpiryAndEqualMailsKeepTheirOrder) {
    struct M {
        std::int64_t id;
        bool read;
        std::int64_t expire;
    };
    // Unread mails are 2, 3, 5 and 6: 5 expires last and leads, and the three that share expiry 10
    // stay in the order given. Then come the read ones, 4 with 90 before 1 and 7 with 50 each. The
    // ties need a stable sort.
    const std::vector<M> given = {{1, true, 50},  {2, false, 10}, {3, false, 10}, {4, true, 90},
                                  {5, false, 30}, {6, false, 10}, {7, true, 50}};
    EmailUIMethod::MailList mails;
    for (const M& m : given) {
        auto title = std::make_shared<SprotoType::MailTitle>();
        title->SetId(m.id);
        title->SetIsread(m.read);
        title->SetExpiretime(m.expire);
        mails.push_back(title);
    }
    EmailUIMethod::SortMails(mails);
    std::vector<std::int64_t> order;
    for (const auto& m : mails)
        order.push_back(m->id());
    EXPECT_EQ(order, (std::vector<std::int64_t>{5, 2, 3, 6, 4, 1, 7}));
}

TEST(EmailDateTest, ExpiryDatesAreShownInUtcPlusEight) {
    // Midnight in UTC+8 is 16:00 UTC of the day before: 1520179200 is 2018-03-04 16:00 UTC and so
    // already the 5th, one second less is still the 4th. -28800 is the first second of 1970 there,
    // and -28801 must round down to the day before, not towards zero. The last pair falls on a
    // leap day.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "1970/1/1"},      {1520179200, "2018/3/5"}, {1520179199, "2018/3/4"},
        {-28800, "1970/1/1"}, {-28801, "1969/12/31"},   {951753600, "2000/2/29"}};
    for (const auto& [seconds, date] : cases)
        EXPECT_EQ(EmailRow::FormatDate(seconds), date) << seconds;
    EXPECT_FALSE(EmailRow::FormatDate(INT64_MAX).empty());  // far outside any date: no overflow
    EXPECT_FALSE(EmailRow::FormatDate(INT64_MIN).empty());
}

}  // namespace
