/*
 * Tests two objects that answer platform calls by method name: one answers from fixed settings,
 * the other from a script that also records the calls and can send messages back to a receiver.
 * Both give a HostResult, where std::monostate stands for no value. The current host is shared
 * state, which ScopedHost replaces for the length of a block.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/ScriptedHost.h"

using platform::DesktopHost;
using platform::DesktopHostSettings;
using platform::HostResult;
using platform::ScriptedHost;

TEST(DesktopHostTest, AnswersComeFromItsSettings) {
    DesktopHost host(DesktopHostSettings{"QB_OPPO", "device-42", "1#acc#access-secret#pf#key#pay-secret"});
    struct Case {
        const char* method;
        HostResult expected;
    };
    const std::vector<Case> cases = {
        {"getChannel", std::string("QB_OPPO")},
        {"getIMEI", std::string("device-42")},
        {"onReLoginEvent", std::string("1#acc#access-secret#pf#key#pay-secret")},
        {"isLoginState", true},
        {"miPay", std::monostate{}},
    };
    // Must exist before the calls to catch what they log. The method without an answer has to be
    // logged by name, while the login parameters, whose fields contain the word searched for
    // below, must stay out of the log.
    engine::LogCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(host.CallStatic(c.method, {}), c.expected) << c.method;
        // Call gives the same answer as CallStatic, and the argument makes no difference.
        EXPECT_EQ(host.Call(c.method, {"arg"}), c.expected) << c.method;
    }
    EXPECT_TRUE(capture.Contains("miPay"));
    EXPECT_FALSE(capture.Contains("secret"));

    // Without settings the login state is false; the host above, which was given login parameters,
    // answered true.
    DesktopHost plain;
    EXPECT_EQ(plain.CallStatic("getChannel", {}), HostResult(std::string("desktop")));
    EXPECT_EQ(plain.CallStatic("isLoginState", {}), HostResult(false));
}

TEST(DesktopHostTest, SettingsLoadFromAStoreFile) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("host-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // This store is gone before the file is opened again, so the settings below can come only
        // from what Save wrote.
        engine::PrefsStore store(dir / "host.json");
        store.SetString("host.channel", "QB_UC");
        store.SetString("host.loginParams", "7#acc#t#pf#k#p");
        ASSERT_TRUE(store.Save());
    }
    const DesktopHostSettings settings = DesktopHostSettings::Load(engine::PrefsStore(dir / "host.json"));
    EXPECT_EQ(settings.Channel, "QB_UC");
    EXPECT_EQ(settings.DeviceId, "desktop-device");  // missing key: default
    EXPECT_EQ(settings.LoginParams, "7#acc#t#pf#k#p");
    std::filesystem::remove_all(dir);
}

TEST(HostTest, DefaultHostIsTheDesktopOneAndInstallReplacesIt) {
    EXPECT_EQ(platform::Host::Current().CallStatic("getChannel", {}), HostResult(std::string("desktop")));
    auto scripted = std::make_shared<ScriptedHost>();
    {
        platform::ScopedHost scope(scripted);
        EXPECT_EQ(&platform::Host::Current(), scripted.get());
    }
    // The test still holds the scripted host, so no other host can have its address and the
    // comparison proves that the scope's end took it out.
    EXPECT_NE(&platform::Host::Current(), scripted.get());
}

TEST(ScriptedHostTest, AnswersFailsAndCallsBack) {
    ScriptedHost host;
    std::vector<std::string> received;
    host.SetReceiver([&](std::string_view object, std::string_view method, std::string_view arg) {
        received.push_back(std::string(object) + "." + std::string(method) + "(" + std::string(arg) + ")");
    });
    host.Answer("getChannel", std::string("QB_360"));
    host.Fail("getIMEI", "no permission");
    // A call to miLogin returns no value, and its scripted message reaches the receiver ahead of
    // the one that Deliver sends later.
    host.CallBackOn("miLogin", "Login", "LoginFromAndroid", "5#acc#t#pf#k#p");

    EXPECT_EQ(host.CallStatic("getChannel", {}), HostResult(std::string("QB_360")));
    EXPECT_THROW(host.CallStatic("getIMEI", {}), platform::HostError);
    EXPECT_EQ(host.CallStatic("miLogin", {"Login", "LoginFromAndroid"}), HostResult(std::monostate{}));
    host.Deliver("PlatformUtils", "SwitchLogin", "");
    EXPECT_EQ(host.Call("unscripted", {}), HostResult(std::monostate{}));

    EXPECT_EQ(received, (std::vector<std::string>{"Login.LoginFromAndroid(5#acc#t#pf#k#p)",
                                                  "PlatformUtils.SwitchLogin()"}));
    // getChannel, getIMEI, miLogin and unscripted make 4; Deliver goes straight to the receiver
    // and does not count as a call.
    ASSERT_EQ(host.Calls.size(), 4u);  // the failing call is recorded too
    EXPECT_EQ(host.CallCount("getIMEI"), 1u);
    EXPECT_EQ(host.LastCall("miLogin")->Args, (std::vector<platform::HostArg>{"Login", "LoginFromAndroid"}));
    // This one was made through Call, not CallStatic.
    EXPECT_FALSE(host.LastCall("unscripted")->Static);
    EXPECT_EQ(host.LastCall("never"), nullptr);
}
