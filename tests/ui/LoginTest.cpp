// The login screen and its nickname panel headless, from their real template, against a scripted
// host: the parameter string, the per-channel start, the manual panel's checks, the routing after
// getuser, the nickname checks and the rename that fails.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "platform/host/ScriptedHost.h"

#include "LobbyScreenSupport.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "ui/Login.h"
#include "ui/NickNameUI.h"
#include "ui/UIEventTrigger.h"

namespace {

// Follows a login from its raw text to the nickname panel. Two table tests pin down the pure
// functions, ParseLoginParams and CheckNickName, without any screen. The fixtures then open the
// real screen against a scripted host, whose channel answer decides what the login component does
// when it starts, while the static PlatformUtils::LoginParams holds a string that bypasses the
// channel. GetUserInfoAction is the fork after that: a user without a name gets the nickname
// panel, and a user with one goes on to the lobby. Channel and LoginParams must therefore be set
// before Open, because the component reads them as it starts.
TEST(LoginParamsTest, ParseTable) {
    // An expected value of nullopt means the whole string is refused.
    struct Case {
        std::string text;
        std::optional<LoginParameters> expected;
    };
    const auto fields = [](std::int32_t platform, const char* a, const char* b, const char* c, const char* d,
                           const char* e) { return LoginParameters{platform, a, b, c, d, e}; };
    // The platform must be an optional minus and digits that fit 32 bits, so 2147483647 passes and
    // 2147483648 does not; a plus sign or a space is refused. Fields left out become empty, as in
    // "3#a##c", where accessToken, pfkey and paytoken are empty. A sixth text field is dropped,
    // and "7" needs no separator.
    const Case cases[] = {
        {"7#", fields(7, "", "", "", "", "")},
        {"7", fields(7, "", "", "", "", "")},
        {"3#a#b#c#d#e#f", fields(3, "a", "b", "c", "d", "e")},
        {"3#a##c", fields(3, "a", "", "c", "", "")},
        {"-5#x", fields(-5, "x", "", "", "", "")},
        {"2147483647#x", fields(2147483647, "x", "", "", "", "")},
        {"-2147483648#x", fields(-2147483648, "x", "", "", "", "")},
        {"#abc", std::nullopt},
        {"x#1", std::nullopt},
        {"", std::nullopt},
        {"-#a", std::nullopt},
        {"+3#a", std::nullopt},
        {" 3#a", std::nullopt},
        {"3 #a", std::nullopt},
        {"2147483648#a", std::nullopt},
        {"-2147483649#a", std::nullopt},
        {"99999999999999999999#a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const std::optional<LoginParameters> parsed = ParseLoginParams(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        // The assertion above has settled that both sides agree, so a refused string has no fields
        // left to compare.
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->platform, c.expected->platform);
        EXPECT_EQ(parsed->accountId, c.expected->accountId);
        EXPECT_EQ(parsed->accessToken, c.expected->accessToken);
        EXPECT_EQ(parsed->pf, c.expected->pf);
        EXPECT_EQ(parsed->pfkey, c.expected->pfkey);
        EXPECT_EQ(parsed->paytoken, c.expected->paytoken);
    }
}

// The length limit depends on the content: 12 units for plain letters, but 7 as soon as a Chinese
// character occurs. "ab小明cdefg" has nine units and is too long, although nine letters would pass.
// The minimum is two in both cases.
TEST(NickNameCheckTest, Table) {
    WordCheck words;  // an empty list: only the space counts as illegal
    struct Case {
        std::string name;
        NickNameCheck expected;
    };
    // Illegal characters win over length: eight Chinese characters are too long, but the same
    // eight with a trailing space are reported as illegal.
    const Case cases[] = {
        {"小明", NickNameCheck::Ok},
        {"小", NickNameCheck::TooShort},
        {"一二三四五六七", NickNameCheck::Ok},
        {"一二三四五六七八", NickNameCheck::TooLong},
        {"abcdefghijkl", NickNameCheck::Ok},
        {"abcdefghijklm", NickNameCheck::TooLong},
        {"a1", NickNameCheck::Ok},
        {"a", NickNameCheck::TooShort},
        {"ab小明cdefg", NickNameCheck::TooLong},
        {"a b", NickNameCheck::Illegal},
        {"一二三四五六七八 ", NickNameCheck::Illegal},
        {"", NickNameCheck::Empty},
        {"😀", NickNameCheck::Ok},  // two UTF-16 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(CheckNickName(c.name, &words), c.expected);
    }
    // Both ends of the range belong to it: U+4E00 and U+9FA5 count, and the next code point does
    // not.
    EXPECT_TRUE(NickNameUI::isChinese(U'\u4E00'));
    EXPECT_TRUE(NickNameUI::isChinese(U'\u9FA5'));
    EXPECT_FALSE(NickNameUI::isChinese(U'\u9FA6'));
    EXPECT_FALSE(NickNameUI::checkString("abc"));
}

// Adds a scripted host to the lobby fixture and starts each test on the "desktop" channel, which
// makes no login call of its own. Tests that need another channel call Channel before Open.
class LoginTest : public LobbyScreenTest {
protected:
    std::shared_ptr<platform::ScriptedHost> host = std::make_shared<platform::ScriptedHost>();
    // Puts the host in place for the life of the fixture. It is initialised from host, so it has
    // to stay declared after it.
    platform::ScopedHost scoped{host};
    UserData& user = UserData::GetInstance();

    void SetUp() override {
        LobbyScreenTest::SetUp();
        // Static, so a string left by an earlier test would start a login as soon as the screen
        // opens.
        PlatformUtils::LoginParams.clear();
        Channel("desktop");
    }
    void TearDown() override {
        PlatformUtils::LoginParams.clear();
        PlatformUtils::ResetCurrentPlatform();
        LobbyScreenTest::TearDown();
    }
    // Sets the host's answer and then drops the remembered platform, so that the next look at the
    // channel asks the host again. Without the reset the earlier channel would stay in force.
    void Channel(const std::string& name) {
        host->Answer("getChannel", name);
        PlatformUtils::ResetCurrentPlatform();
    }
    // Opens the login screen and lets its component start.
    Login* Open() {
        // The loader does not hold instance loads by default, so the screen is already there when
        // this call returns. The frame below then starts its component, which is where the channel
        // login happens.
        ui.LoadingLoginUI(nullptr);
        engine::GameObject* screen = ui.GetUnderUI(UIType::login);
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        Tick(1);
        return screen->GetComponent<Login>();
    }
    // The names of the host calls in order, without getChannel. That call is a question about the
    // platform and would blur the lists of login calls.
    std::vector<std::string> HostMethods() const {
        std::vector<std::string> methods;
        for (const platform::HostCall& call : host->Calls)
            if (call.Method != "getChannel")
                methods.push_back(call.Method);
        return methods;
    }
    // Gives null both when the path leads nowhere and when the object there has no input field.
    static engine::InputField* Field(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        return object ? object->GetComponent<engine::InputField>() : nullptr;
    }
};

TEST_F(LoginTest, StartWithStoredParametersAsksNoChannel) {
    // This channel would normally make a host call and load an additional panel, so the absence of
    // both shows that the stored parameters took over.
    Channel("QB_TENCENT");
    PlatformUtils::LoginParams = "3#acc#token#pf#pfkey#pay";
    engine::LogCapture log;
    Login* login = Open();
    ASSERT_TRUE(login);
    EXPECT_TRUE(HostMethods().empty()) << "no channel call";
    EXPECT_FALSE(m_Loader.WasRequested("Prefabs/UI/Login/LoginForTencent.prefab")) << "no Tencent panel";
    EXPECT_TRUE(login->LoginInProgress());
    EXPECT_TRUE(log.Contains("platform 3, account acc"));
    // The account may appear in the log, the rest may not. "3#acc" is in the list because it would
    // reveal the raw string being written out whole.
    for (const char* secret : {"token", "pfkey", "pay", "3#acc"})
        EXPECT_FALSE(log.Contains(secret)) << secret << " is never logged";
    EXPECT_FALSE(ActiveAt(&login->GetGameObject(), "Login/loginLayer")) << "hidden at start";
}

// Opens the screen anew for each channel and compares the first host call, its kind and its
// arguments, together with the panel that belongs to one channel only.
TEST_F(LoginTest, StartAsksEachChannelForItsLogin) {
    struct Case {
        const char* channel;
        std::vector<std::string> methods;
        bool isStatic;
        std::vector<platform::HostArg> args;
    };
    // The two channels with arguments tell the host where to deliver its answer: the object name
    // and the method to call on it. "LoginUI(Clone)" is the template's name with the suffix the
    // loader adds to an instance.
    const Case cases[] = {
        {"QB_OPPO", {"oppoLogin"}, true, {std::string("LoginUI(Clone)"), std::string("LoginFromAndroid")}},
        {"QB_XIAOMI", {"miLogin"}, true, {std::string("LoginUI(Clone)"), std::string("LoginFromAndroid")}},
        {"QB_TENCENT", {"isLoginState"}, true, {}},
        {"QB_360", {"StartActivity"}, false, {}},
        {"QB_UC", {"onLogin"}, true, {}},
        {"desktop", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // The previous case's screen has to go first, with a frame to finish, or the next Open
        // could find the old component.
        ui.ClearAllUnderUseUI();
        Tick(1);
        Channel(c.channel);
        // Both records are emptied just before opening, so what they hold afterwards comes from
        // this start alone.
        host->Calls.clear();
        m_Loader.Requested.clear();
        Login* login = Open();
        ASSERT_TRUE(login);
        EXPECT_EQ(HostMethods(), c.methods);
        if (!c.methods.empty()) {
            const platform::HostCall* call = host->LastCall(c.methods.front());
            ASSERT_TRUE(call);
            EXPECT_EQ(call->Static, c.isStatic);
            EXPECT_EQ(call->Args, c.args);
        }
        const bool tencent = std::string(c.channel) == "QB_TENCENT";
        EXPECT_EQ(m_Loader.WasRequested("Prefabs/UI/Login/LoginForTencent.prefab"), tencent);
        EXPECT_EQ(login->_tencentLogin.Get() != nullptr, tencent);
        // Asking the host is not yet a login. The flag stays down until a parameter string has
        // been accepted.
        EXPECT_FALSE(login->LoginInProgress());
    }
}

// A host that reports an existing login is asked for its parameters at once, and they go through
// without a press. The panel's buttons must work all the same.
TEST_F(LoginTest, TencentButtonsAndACachedLogin) {
    Channel("QB_TENCENT");
    host->Answer("isLoginState", true);
    host->Answer("onReLoginEvent", std::string("9#cached#tok"));
    Login* login = Open();
    ASSERT_TRUE(login);
    EXPECT_EQ(PlatformUtils::LoginParams, "9#cached#tok") << "the cached login went through";
    EXPECT_TRUE(login->LoginInProgress());
    ASSERT_TRUE(login->_tencentLogin.Get()) << "the panel is still shown";
    // Each button passes its own number to the host: 2 for bt_wechat and 1 for bt_qq.
    for (const auto& [path, type] :
         {std::pair{"img_bg/btn/bt_wechat", 2}, std::pair{"img_bg/btn/bt_qq", 1}}) {
        auto* trigger = At(login->_tencentLogin.Get(), path)->GetComponent<UIEventTrigger>();
        ASSERT_TRUE(trigger) << path;
        trigger->onClick.Invoke(nullptr);
        const platform::HostCall* call = host->LastCall("onLoginType");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->Args, std::vector<platform::HostArg>{platform::HostArg(type)});
    }
    // The nickname branch hides the panel.
    user.SetName(std::nullopt);
    login->GetUserInfoAction();
    EXPECT_FALSE(login->_tencentLogin->ActiveSelf());
    EXPECT_TRUE(ActiveAt(&login->GetGameObject(), "NickNameUI"));
}

// The platform part "x" is not a number, so the string is refused. It must also be cleared, since
// a stored string is preferred to the channel and would be refused again at each start.
TEST_F(LoginTest, ARefusedParameterStringIsNotKeptAndTheChannelIsAsked) {
    Channel("QB_OPPO");
    PlatformUtils::LoginParams = "x#secret-account#secret-token";
    engine::LogCapture log;
    Login* login = Open();
    ASSERT_TRUE(login);
    EXPECT_TRUE(PlatformUtils::LoginParams.empty()) << "a re-login does not stick on it";
    EXPECT_EQ(HostMethods(), std::vector<std::string>{"oppoLogin"}) << "the channel login follows";
    EXPECT_FALSE(login->LoginInProgress());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "refused"));
    EXPECT_FALSE(log.Contains("secret")) << "logged without its content";

    // The host's callback with a bad string is refused the same way.
    host->Calls.clear();
    login->LoginFromAndroid("");
    EXPECT_EQ(HostMethods(), std::vector<std::string>{"oppoLogin"});
    EXPECT_TRUE(PlatformUtils::LoginParams.empty());
}

TEST_F(LoginTest, TheHostsLoginCallbackReachesTheScreenByItsObjectName) {
    Channel("QB_OPPO");
    // The host addresses objects by name, and this component does the receiving. It sits on an
    // object of its own, apart from the login screen it has to reach.
    engine::GameObject* bridge = engine::GameObject::Create("Bridge");
    bridge->AddComponent<PlatformUtils>();  // the receiver of the host's calls back
    Login* login = Open();
    ASSERT_TRUE(login);
    engine::LogCapture log;
    host->Deliver("LoginUI(Clone)", "LoginFromAndroid", "5#acc-5#tok-5#pf-5#key-5#pay-5");
    // The result is read after a frame, which gives the delivered call its turn on the main
    // thread.
    Tick(1);
    EXPECT_EQ(PlatformUtils::LoginParams, "5#acc-5#tok-5#pf-5#key-5#pay-5");
    EXPECT_TRUE(login->LoginInProgress());
    for (const char* secret : {"tok-5", "key-5", "pay-5", "5#acc"})
        EXPECT_FALSE(log.Contains(secret)) << secret << " is never logged";
}

// The first string accepted wins: it stays in LoginParams, and the second is neither stored nor
// written to the log.
TEST_F(LoginTest, ASecondChannelLoginWhileOneIsUnderWayIsIgnored) {
    Login* login = Open();
    ASSERT_TRUE(login);
    login->LoginFromAndroid("1#first");
    ASSERT_TRUE(login->LoginInProgress());
    engine::LogCapture log;
    login->LoginFromAndroid("2#second");
    EXPECT_EQ(PlatformUtils::LoginParams, "1#first");
    EXPECT_TRUE(log.Contains("already under way"));
    EXPECT_FALSE(log.Contains("second"));
}

TEST_F(LoginTest, TheManualPanelNeedsANameAndAPassword) {
    Login* login = Open();
    ASSERT_TRUE(login);
    engine::GameObject* screen = &login->GetGameObject();
    ASSERT_TRUE(ActiveAt(screen, "Login")) << "the way in on an ordinary channel";
    engine::InputField* name = Field(screen, "Login/username");
    engine::InputField* password = Field(screen, "Login/password");
    ASSERT_TRUE(name && password);
    EXPECT_EQ(password->GetContentType(), engine::InputField::ContentType::Password);
    struct Case {
        const char* name;
        const char* password;
    };
    for (const Case& c : {Case{"", "pw"}, Case{"alice", ""}, Case{"", ""}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        // userName is static and is set on a successful press. A marker value in it shows that a
        // refused press left it alone, which an empty string could not show for the cases without
        // a name.
        Login::userName = "before";
        name->SetText(c.name);
        password->SetText(c.password);
        login->onLoginEvent();
        EXPECT_EQ(Login::userName, "before") << "nothing taken, nothing sent";
        engine::GameObject* toast = ui.VerifyCommonUI(UIType::toast);
        ASSERT_TRUE(toast && toast->ActiveSelf());
    }
    // The capture starts before the password is typed, so it covers the whole accepted press.
    engine::LogCapture log;
    name->SetText("alice");
    password->SetText("hunter2");
    login->onLoginEvent();
    EXPECT_EQ(Login::userName, "alice");
    EXPECT_FALSE(log.Contains("hunter2")) << "the password is never logged";
    login->onCloseEvent();
    EXPECT_FALSE(ActiveAt(screen, "Login"));
}

// Even an empty name and password must not match as a test account. The two log lines tell the
// paths apart, and isLogin stays false on the ordinary one.
TEST_F(LoginTest, WithoutTestAccountsEveryPressTakesTheOrdinaryPath) {
    EXPECT_FALSE(Login::IsTestAccount("", ""));
    EXPECT_FALSE(Login::IsTestAccount("tester", ""));
    Login* login = Open();
    ASSERT_TRUE(login);
    engine::GameObject* screen = &login->GetGameObject();
    Field(screen, "Login/username")->SetText("tester");
    Field(screen, "Login/password")->SetText("pw");
    engine::LogCapture log;
    login->onLoginEvent();
    EXPECT_TRUE(log.Contains("Login with free."));
    EXPECT_FALSE(log.Contains("Login with account."));
    EXPECT_FALSE(login->isLogin);
}

TEST_F(LoginTest, AfterGetuserANameOpensTheLobbyAndNoNameTheNicknamePanel) {
    Login* login = Open();
    ASSERT_TRUE(login);
    engine::GameObject* screen = &login->GetGameObject();

    // No name at all, as opposed to the empty one further down, is what leads to the nickname
    // panel. Neither the scene nor the main screen may be touched yet.
    user.SetName(std::nullopt);
    login->GetUserInfoAction();
    EXPECT_TRUE(ActiveAt(screen, "NickNameUI"));
    EXPECT_EQ(login->layer.Get(), At(screen, "NickNameUI"));
    EXPECT_TRUE(m_Loader.Scenes.empty());
    EXPECT_FALSE(ui.GetUnderUI(UIType::main));

    user.SetName(std::string());  // an empty name counts as a name
    login->GetUserInfoAction();
    EXPECT_EQ(m_Loader.Scenes, std::vector<std::string>{"scene/Start"});
    EXPECT_TRUE(ui.GetUnderUI(UIType::main));
    // The login screen is looked for after one more frame, once the switch to the main screen has
    // had time to finish.
    Tick(1);
    EXPECT_FALSE(ui.GetUnderUI(UIType::login)) << "the main screen replaced the login screen";
}

// Brings the login screen to the point where the nickname panel is open, by running
// GetUserInfoAction for a user without a name. A failed assertion in SetUp keeps the test body
// from running, so the tests can use nick and screen unchecked.
class NickNameTest : public LoginTest {
protected:
    NickNameUI* nick = nullptr;
    engine::GameObject* screen = nullptr;

    void SetUp() override {
        LoginTest::SetUp();
        Login* login = Open();
        ASSERT_TRUE(login);
        screen = &login->GetGameObject();
        user.SetName(std::nullopt);
        login->GetUserInfoAction();
        // The component sits on the login screen's own object, not on the "NickNameUI" child that
        // it shows and hides.
        nick = screen->GetComponent<NickNameUI>();
        ASSERT_TRUE(nick && nick->m_InputField);
    }
};

TEST_F(NickNameTest, TheRandomNameComesFromTheList) {
    ASSERT_TRUE(nick->nickArray);
    EXPECT_GE(nick->nickArray->size(), 10u);
    nick->onRandomEvent();
    const std::string drawn = nick->m_InputField->GetText();
    EXPECT_NE(std::find(nick->nickArray->begin(), nick->nickArray->end(), drawn), nick->nickArray->end());
    // Takes the list away and leaves a known text in the field; a press that still wrote something
    // would overwrite it.
    nick->nickArray.reset();
    nick->m_InputField->SetText("kept");
    nick->onRandomEvent();
    EXPECT_EQ(nick->m_InputField->GetText(), "kept") << "without a list the button does nothing";
}

TEST_F(NickNameTest, ARefusedNameKeepsThePanelAndMarksAFirstLogin) {
    struct Case {
        const char* name;
        const char* toast;
        const char* fieldAfter;
    };
    // An illegal name stays in the field so it can be corrected, whereas a name of the wrong
    // length is cleared. "abcdefghijklm" has 13 letters, one over the limit.
    const Case cases[] = {
        {"a b", "昵称存在非法字符!", "a b"},
        {"", "昵称不能为空!", ""},
        {"abcdefghijklm", "昵称长度超出，请重新输入!", ""},
        {"小", "昵称长度太短，请重新输入!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowered before each press, so finding it raised proves that this very press set it, even
        // though the name was refused.
        user.SetIsFirstLogin(false);
        nick->m_InputField->SetText(c.name);
        nick->onConfirmEvent();
        EXPECT_TRUE(user.isFirstLogin()) << "set before any check";
        EXPECT_EQ(nick->m_InputField->GetText(), c.fieldAfter);
        EXPECT_TRUE(ActiveAt(screen, "NickNameUI"));
        engine::GameObject* toast = ui.VerifyCommonUI(UIType::toast);
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->GetComponentInChildren<engine::Text>()->GetText(), c.toast);
    }
}

// Confirming a valid name hides the screen and puts a handler of its own in the single error slot.
// An error must undo both: the screen returns and the slot gets its former handler back.
TEST_F(NickNameTest, ARenameErrorBringsTheLoginScreenAndThePanelBack) {
    // Makes sure an ordinary error handler is in the slot, so there is something for the rename to
    // hand back.
    RequestManager::EnsureRegistered();
    const MainThreadCallBack before = UserHelper::GetInstance().GetCallBack(EmitType::ERRORCODE);
    ASSERT_TRUE(before);
    nick->m_InputField->SetText("小明");
    nick->onConfirmEvent();
    EXPECT_FALSE(screen->ActiveSelf()) << "hidden while the rename is pending";
    // Fetched again after the confirm, because the slot now holds the rename's handler. The local
    // copy stays valid while its own run gives the slot away.
    MainThreadCallBack handler = UserHelper::GetInstance().GetCallBack(EmitType::ERRORCODE);
    ASSERT_TRUE(handler);
    handler(std::any(std::int64_t{1001}));
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_TRUE(ActiveAt(screen, "NickNameUI"));
    engine::GameObject* dialog = ui.VerifyCommonUI(UIType::tipsone);
    ASSERT_TRUE(dialog && dialog->ActiveSelf()) << "the error dialog shows over them";
    // The error slot is handed back: a later error only shows its dialog.
    ui.HideUI(UIType::tipsone);
    nick->onCloseEvent();
    // Hidden by hand this time, so that a rename handler still in the slot would give itself away
    // by showing the screen again.
    screen->SetActive(false);
    UserHelper::GetInstance().GetCallBack(EmitType::ERRORCODE)(std::any(std::int64_t{1002}));
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_TRUE(ui.VerifyCommonUI(UIType::tipsone)->ActiveSelf());
    // Shown again, because the last part checks that closing the panel leaves the screen visible.
    screen->SetActive(true);

    // A close hides the panel; the login screen stays.
    nick->onCloseEvent();
    EXPECT_FALSE(ActiveAt(screen, "NickNameUI"));
    EXPECT_TRUE(screen->ActiveSelf());
}

}  // namespace
