// The login screen's components: Login turns a distribution channel's login (or an account name typed
// into the manual panel) into a logged-in lobby session and then leads to the nickname panel or to
// the lobby; LoginSelectUI is the small quick-login / phone-login choice panel.
//
// The login parameter string is the one record in which the host hands a channel login over: up to
// six fields joined by '#' (platform, account id, access token, pf, pfkey, pay token). It carries
// tokens: it is kept in memory only (PlatformUtils::LoginParams) and never logged; neither is a
// password typed into the manual panel, nor any argument of a host message.
//
// Thread: main thread only. Lifetime: the components belong to the login screen's object; the
// parameter string (PlatformUtils::LoginParams) and userName live for the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"

// The fields of a login parameter string.
struct LoginParameters {
    std::int32_t platform = 0;
    std::string accountId;
    std::string accessToken;
    std::string pf;
    std::string pfkey;
    std::string paytoken;
};

// Reads a login parameter string: the first field must be a decimal whole number (an optional '-'
// and at least one digit, nothing else) within the 32-bit signed range; missing later fields are
// empty, fields after the sixth are ignored. None for any other first field (the empty string
// included).
std::optional<LoginParameters> ParseLoginParams(std::string_view params);

class Login : public HotFixBehaviour {
public:
    Login() : HotFixBehaviour("Login") {}

    engine::Ref<engine::InputField> username;  // the manual panel's account name (template)
    engine::Ref<engine::InputField> password;  // the manual panel's password (template): checked, never sent
    engine::Ref<engine::GameObject> layer;     // the nickname panel once shown
    engine::Ref<engine::GameObject> _tencentLogin;
    bool isLogin = false;  // the test-account path matched on this screen (builds that enable it)
    std::string pkgName = "com.unity3d.player.UnityPlayer";

    // The account name last taken from the manual panel; lives for the process.
    static inline std::string userName;

    // The host's login callback (also called by Start and by the cached-login check). A string
    // whose first field is no whole number is refused before it is stored (logged without its
    // content) and the channel login is asked for instead; a call while an attempt of this screen
    // is under way is ignored.
    void LoginFromAndroid(const std::string& m_params);
    // The manual panel's login and close buttons (bound in the template).
    void onLoginEvent();
    void onCloseEvent();
    // After getuser: the lobby for an account with a name (an empty one too), else the nickname panel.
    void GetUserInfoAction();
    // The Tencent choice panel and the cached-login check.
    void ShowLoginForTencent();

    // Whether name is one of the build's test accounts and password their shared one (settings of the
    // build; empty ones match nothing). The path that uses it is built only with
    // CLIENT_TEST_ACCOUNT_LOGIN.
    static bool IsTestAccount(std::string_view name, std::string_view password);

    // True from a channel login's connect until its getuser continuation ran.
    bool LoginInProgress() const { return m_InProgress; }

    // Registers Login and LoginSelectUI with their fields and button methods for templates.
    static void RegisterType();

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnDestroy() override;

private:
    // Asks the channel for its login (Start without stored parameters, and after refused ones).
    void StartChannelLogin();
    // What follows getuser on every path: "LoginFinished" is raised, then the routing.
    void AfterUserInfo();
    bool m_InProgress = false;
};

class LoginSelectUI : public HotFixBehaviour {
public:
    LoginSelectUI() : HotFixBehaviour("LoginSelectUI") {}

    engine::Ref<engine::Text> target_tips;
    engine::Ref<engine::GameObject> layer;
    engine::Ref<engine::GameObject> mUICanvas;

    void onQucikLogin();
    void onPhoneLogin();

protected:
    void Awake() override { Init(); }
    void Start() override;
};
