// The lobby's own steps: first start, login, the first-login screens, the main screen, the
// activity window, mail, ranks, the social screen, the own profile, settings and the update.
#pragma once

#include <string>

#include "WalkFixture.h"

namespace e2e {

// Plays the lobby the way a player would and checks each step on the screen, in the client's own
// data and in what the server side recorded. The methods are legs of one walk over the fixture's
// shared client, m_Lobby and m_Update, so each starts from the screen the leg before left.
// FirstStart and NewAccount lead to the main screen, and the window legs open from there and close
// again at their end. SettingsAndLogout ends at the login screen, and UpdateAndReturn starts the
// client again. An ASSERT leaves only the function it stands in, so a failed leg does not by
// itself stop its caller.
class LobbySteps : public virtual WalkFixture {
protected:
    // First start: the packaged content unpacked, the login screen with its manual panel.
    void FirstStart() {
        StartClient();
        EXPECT_TRUE(fs::exists(m_Data.Path() / "Res")) << "unpacked into the data folder";
        // The start has to stop at the login: with no account entered yet, no main screen may
        // exist.
        EXPECT_EQ(Screen(UIType::main), nullptr);
        Step("login");
    }

    // The manual panel: an account name, a password, the login button.
    void LogIn(const std::string& account) {
        // Looked up without waiting, so the login screen must already be up when this is called.
        engine::GameObject* login = Screen(UIType::login);
        ASSERT_TRUE(login);
        ASSERT_TRUE(Shown(login, "Login"));
        Type(login, "Login/username", account);
        Type(login, "Login/password", kPassword);
        // Nothing is awaited after the click because the outcome depends on the account:
        // NewAccount waits for the nickname panel, UpdateAndReturn for the main screen.
        ClickAt(login, "Login/btn_login");
    }

    // A new account: the nickname panel, then the main screen.
    void NewAccount() {
        // A failed ASSERT in LogIn returns only to here. The wait for the nickname panel is what
        // ends this method when the login did not go through.
        LogIn(kAccount);
        ASSERT_TRUE(FramesUntil([] { return Shown(Screen(UIType::login), "NickNameUI"); }))
            << "the nickname panel";
        // The same reference serves before and after the confirm: the name must be empty now and
        // equal kNickname once the main screen is set up.
        UserData& user = UserData::GetInstance();
        EXPECT_EQ(user.LoginId(), kAccount);
        EXPECT_FALSE(user.Name().has_value()) << "a new account has no name";
        Type(Screen(UIType::login), "NickNameUI/nicknameLayer/nicknama_bg/input_nickname", kNickname);
        Step("nickname");
        ClickAt(Screen(UIType::login), "NickNameUI/nicknameLayer/btn_confirm");
        // The screen, its MainUI and the finished set-up are tested in that order on each poll, so
        // a screen that is not there yet just means another frame.
        ASSERT_TRUE(FramesUntil([] {
            engine::GameObject* main = Screen(UIType::main);
            return main && main->GetComponent<MainUI>() && main->GetComponent<MainUI>()->SetUpDone();
        })) << "the main screen";
        EXPECT_EQ(user.Name(), std::optional<std::string>(kNickname));
        // Read from the server's side, so a name held only by the client fails here. An account
        // missing from the list reads as an empty string and fails the comparison too.
        EXPECT_EQ(World("accounts")["names"].value(kAccount, ""), kNickname) << "the world kept the name";
    }

    // The notice pages, confirmed one by one; then the guide's three pages.
    void NoticeAndGuide() {
        Dump(Screen(UIType::main));
        ASSERT_TRUE(FramesUntil([] {
            return Up(UIType::notice) && Shown(Screen(UIType::notice), "Notice/confirm");
        })) << "the notice after the first login";
        Frames(20);  // its opening tween and first picture
        Dump(Screen(UIType::notice));
        Step("notice");
        // Gives the page index, or -1 when the screen or its controller is missing, so the loop
        // can compare pages without touching a null.
        const auto noticePage = [] {
            engine::GameObject* notice = Screen(UIType::notice);
            auto* controller = notice ? notice->GetComponent<NoticeController>() : nullptr;
            return controller ? controller->m_Index : -1;
        };
        // Ten pages is a ceiling: a notice that refuses to close ends the loop and fails at the
        // assertion after it instead of clicking forever.
        for (int pages = 0; pages < 10 && Up(UIType::notice); ++pages) {
            const int shown = noticePage();
            ClickAt(Screen(UIType::notice), "Notice/confirm");
            // Each confirm must take effect before the next click. From page 0 the wait ends when
            // the index becomes 1; on the last page it ends because the notice goes down.
            FramesUntil([&] { return !Up(UIType::notice) || noticePage() != shown; });
        }
        ASSERT_FALSE(Up(UIType::notice)) << "the notice closed on its last page";
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::guide); })) << "the guide after the notice";
        Frames(15);
        Dump(Screen(UIType::guide));
        Step("guide");
        // The count has to match the guide's pages, since the third click is the one that closes
        // it and the wait below insists on that.
        for (int page = 0; page < 3; ++page)
            ClickAt(Screen(UIType::guide), "guideShow/bt_next");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::guide); })) << "the guide closed after its last page";
        EXPECT_FALSE(UserData::GetInstance().isFirstLogin());
    }

    // Waits for the character, which can arrive after the screen itself is up, then checks the
    // name shown by the head. Call it once MainUI is attached, as it is after NewAccount, and with
    // an account that already bears kNickname.
    void MainScreen() {
        ASSERT_TRUE(FramesUntil([] {
            engine::GameObject* main = Screen(UIType::main);
            return main && main->GetComponent<MainUI>()->Role.Get() != nullptr;
        })) << "the character arrived";
        Frames(10);  // the pictures' bundles open one per frame
        EXPECT_EQ(TextAt(Screen(UIType::main), "mainui/main_user_head/Text"), kNickname);
        Dump(Screen(UIType::main));
        Step("main");
    }

    // The last season's reward comes up by itself on the main screen once the guide is done: its
    // pass, a press on the reward button for each pass, and it closes.
    void SeasonReward() {
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::danreward); })) << "the season reward";
        // The pending flag is waited out before any press, so the presses below go through a
        // reward that has already been fetched.
        ASSERT_TRUE(FramesUntil([] { return !UserData::GetInstance().RankBouns(); })) << "the reward fetched";
        Frames(15);
        Dump(Screen(UIType::danreward));
        Shot("season-reward");
        // The loop stops as soon as the screen closes. With two passes, press 0 leaves the screen
        // up and its second pass is pictured, press 1 closes it, and a third press never happens.
        for (int press = 0; press < 3 && Up(UIType::danreward); ++press) {
            ClickAt(Screen(UIType::danreward), "rewardui/bt_reward");
            Frames(15);
            if (press == 0 && Up(UIType::danreward))
                Shot("season-reward-ranking");
        }
        ASSERT_FALSE(Up(UIType::danreward)) << "the reward screen closed";
        Step("main-after-season-reward");
        EXPECT_FALSE(UserData::GetInstance().RankBouns());
        // The default is true, so a player record without the field counts as still pending and
        // fails.
        EXPECT_FALSE(World("player").value("rankbonus", true)) << "the server cleared the pending reward";
    }

    // The activity window: a daily task's claim, then today's sign-in.
    void SignInAndTasks() {
        OpenFromMain("main_button_sign", UIType::signin);
        engine::GameObject* window = Screen(UIType::signin);
        engine::GameObject* content =
            At(window, "activity/activity_bg/deilytask/Scroll View/Viewport/Content");
        ASSERT_TRUE(content && content->ActiveInHierarchy()) << "the window opens on the daily tasks";
        // The first task ready to be claimed.
        engine::GameObject* claim = nullptr;
        // The search ends at the first match. The label is compared whole, so a row reading 已领取 is
        // not taken for one reading 领取.
        for (std::size_t i = 0; i < content->GetTransform().ChildCount() && !claim; ++i) {
            engine::GameObject* row = &content->GetTransform().GetChild(i)->GetGameObject();
            if (TextAt(row, "bt_getgift/Text") == "领取")
                claim = At(row, "bt_getgift");
        }
        ASSERT_NE(claim, nullptr) << "a task ready to claim";
        // The rows are made again when the claim's answer comes, so they are counted, not held.
        const auto claimed = [window] {
            engine::GameObject* rows =
                At(window, "activity/activity_bg/deilytask/Scroll View/Viewport/Content");
            // Each matching label adds 1, as the comparison yields a bool, and a list that is
            // missing for the moment counts as 0.
            int n = 0;
            for (std::size_t i = 0; rows && i < rows->GetTransform().ChildCount(); ++i)
                n +=
                    TextAt(&rows->GetTransform().GetChild(i)->GetGameObject(), "bt_getgift/Text") == "已领取";
            return n;
        };
        // Tasks may already be claimed before this one, so the check is relative: with 2 claimed
        // now, it waits for 3.
        const int claimedBefore = claimed();
        Step("daily-tasks");
        const std::size_t claims = m_Lobby.CountLobby("recveventgift");
        // The wait for the obtain screen belongs inside the lambda: that screen shows the pack is
        // booked, so the booking falls within ClientBooks. An ASSERT failing in here leaves the
        // lambda only, and the checks after it still run.
        ClientBooks([&] {
            Click(claim, "a task's claim");
            ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("recveventgift") > claims; }));
            // The reply books the pack and then shows what it brought.
            ASSERT_TRUE(FramesUntil([] { return Up(UIType::obtain); })) << "the task's pack";
        });
        EXPECT_TRUE(FramesUntil([&] { return claimed() == claimedBefore + 1; })) << "the task shows 已领取";
        CloseObtained("daily-tasks");

        ClickAt(window, "activity/activity_bg/bt_sign");
        ASSERT_TRUE(FramesUntil([&] { return Shown(window, "activity/activity_bg/signofweek"); }));
        Frames(10);
        // Searched by name among the shown objects, so the step does not depend on which day's
        // entry carries the button.
        engine::GameObject* today = FindShown(At(window, "activity/activity_bg/signofweek"), "bt_signin");
        ASSERT_NE(today, nullptr) << "today's sign-in";
        Step("sign-in");
        // The sign-in sends the same message as the task's claim, so a fresh baseline is needed:
        // if the claim brought the count to 1, only a second message satisfies the wait.
        const std::size_t before = m_Lobby.CountLobby("recveventgift");
        ClientBooks([&] {
            Click(today, "today's sign-in");
            ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("recveventgift") > before; }));
            ASSERT_TRUE(FramesUntil([] { return Up(UIType::obtain); })) << "the day's pack";
        });
        // The search is made anew on each poll instead of asking the old button; the day counts as
        // signed when no shown bt_signin is left.
        EXPECT_TRUE(FramesUntil([&] {
            return FindShown(At(window, "activity/activity_bg/signofweek"), "bt_signin") == nullptr;
        })) << "signed for today";
        Dump(window);
        CloseObtained("sign-in");
        ClickAt(window, "activity/activity_bg/bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::signin); })) << "the window closes";
        Step("main-after-activity");
    }

    // The mail box: the unread mail opened, its attachment claimed.
    void Mail() {
        OpenFromMain("main_button_email", UIType::email);
        engine::GameObject* box = Screen(UIType::email);
        // The list fills after the window opens. Waiting for a child also guarantees that
        // GetChild(0) below has an entry to return.
        ASSERT_TRUE(FramesUntil([&] {
            return At(box, "email/Scroll View/Viewport/Content") &&
                   At(box, "email/Scroll View/Viewport/Content")->GetTransform().ChildCount() > 0;
        })) << "the mail list";
        Frames(10);
        Step("mail");
        // The walk relies on the first entry being a mail with an attachment, since the claim
        // follows straight after opening it.
        engine::GameObject* first =
            &At(box, "email/Scroll View/Viewport/Content")->GetTransform().GetChild(0)->GetGameObject();
        Dump(first);
        ClickAt(first, "bt_click");
        ASSERT_TRUE(FramesUntil([&] { return Shown(box, "email/email_content"); })) << "the mail opened";
        Frames(10);
        Dump(box);
        Step("mail-read");
        ClickAt(box, "email/bt_receive");
        // Either claim message will do, so 1 + 0 and 0 + 1 both pass. The sum is compared with
        // zero and not a baseline, so no mail may have been claimed on this m_Lobby before.
        ASSERT_TRUE(FramesUntil([&] {
            return m_Lobby.CountLobby("recvmail") + m_Lobby.CountLobby("recvonekey") > 0;
        })) << "the attachment claimed";
        Frames(10);
        CloseObtained("mail");
        Step("mail-claimed");
        ClickAt(box, "bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::email); }));
    }

    // Settings: the switches, then the logout back to the login screen.
    void SettingsAndLogout() {
        OpenFromMain("main_button_setting", UIType::setting, 12);
        Step("settings");
        engine::GameObject* settings = Screen(UIType::setting);
        ClickAt(settings, "settingLayer/Music/MusicToggle");
        // The toggle needs frames to handle the click before the stored value is read.
        Frames(2);
        EXPECT_EQ(StorageData::GetInstance().PlayMusic(), 0) << "the music switched off";
        // The second click puts the switch back, so later legs find the setting as it was. Both
        // checks assume the music was on at the start.
        ClickAt(settings, "settingLayer/Music/MusicToggle");
        Frames(2);
        EXPECT_EQ(StorageData::GetInstance().PlayMusic(), 1);
        ClickAt(settings, "settingLayer/GO_logout");
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::login); })) << "back to the login screen";
        Frames(10);
        Step("logout");
    }

    // A later start with a newer version on the server: the update, then the known account goes
    // straight to the main screen.
    void UpdateAndReturn() {
        // The newer folder must be published before the client starts, because the update belongs
        // to the start.
        m_Update.PublishFolder(m_Newer.Path().string());
        StartClient();
        LogIn(kAccount);
        // This account already has its name, so the login must skip the nickname panel that
        // NewAccount went through.
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::main); })) << "straight to the main screen";
        m_BookedByClient.clear();  // the new session's player is the server's
        EXPECT_EQ(UserData::GetInstance().Name(), std::optional<std::string>(kNickname));
        Frames(10);
        Step("main-after-update");
    }

    // The rank lists: tiers, followers, scores.
    void Ranks() {
        OpenFromMain("main_button_rank", UIType::rank);
        engine::GameObject* rank = Screen(UIType::rank);
        // A missing list counts as 0 rows, so the wait below simply goes on until the list exists
        // and has entries.
        const auto rows = [rank] {
            engine::GameObject* content = At(rank, "rankLayer/sv_list/Viewport/Content");
            return content ? content->GetTransform().ChildCount() : 0;
        };
        ASSERT_TRUE(FramesUntil([&] { return rows() > 0; })) << "the tier list";
        Frames(10);
        Step("rank-tiers");
        // Pairs each tab with the message it must send. The check in the loop is an EXPECT, so a
        // tab that stays silent does not keep the next from being tried.
        for (const auto& [tab, message] :
             {std::pair{"bt_fans", "getfollowerrank"}, std::pair{"bt_scores", "getscorerank"}}) {
            const std::size_t asked = m_Lobby.CountLobby(message);
            ClickAt(rank, tab);
            EXPECT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby(message) > asked; })) << tab;
            Frames(15);
            // The tab is a plain character pointer, and adding 3 skips its "bt_": "bt_fans" gives
            // the step "rank-fans". A tab with another prefix would need another offset.
            Step(std::string("rank-") + (tab + 3));
        }
        ClickAt(rank, "bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::rank); }));
    }

    // The social screen: each tab, then the find tab with a search by name.
    void Social() {
        OpenFromMain("main_button_friend", UIType::social);
        engine::GameObject* social = Screen(UIType::social);
        const auto rows = [social] {
            engine::GameObject* content = At(social, "Panel/ListView/Viewport/Content");
            return content ? content->GetTransform().ChildCount() : 0;
        };
        ASSERT_TRUE(FramesUntil([&] { return rows() > 0; })) << "the follow list";
        Frames(10);
        Step("social-follows");
        // The name search filters the list held (no request): rabbit alone.
        Type(social, "Panel/Search/InputField", "rabbit");
        ClickAt(social, "Panel/Search/bt_search");
        // The row count is the only sign that the filter has run, as no message goes out. It also
        // ensures the row read next exists.
        ASSERT_TRUE(FramesUntil([&] { return rows() == 1; })) << "the follows named rabbit";
        EXPECT_EQ(
            TextAt(
                &At(social, "Panel/ListView/Viewport/Content")->GetTransform().GetChild(0)->GetGameObject(),
                "Text_Name"),
            "rabbit");
        Frames(5);
        Step("social-search-name");
        for (const auto& [tab, message] :
             {std::pair{"Toggle_Fans", "getfollower"}, std::pair{"Toggle_Rival", "getrival"}}) {
            const std::size_t asked = m_Lobby.CountLobby(message);
            ClickAt(social, std::string("Panel/") + tab);
            EXPECT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby(message) > asked; })) << tab;
            Frames(15);
            // Adding 7 skips "Toggle_", so "Toggle_Fans" gives the step "social-Fans".
            Step(std::string("social-") + (tab + 7));
        }
        ClickAt(social, "Panel/Toggle_Seek");
        ASSERT_TRUE(FramesUntil([&] { return Shown(social, "Panel/FindFriendsUI/searchUI/bt_find"); }))
            << "the find tab";
        Frames(5);
        // The find takes a player's id (its field says so): a name is refused with a toast and
        // nothing is asked; the id finds the player.
        const char* field = "Panel/FindFriendsUI/searchUI/search/InputField";
        // One baseline serves both searches: the count must still equal it after the name and
        // exceed it after the id. From 0 it stays 0 for "fox" and must pass 0 for "20002".
        const std::size_t searches = m_Lobby.CountLobby("searchuser");
        Type(social, field, "fox");
        ClickAt(social, "Panel/FindFriendsUI/searchUI/bt_find");
        // A refusal sends no message that could be awaited, so a fixed few frames give a wrongly
        // sent request time to show in the count.
        Frames(5);
        EXPECT_EQ(m_Lobby.CountLobby("searchuser"), searches) << "a name is no id";
        engine::GameObject* toast = UIManager::GetInstance().VerifyCommonUI(UIType::toast);
        ASSERT_TRUE(toast && toast->ActiveInHierarchy()) << "the toast";
        EXPECT_EQ(toast->GetComponentInChildren<engine::Text>(true)->GetText(), "请输入ID号查找!");
        Shot("social-find-by-name");
        ClickAt(social, "Panel/FindFriendsUI/searchUI/search/bt_delete");
        Frames(2);
        Type(social, field, "20002");
        ClickAt(social, "Panel/FindFriendsUI/searchUI/bt_find");
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("searchuser") > searches; })) << "the search";
        const char* results = "Panel/FindFriendsUI/searchUI/searchResult/Scroll View/Viewport/Content";
        // The message count shows only that the search was asked; the result row comes later.
        // Exactly one row is expected, and its name ties the id 20002 to fox.
        ASSERT_TRUE(FramesUntil([&] {
            engine::GameObject* content = At(social, results);
            return content && content->GetTransform().ChildCount() == 1 &&
                   TextAt(&content->GetTransform().GetChild(0)->GetGameObject(), "lab_user") == "fox";
        })) << "fox found";
        Frames(10);
        // The toast from the refused name must be gone before the next step is recorded.
        WaitForToastToGo();
        Step("social-find");
        ClickAt(social, "Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::social); }));
    }

    // The own profile's home tab.
    void Profile() {
        ClickAt(Screen(UIType::main), "mainui/main_user_head/main_button_head");
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::userinfo); })) << "the profile";
        Frames(15);
        engine::GameObject* profile = Screen(UIType::userinfo);
        Step("profile");
        ClickAt(profile, "UserInfo/bt_close");
        // Waits until the profile is down, so the next leg starts from the main screen.
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::userinfo); }));
    }
};

}  // namespace e2e
