// The chat window (world and private), the chat ticker over the main screen and the mail box, each
// drawn as a frame draws it and saved in the build folder (tests/social/shots/<name>.png), so a
// person can look at them. Pictures come from the source tree's assets and the build's placeholder
// art.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/SpriteDecoder.h"
#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"

#include "ChatScreenSupport.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"
#include "social/ChatRow.h"
#include "social/ChatUI.h"
#include "social/EmailUIMethod.h"
#include "social/MessagesManager.h"
#include "social/MiniChatUI.h"
#include "ui/MainUI.h"
#include "ui/UIComponents.h"
#include "ui/UIManager.h"

namespace {

// Templates from the held loader, pictures decoded from the assets folder.
class PictureLoader final : public ILoadAsset {
public:
    // Keeps a reference, not a copy, so the template loader has to outlive this object.
    explicit PictureLoader(HeldLoader& templates) : m_Templates(templates) {}
    void LoadInstance(const std::string& filename, InstanceAction action) override {
        m_Templates.LoadInstance(filename, std::move(action));
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        m_Templates.LoadInstance(filename, std::move(action));
    }
    // Answers before it returns. The callback runs on failure too: when neither file opens, the
    // sprite stays null and the caller gets that null, so a missing picture doesn't stop the
    // screen from loading.
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind>, AssetAction action,
                           ProgressAction) override {
        // The content's own pictures first, then the placeholder art the build draws ("Art/ui/...").
        std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + filename, std::ios::binary);
        // The prefix is nine characters long, so "Textures/Art/ui/a.png" is looked up as
        // "Art/ui/a.png" under the art folder. A successful open clears the fail state left by the
        // first try, so the check below covers both attempts.
        if (!file && filename.starts_with("Textures/"))
            file.open(std::string(CLIENT_ART_DIR) + "/" + filename.substr(9), std::ios::binary);
        std::shared_ptr<engine::Sprite> sprite;
        if (file) {
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                            std::istreambuf_iterator<char>());
            std::string error;
            sprite = engine::DecodePngSprite(filename, bytes, &error);
        }
        if (action)
            action(sprite);
    }
    // No scene is loaded. The callback still has to run, or a caller waiting for the scene would
    // never go on.
    void LoadScene(const std::string&, std::function<void()> action, ProgressAction) override {
        if (action)
            action();
    }
    // Nothing to release: this loader keeps no sprite of its own and hands out shared pointers.
    void ReleaseRef(const std::string&, bool) override {}

private:
    HeldLoader& m_Templates;
};

std::shared_ptr<SprotoType::Follow> Friend(std::int64_t uid, const char* name, std::int64_t icon, bool sex) {
    auto f = std::make_shared<SprotoType::Follow>();
    f->SetId(uid);
    f->SetName(name);
    f->SetIcon(icon);
    f->SetSex(sex);
    return f;
}

// Fixture for the picture tests: it registers the screens and their templates, fills the global
// user data, and offers Shoot and OpenChat to the tests.
class ChatCaptureTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::InstallUI();
        RegisterUIComponentsOfScreens();
        RegisterChatScreens();
        m_Loader.Synchronous = true;
        for (const char* path : {"Prefabs/UI/Chat/ChatUI.prefab", "Prefabs/UI/Chat/MsgItem.prefab",
                                 "Prefabs/UI/Chat/MsgItem2.prefab", "Prefabs/UI/Chat/MiniChatUI.prefab",
                                 "Prefabs/UI/Email/EmailUI.prefab", "Prefabs/UI/Email/listItem.prefab",
                                 "Prefabs/UI/SignIn/gift.prefab"})
            AddTemplate(m_Loader, path);
        // Set through a raw pointer to a member. Template requests made through m_Pictures are
        // passed on to m_Loader, where the prefabs were added above.
        LoadManager::SetLoadAsset(&m_Pictures);
        UserData::GetInstance().SetIcon(1);
        UserData::GetInstance().SetSex(true);
        // The order matters: the private chat test takes the first row of the window as "rabbit".
        auto follows = std::make_shared<UserData::FollowRecordList>();
        follows->push_back(Friend(20001, "rabbit", 1, false));
        follows->push_back(Friend(20002, "fox", 2, true));
        follows->push_back(Friend(20003, "owl", 5, false));
        UserData::GetInstance().SetUserFollow(follows);
        std::filesystem::create_directories(SHOTS_DIR);
    }
    // Windows are hidden while the UI is still installed, and the base class is torn down last,
    // the reverse of SetUp. The follow list lives in a singleton, so it is cleared here to keep it
    // from reaching the next test.
    void TearDown() override {
        for (UIType type : {UIType::chat, UIType::minichat, UIType::email})
            UIManager::GetInstance().HideUI(type);
        UserData::GetInstance().SetUserFollow(nullptr);
        engine::UninstallUI();
        ScreenTest::TearDown();
    }
    // Draws a frame, saves it and checks that more than the empty canvas shows.
    void Shoot(const std::string& name) {
        // Lets pending layout and start-up work run before the picture is taken.
        Tick(3);
        std::string error;
        const auto shot = engine::CaptureScreen(&error);
        // A fatal assertion leaves only this helper. The calling test carries on with its next
        // line, though it is marked as failed.
        ASSERT_TRUE(shot) << error;
        const std::string file = std::string(SHOTS_DIR) + "/" + name + ".png";
        ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
        std::set<std::uint32_t> colours;
        // Looks at every third pixel in both directions, about one in nine, which is enough to
        // count colours and much cheaper than reading them all.
        for (int y = 0; y < shot->height; y += 3)
            for (int x = 0; x < shot->width; x += 3) {
                const auto p = shot->At(x, y);
                // Packs a colour into one number so the set can compare it: red 255, green 128,
                // blue 0 becomes 0xFF8000. Alpha is left out.
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 8u) << name;
        std::printf("screen picture: %s\n", file.c_str());
    }
    // A window whose follow reply has come (the reply path is the session tests' part).
    ChatUI* OpenChat() {
        UIManager::GetInstance().ShowChatUI(std::nullopt);
        ChatUI* window = UIManager::GetInstance().GetUnderUI(UIType::chat)->GetComponent<ChatUI>();
        Tick();  // it starts
        // Called by hand in place of the reply, and only after the tick above, so the window has
        // started before its rows are built.
        window->InitFriendList();
        return window;
    }

    // Members are built before SetUp runs and destroyed after TearDown, so the player and the
    // loader are there for both. m_Loader belongs to the base class and therefore exists before
    // m_Pictures refers to it.
    ScopedPlayer player{ScopedPlayer::NextUid(), "tester"};
    PictureLoader m_Pictures{m_Loader};
};

TEST_F(ChatCaptureTest, ChatWindowWorldAndPrivate) {
    ChatDataManager& store = ChatDataManager::Instance();
    const std::int64_t self = UserData::GetInstance().Uid();
    store.AddWordMsg(20002, true, 2, "fox", "谁来组队？今晚八点竞技场");
    store.AddWordMsg(self, true, 1, "tester", "我来！");
    store.AddWordMsg(20003, false, 5, "owl", "<b>not bold</b> — tags show as typed");
    store.AddWordMsg(20001, false, 1, "rabbit", "good luck everyone");
    ChatUI* window = OpenChat();
    window->ShowWorldChats();
    Shoot("chat_world");

    // All three lines go to the partner 20001. Only "hello!" has the partner as its sender, so the
    // picture shows both sides of the talk. The std::string wrapper makes the comparison one of
    // text; two bare char pointers would be compared by address.
    for (const char* line : {"hi rabbit", "hello!", "ready for a match?"})
        store.InsertDbDataByID(20001, std::string(line) == "hello!" ? 20001 : self,
                               std::string(line) == "hello!" ? "rabbit" : "tester", line);
    store.AddMsgByID(20002, 20002, "fox", "unread");
    ChatRow* rabbit = window->Rows()[0];
    // Switched on after the history is stored, so there are lines to read when the conversation
    // opens.
    rabbit->GetGameObject().GetComponent<engine::Toggle>()->SetIsOn(true);
    window->ShowRedDot(20002, true);
    const UserData& user = UserData::GetInstance();
    // Put straight into the view without going through the store or a send, so that the pending
    // and failed looks can be shown side by side without a server.
    window->msgDrag->AddMsgItem(user.Uid(), user.Icon(), user.Sex(), "tester", "on my way", true,
                                MessagesManager::LineState::Pending);
    window->msgDrag->AddMsgItem(user.Uid(), user.Icon(), user.Sex(), "tester", "this one did not go out",
                                true, MessagesManager::LineState::Failed);
    // The two lines with a state are the newest, so the view has to be at its end for the picture
    // to include them.
    window->SkipToBottomShow();
    Shoot("chat_private");
}

TEST_F(ChatCaptureTest, TickerOverTheMainScreen) {
    // The fixture's SetUp neither registers the main screen nor adds its template, so this test
    // does both before showing it.
    MainUI::RegisterType();
    AddTemplate(m_Loader, "Prefabs/UI/MainUI.prefab");
    ChatDataManager& store = ChatDataManager::Instance();
    store.AddWordMsg(20002, true, 2, "fox", "谁来组队？今晚八点竞技场");
    // Markup in both the name and the text. The text opens with a closing tag, which could end a
    // colour set around it if it were read as markup.
    store.AddWordMsg(20003, false, 5, "<color=#FF0000FF>GM</color>", "</color><b>free gems</b>");
    store.AddWordMsg(20001, false, 1, "rabbit", "good luck everyone");
    UIManager::GetInstance().ShowMainUI();
    Tick(2);  // the main screen starts and shows the ticker
    // Shown by hand only if the main screen has not already done so.
    if (UIManager::GetInstance().GetUnderUI(UIType::minichat) == nullptr)
        UIManager::GetInstance().ShowMiniChatUI();
    ASSERT_NE(UIManager::GetInstance().GetUnderUI(UIType::main), nullptr);
    Shoot("ticker_main");
    // TearDown hides the chat, ticker and mail windows but not the main screen, so it is hidden
    // here.
    UIManager::GetInstance().HideUI(UIType::main);
}

TEST_F(ChatCaptureTest, MailListAndDetail) {
    UIManager::GetInstance().ShowEmailUI();
    auto* mail = UIManager::GetInstance().GetUnderUI(UIType::email)->GetComponent<EmailUIMethod>();
    Tick(10);  // it opens and grows in; the list is the server's part
    // Read and unread mails are mixed so that one picture shows both looks.
    const std::vector<std::tuple<std::int64_t, const char*, const char*, bool, std::int64_t>> mails = {
        {1, "welcome", "a gift for you", false, 1520179200},
        {2, "season", "season rewards", true, 1530179200},
        {3, "系统邮件", "维护补偿", false, 1540179200},
    };
    for (const auto& [id, title, subhead, read, expire] : mails) {
        auto m = std::make_shared<SprotoType::MailTitle>();
        m->SetId(id);
        m->SetTitle(title);
        m->SetSubhead(subhead);
        m->SetIsread(read);
        m->SetExpiretime(expire);
        mail->Mails.push_back(m);
    }
    // Mails was filled directly, so the list is refreshed once all three entries are in.
    mail->RefreshList();
    Shoot("mail_list");

    auto items = std::make_shared<EmailUIMethod::ItemList>();
    // Two attachments: item 1 with a count of 200 and item 2 with a count of 5, so a long and a
    // short number can be compared.
    for (auto [id, num] : {std::pair{1, 200}, std::pair{2, 5}}) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        items->push_back(item);
    }
    // Opens the detail with the first mail as its header; the body and items are passed in here
    // rather than fetched.
    mail->ShowMailDetail("Welcome to the arena. Here is a small gift to start with.", items, *mail->Mails[0]);
    Shoot("mail_detail");
}

}  // namespace
