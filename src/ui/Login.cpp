/*
 * Takes a login from the host or the manual panel through connecting, logging in and fetching the
 * user's data, then on to the lobby or the nickname panel. Start uses stored parameters if there
 * are some and otherwise asks the channel, whose answer arrives in LoginFromAndroid. Both routes
 * join in AfterUserInfo, which raises LoginFinished and lets GetUserInfoAction choose the next
 * screen. The network steps are nested callbacks that hold the screen by Ref, since it may be gone
 * when they run.
 */
#include "ui/Login.h"

#include <charconv>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "settings/BuildSettings.h"
#include "ui/NickNameUI.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kTencentPanel = "Prefabs/UI/Login/LoginForTencent.prefab";

// The fields of a '#'-joined text, empty ones kept.
std::vector<std::string_view> SplitFields(std::string_view text, char separator = '#') {
    // The result has at least one entry, because an empty text yields one empty field;
    // ParseLoginParams relies on this when it reads fields[0]. For example "1#a##b" gives "1",
    // "a", "" and "b". The views point into text, which must outlive them.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        fields.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty())
        return std::nullopt;
    // This check also turns down a lone "-", a leading '+', spaces and trailing letters before any
    // conversion.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Parsing into 64 bits lets the range test see values just outside 32 bits: "2147483647" is
    // accepted, "2147483648" parses but is refused. A number too long even for 64 bits comes back
    // as an error from from_chars.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() ||
        value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The lobby after a named login: main screen, then the server clock and the notice screen.
void OpenLobby() {
    // Each step starts in the callback of the one before, so the login screen stays up until the
    // server time has arrived and the notice screen has been asked for.
    GlobalManager::ShowMain([] {
        RequestManager::GetServerTimeRequest([](std::int64_t, std::int64_t sendtime) {
            GlobalData::ServerTime = sendtime;  // ms since 1970, as the server sends them
            UIManager::GetInstance().ShowNoticeUI();
            UIManager::GetInstance().HideUI(UIType::login);
        });
    });
}

}  // namespace

bool Login::IsTestAccount(std::string_view name, std::string_view password) {
    const std::string_view secret = settings::kTestAccountPassword;
    if (secret.empty() || password != secret)
        return false;
    // A list such as "a,,b" yields an empty middle entry, which is skipped so that it cannot match
    // an empty name.
    for (std::string_view account : SplitFields(settings::kTestAccounts, ','))
        if (!account.empty() && account == name)
            return true;
    return false;
}

std::optional<LoginParameters> ParseLoginParams(std::string_view params) {
    const std::vector<std::string_view> fields = SplitFields(params);
    const std::optional<std::int32_t> platform = ParseWholeNumber(fields[0]);
    if (!platform)
        return std::nullopt;
    LoginParameters parsed;
    parsed.platform = *platform;
    // The order of this table is the order of the fields after the platform: "2#acc#tok" gives
    // platform 2, accountId "acc" and accessToken "tok", and leaves the other three empty. A new
    // field needs an entry here and a higher limit in the loop below, which must not pass the end
    // of the table.
    std::string* const targets[] = {&parsed.accountId, &parsed.accessToken, &parsed.pf, &parsed.pfkey,
                                    &parsed.paytoken};
    for (std::size_t i = 1; i < fields.size() && i <= 5; ++i)
        *targets[i - 1] = std::string(fields[i]);
    return parsed;
}

void Login::Start() {
    // The same routing runs when this event is raised elsewhere, not just at the end of a login
    // started here.
    EventsDispatcher::AddEventListener(NormalEvent::GetUserInfo,
                                       EventListener(this, &Login::GetUserInfoAction));
    if (engine::Transform* loginLayer = GetTransform().Find("Login/loginLayer"))
        loginLayer->GetGameObject().SetActive(false);
    // Parameters kept from an earlier login in this process are used again, without asking the
    // channel.
    if (!PlatformUtils::LoginParams.empty()) {
        LoginFromAndroid(PlatformUtils::LoginParams);
        return;
    }
    StartChannelLogin();
}

void Login::OnDestroy() {
    // Removal names the same object and method that Start added; change the two together.
    EventsDispatcher::RemoveEventListener(NormalEvent::GetUserInfo,
                                          EventListener(this, &Login::GetUserInfoAction));
    HotFixBehaviour::OnDestroy();
}

// The host answers later, not through a return value. Two of the channels are given this object's
// name and the method to call on it, so the text "LoginFromAndroid" must stay equal to the name
// registered in RegisterType.
void Login::StartChannelLogin() {
    const std::string& channel = PlatformUtils::CurrentPlatform();
    const std::string& self = GetGameObject().Name();
    if (channel == "QB_OPPO") {
        PlatformUtils::CallJavaStatic("oppoLogin", self, std::string("LoginFromAndroid"));
    } else if (channel == "QB_XIAOMI") {
        PlatformUtils::CallJavaStatic("miLogin", self, std::string("LoginFromAndroid"));
    } else if (channel == "QB_TENCENT") {
        ShowLoginForTencent();
    } else if (channel == "QB_360") {
        PlatformUtils::CallJava("StartActivity");
    } else if (channel == "QB_UC") {
        PlatformUtils::CallJavaStatic("onLogin");
    }
    // Any other channel: the manual panel as the template lays it out is the way in.
}

void Login::LoginFromAndroid(const std::string& m_params) {
    // The flag is set just before connecting and cleared in AfterUserInfo, so a second host
    // callback in between cannot start another session.
    if (m_InProgress) {
        engine::Log::Warning("login: a channel login is already under way; this one is ignored");
        return;
    }
    std::optional<LoginParameters> parsed = ParseLoginParams(m_params);
    if (!parsed) {
        engine::Log::Error(
            "login: the login parameters were refused (the platform field is no whole number)");
        // The stored copy is cleared only if it is the refused string. When Start made the call,
        // m_params refers to that very string and is empty from here on, so it must not be read
        // below.
        if (PlatformUtils::LoginParams == m_params)
            PlatformUtils::LoginParams.clear();  // a re-login must not stick on them
        StartChannelLogin();
        return;
    }
    // Stored only after parsing succeeded, so that the next login screen finds parameters that can
    // be read. When called from Start this assigns the string to itself, which changes nothing.
    PlatformUtils::LoginParams = m_params;
    engine::Log::Info(fmt::format("login: platform {}, account {}", parsed->platform, parsed->accountId));
    m_InProgress = true;
    engine::Ref<Login> self(this);
    // The parsed fields are moved into the callback because the local variable is gone by the time
    // the connection is up.
    GlobalManager::ConnectTcp([self, login = std::move(*parsed)] {
        RequestManager::LoginAndUserInfo(login.platform, login.accountId, login.accessToken, login.pf,
                                         login.pfkey, login.paytoken, [self] {
                                             // This channel wants the user id, which is read from
                                             // UserData and so can be sent only once the user's
                                             // data has been fetched.
                                             if (PlatformUtils::CurrentPlatform() == "QB_360")
                                                 PlatformUtils::CallJava(
                                                     "SetUserId", UserData::GetInstance().PlatformUserId());
                                             // The reports to the host do not depend on the
                                             // screen; only the step after them needs it to be
                                             // still there.
                                             PlatformUtils::UploadUserData("enterServer");
                                             if (Login* screen = self.Get())
                                                 screen->AfterUserInfo();
                                         });
    });
}

void Login::AfterUserInfo() {
    // Cleared before the event is raised, so that a listener already sees the attempt as finished.
    m_InProgress = false;
    EventsDispatcher::TriggerEvent(NormalEvent::LoginFinished);
    GetUserInfoAction();
}

void Login::GetUserInfoAction() {
    // The test is whether a name is present at all, not whether it has any characters: an empty
    // name still leads to the lobby.
    if (UserData::GetInstance().Name().has_value()) {
        OpenLobby();
        return;
    }
    if (engine::Transform* panel = GetTransform().Find("NickNameUI")) {
        panel->GetGameObject().SetActive(true);
        layer = &panel->GetGameObject();
    }
    // The channel's choice panel is hidden so that it does not stay up together with the nickname
    // panel; on other channels the Ref is empty and nothing happens.
    if (engine::GameObject* tencent = _tencentLogin.Get())
        tencent->SetActive(false);
    engine::Log::Info("=====  enter nickname ===== ");
}

void Login::onLoginEvent() {
    SoundManager::GetInstance().PlaySound("press");
    // An input field missing from the template counts as empty and ends in the same toast as a
    // blank one.
    const std::string name = username ? username->GetText() : std::string();
    const bool hasPassword = password && !password->GetText().empty();
    if (name.empty() || !hasPassword) {
        engine::Log::Info(" === 账号/密码不能为空! ");
        UIManager::GetInstance().ShowToastUI("账号/密码不能为空!");
        return;
    }
#if CLIENT_TEST_ACCOUNT_LOGIN
    // Compared on every press; it opens the session first, like the ordinary path.
    isLogin = IsTestAccount(name, password->GetText());
    if (isLogin) {
        userName = name;
        engine::Log::Info("\n Login with account.");
        engine::Ref<Login> self(this);
        GlobalManager::ConnectTcp([self] {
            RequestManager::LoginAndUserInfo(1, userName, "", "", "", "", [self] {
                if (Login* login = self.Get())
                    login->AfterUserInfo();
            });
        });
        return;
    }
#endif
    // userName is static, so the callbacks below read it without capturing it: the name sent is
    // the one it holds when the connection is up, not a copy made at the press.
    userName = name;
    engine::Log::Info("========== 登录用户 ============" + userName);
    engine::Ref<Login> self(this);
    GlobalManager::ConnectTcp([self] {
        RequestManager::LoginAndUserInfo(1, userName, "", "", "", "", [self] {
            if (Login* login = self.Get())
                login->AfterUserInfo();
        });
    });
    engine::Log::Info("\n Login with free.");
}

void Login::onCloseEvent() {
    if (engine::Transform* panel = GetTransform().Find("Login"))
        panel->GetGameObject().SetActive(false);
    SoundManager::GetInstance().PlaySound("press");
}

// Two things start here independently: loading the panel and asking the host for a cached login.
// The second does not wait for the first, so a login may already be under way when the panel
// arrives.
void Login::ShowLoginForTencent() {
    engine::Ref<Login> self(this);
    LoadManager::CreateInstanceAutoRelease(kTencentPanel, [self](engine::GameObject* panel) {
        if (panel == nullptr) {
            engine::Log::Error(fmt::format("login: no panel arrived for {}", kTencentPanel));
            return;
        }
        Login* login = self.Get();
        if (login == nullptr) {
            engine::Object::Destroy(panel);  // the login screen went away while it loaded
            return;
        }
        // Kept so that GetUserInfoAction can hide the panel later.
        login->_tencentLogin = panel;
        engine::Transform& transform = panel->GetTransform();
        transform.SetParent(&login->GetTransform(), false);
        // Scale and position are reset after parenting, so the panel sits at the login object's
        // origin whatever values the prefab carried.
        transform.SetLocalScale({1.0f, 1.0f, 1.0f});
        transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
        // The helper may capture transform by reference because it is used only inside this
        // callback. The click handler outlives it and therefore copies log and type; log must
        // point to text that lasts, as the literals below do.
        const auto bind = [&transform](const char* path, const char* log, std::int32_t type) {
            // If the button is not found, null is passed on, and without a trigger no handler is
            // bound.
            engine::Transform* button = transform.Find(path);
            if (UIEventTrigger* trigger =
                    UIEventTrigger::Get(button ? &button->GetGameObject() : nullptr, true))
                trigger->onClick = [log, type](engine::GameObject*) {
                    engine::Log::Info(log);
                    PlatformUtils::CallJavaStatic("onLoginType", type);
                };
        };
        bind("img_bg/btn/bt_wechat", "\n 调用微信登录", 2);
        bind("img_bg/btn/bt_qq", "\n 调用QQ登录", 1);
    });
    const std::optional<bool> cached = PlatformUtils::CallJavaStaticBool("isLoginState");
    // No answer from the host counts as no cached login.
    if (cached.value_or(false)) {
        // The text returned goes through the same parsing as a host callback, so it has to be in
        // the '#'-joined form.
        const std::optional<std::string> params = PlatformUtils::CallJavaStaticString("onReLoginEvent");
        engine::Log::Info(fmt::format("\n 是否缓存登录：{}", *cached));
        if (params)
            LoginFromAndroid(*params);
    }
}

void LoginSelectUI::Start() {
    // A child found by this path replaces whatever the template put in layer; if none is found,
    // the template's object stays in use and is not hidden here.
    if (engine::Transform* panel = GetTransform().Find("NickNameUI")) {
        layer = &panel->GetGameObject();
        panel->GetGameObject().SetActive(false);
    }
}

void LoginSelectUI::onQucikLogin() {
    // Shows the nickname panel that Start hid.
    if (layer)
        layer->SetActive(true);
    SoundManager::GetInstance().PlaySound("press");
}

void LoginSelectUI::onPhoneLogin() {
    if (engine::Transform* panel = GetTransform().Find("LoginSelectUI"))
        panel->GetGameObject().SetActive(false);
    SoundManager::GetInstance().PlaySound("press");
}

// Templates and the host reach these members by the strings given here, so the spelling
// "onQucikLogin" has to match the template's. NickNameUI is registered in the same call, since
// both components look for a child panel of that name.
void Login::RegisterType() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Login>("Login")
        .Field("username", &Login::username)
        .Field("password", &Login::password)
        .Method("LoginFromAndroid", &Login::LoginFromAndroid)
        .Method("onLoginEvent", &Login::onLoginEvent)
        .Method("onCloseEvent", &Login::onCloseEvent);
    registry.Register<LoginSelectUI>("LoginSelectUI")
        .Field("target_tips", &LoginSelectUI::target_tips)
        .Field("layer", &LoginSelectUI::layer)
        .Field("mUICanvas", &LoginSelectUI::mUICanvas)
        .Method("onQucikLogin", &LoginSelectUI::onQucikLogin)
        .Method("onPhoneLogin", &LoginSelectUI::onPhoneLogin);
    NickNameUI::RegisterType();
}
