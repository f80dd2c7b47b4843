/*
 * Checks the bridge between the game and its host platform against a scripted host, which records
 * calls and plays back prepared answers or failures. The channel name read from the host steers
 * the rest: it is cached after a successful read, and orders and user reports pick their host
 * method by it. A test that changes the channel therefore has to reset the cached name first. In
 * the other direction, host callbacks are delivered by object and method name to a component in a
 * running engine.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/host/ScriptedHost.h"

#include "data/DataServices.h"
#include "data/PayData.h"
#include "data/UserData.h"
#include "foundation/PlatformUtils.h"
#include "foundation/Utils.h"
#include "net/NetServices.h"
#include "net/protocol/SprotoType.h"
#include "services/RecordingScreens.h"

namespace {

class PlatformUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataServices();  // the pay orders and reports read the player model
        InstallNetServices();
        // The cached channel name is static; without the reset a test would see the channel of the
        // one before it.
        PlatformUtils::ResetCurrentPlatform();
    }
    void TearDown() override { PlatformUtils::ResetCurrentPlatform(); }

    RecordingScreens screens;
    // Declared after screens, so the registration ends before the recorder is destroyed. The host
    // pair below relies on the same order.
    ScopedService<IScreenService> installedScreens{screens};

    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    platform::ScopedHost m_Scoped{m_Host};
};

}  // namespace

TEST_F(PlatformUtilsTest, ChannelIsAskedOnceAndLoggedOnEveryRead) {
    m_Host->Answer("getChannel", std::string("QB_XIAOMI"));
    engine::LogCapture capture;
    EXPECT_EQ(PlatformUtils::CurrentPlatform(), "QB_XIAOMI");
    EXPECT_EQ(PlatformUtils::CurrentPlatform(), "QB_XIAOMI");
    EXPECT_EQ(m_Host->CallCount("getChannel"), 1u);
    EXPECT_TRUE(m_Host->LastCall("getChannel")->Static);
    // Both reads log the name although the second one does not reach the host.
    EXPECT_EQ(capture.Count(engine::LogLevel::Info), 2u);
    EXPECT_TRUE(capture.Contains("currentplatform=========================QB_XIAOMI"));

    // The uncached helpers ask every time.
    EXPECT_EQ(Utils::GetChannel(), "QB_XIAOMI");
    EXPECT_EQ(Utils::GetChannel(), "QB_XIAOMI");
    // One host call from the first cached read plus two from the uncached helper.
    EXPECT_EQ(m_Host->CallCount("getChannel"), 3u);
    m_Host->Answer("getIMEI", std::string("8600001"));
    EXPECT_EQ(Utils::GetIMEI(), "8600001");
}

TEST_F(PlatformUtilsTest, ChannelIds) {
    struct Case {
        const char* channel;
        std::optional<std::int32_t> id;
    };
    for (const Case c : {Case{"QB_360", 4}, Case{"QB_XIAOMI", 5}, Case{"QB_OPPO", 6}, Case{"QB_UC", 7},
                         Case{"QB_TENCENT", std::nullopt}, Case{"desktop", std::nullopt}}) {
        // Without the reset the first channel would stay cached and the later cases would all get
        // its id.
        PlatformUtils::ResetCurrentPlatform();
        m_Host->Answer("getChannel", std::string(c.channel));
        engine::LogCapture capture;
        EXPECT_EQ(PlatformUtils::GetChannelId(), c.id) << c.channel;
        // Ties the message to the missing id in both directions: an unknown channel must log it
        // and a known one must not.
        EXPECT_EQ(capture.Contains(engine::LogLevel::Error, "Unregister this channel,Please register it"),
                  !c.id.has_value());
    }
}

TEST_F(PlatformUtilsTest, CallsPassArgumentsInOrder) {
    const std::vector<std::uint8_t> picture{0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(PlatformUtils::CallJavaStatic("oppoPay", "Pay", "1001", "600", 1, "order", "OnPay"));
    EXPECT_TRUE(PlatformUtils::CallJava("SetUserId", "uid-7"));
    EXPECT_TRUE(PlatformUtils::CallJavaStatic("onLoginType", 2));
    EXPECT_TRUE(PlatformUtils::CallJavaStatic("share", picture));
    // The null in the middle must travel as an argument of its own. If it were dropped, "MD5" and
    // "c" would move up one place and the host would read them as the wrong parameters.
    EXPECT_TRUE(PlatformUtils::CallJavaStatic("onPayModule", "u", "a", "b", "cb", nullptr, "MD5", "c"));

    ASSERT_EQ(m_Host->Calls.size(), 5u);
    const platform::HostCall& pay = m_Host->Calls[0];
    EXPECT_TRUE(pay.Static);
    EXPECT_EQ(pay.Method, "oppoPay");
    EXPECT_EQ(pay.Args, (std::vector<platform::HostArg>{"Pay", "1001", "600", 1, "order", "OnPay"}));
    // CallJava goes to the host's instance, CallJavaStatic to a static method; the recorded flag
    // tells them apart.
    EXPECT_FALSE(m_Host->Calls[1].Static);
    EXPECT_EQ(m_Host->Calls[2].Args, (std::vector<platform::HostArg>{2}));
    EXPECT_EQ(m_Host->Calls[3].Args, (std::vector<platform::HostArg>{picture}));
    EXPECT_EQ(m_Host->Calls[4].Args[4], platform::HostArg(nullptr));
}

TEST_F(PlatformUtilsTest, HostFailuresAreLoggedAndReported) {
    m_Host->Fail("getChannel", "no activity");
    m_Host->Fail("onPayModule", "host crashed");
    engine::LogCapture capture;
    // A failed host call does not throw to the caller: the name comes back empty and the reason
    // goes to the log.
    EXPECT_EQ(PlatformUtils::CurrentPlatform(), "");
    EXPECT_FALSE(PlatformUtils::CallJava("onPayModule", "Object,Pay;TokenId,secret-token"));
    EXPECT_EQ(Utils::GetIMEI(), std::nullopt);  // unscripted: no text
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call getChannel failed: no activity"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call onPayModule failed: host crashed"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call getIMEI gave no text"));
    // The failing call carried the token in its argument, so the error may give the method and the
    // host's reason but not the arguments.
    EXPECT_FALSE(capture.Contains("secret-token"));

    // A failed read is not cached: once the host answers, the name is there.
    m_Host->Answer("getChannel", std::string("QB_UC"));
    EXPECT_EQ(PlatformUtils::CurrentPlatform(), "QB_UC");
}

TEST_F(PlatformUtilsTest, BooleanAndStringResults) {
    m_Host->Answer("isLoginState", true);
    m_Host->Answer("onReLoginEvent", std::string("1#acc#tok#pf#key#pay"));
    EXPECT_EQ(PlatformUtils::CallJavaStaticBool("isLoginState"), true);
    EXPECT_EQ(PlatformUtils::CallJavaStaticString("onReLoginEvent"), "1#acc#tok#pf#key#pay");
    engine::LogCapture capture;
    // The host answers with text here. It is not converted, and the empty result stays distinct
    // from a real false.
    EXPECT_EQ(PlatformUtils::CallJavaStaticBool("onReLoginEvent"), std::nullopt);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call onReLoginEvent gave no boolean"));
}

namespace {

// A player and a product for the bridge's orders and reports.
class BridgeTest : public PlatformUtilsTest {
protected:
    void SetUp() override {
        PlatformUtilsTest::SetUp();
        UserData& user = UserData::GetInstance();
        user.SetUid(10001);
        user.SetName(std::string("tester"));
        user.SetSex(true);
        user.SetPlatformUserId("pid-7");
        auto items = std::make_shared<UserData::ItemList>();
        // The 55 of item 2 is the amount that returns as "Balance,55" in the orders and
        // "balancenum,55" in the reports.
        auto diamonds = std::make_shared<SprotoType::Item>();
        diamonds->SetId(2);
        diamonds->SetNum(55);
        items->push_back(diamonds);
        user.SetUserItem(items);
        m_Engine = std::make_unique<engine::Engine>();
        // The object's name is sent with the orders of several channels, which is where "ChargeUI"
        // in the expected arguments comes from.
        m_Shop = engine::GameObject::Create("ChargeUI");
    }
    void TearDown() override {
        // Takes m_Shop and the other game objects with it, so it goes before the player and the
        // cached channel are reset.
        m_Engine.reset();
        UserData::GetInstance().SetUid(0);
        PlatformUtilsTest::TearDown();
    }
    // Switches the channel in the order this needs: forget the old name, script the new one, then
    // read it. The last read fills the cache, without which DealOrder sends nothing.
    void Channel(const char* name) {
        PlatformUtils::ResetCurrentPlatform();
        m_Host->Answer("getChannel", std::string(name));
        PlatformUtils::CurrentPlatform();
    }
    // Returns a marker for other argument types, so a wrong type shows up as an ordinary mismatch
    // instead of an exception.
    static std::string Text(const platform::HostArg& arg) {
        const auto* text = std::get_if<std::string>(&arg.Get());
        return text ? *text : std::string("<not text>");
    }

    PayData m_Pay{3, 1, 60, 0, 600, 0, "store.3", "pay3", "60钻石"};
    std::unique_ptr<engine::Engine> m_Engine;
    engine::GameObject* m_Shop = nullptr;
};

}  // namespace

TEST_F(BridgeTest, PayOrdersFollowTheChannel) {
    struct Case {
        const char* channel;
        const char* data;
        bool sent;
        const char* method;
        bool isStatic;
        std::vector<std::string> args;  // text arguments; "<null>" for the empty one
    };
    // The order data holds parts separated by commas. QB_XIAOMI and QB_OPPO pass it on whole,
    // while QB_UC and QB_360 spread o1, t2 and k3 over separate fields. That is why "o1,t2" is
    // refused for QB_UC: the third part is missing. The amount differs as well, 6 for QB_XIAOMI
    // against 600 for QB_OPPO. On "desktop" the result is true although the host is not called.
    const Case cases[] = {
        {"QB_XIAOMI", "o1,t2,k3", true, "miPay", true, {"ChargeUI", "10001", "6", "o1,t2,k3", "OnPay"}},
        {"QB_OPPO",
         "o1,t2,k3",
         true,
         "oppoPay",
         true,
         {"ChargeUI", "10001", "600", "60", "o1,t2,k3", "OnPay"}},
        {"QB_UC",
         "o1,t2,k3",
         true,
         "onPayModule",
         true,
         {"pid-7", "o1", "t2", "OnPay", "<null>", "MD5", "k3"}},
        {"QB_UC", "o1,t2", false, nullptr, false, {}},
        {"QB_360",
         "o1,t2,k3",
         true,
         "onPayModule",
         false,
         {"Object,ChargeUI;CallBack,OnPay;OrderId,o1;TokenId,t2;OrderToken,k3;Money,600;MoneyName,钻石;"
          "ProductId,3;"
          "ProductName,60钻石;ProductNum,1;UserId,10001;UserName,tester;Balance,55"}},
        {"desktop", "o1,t2,k3", true, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.data);
        Channel(c.channel);
        // Channel has just called getChannel, so the record is emptied to leave the order's own
        // calls.
        m_Host->Calls.clear();
        EXPECT_EQ(PlatformUtils::DealOrder(m_Shop->GetTransform(), m_Pay, c.data, "OnPay"), c.sent);
        // No expected method means no host call, whether the result was true or false.
        if (!c.method) {
            EXPECT_TRUE(m_Host->Calls.empty());
            continue;
        }
        ASSERT_EQ(m_Host->Calls.size(), 1u);
        const platform::HostCall& call = m_Host->Calls[0];
        EXPECT_EQ(call.Method, c.method);
        EXPECT_EQ(call.Static, c.isStatic);
        // Asserted before the loop, which would otherwise index past the end of a shorter argument
        // list.
        ASSERT_EQ(call.Args.size(), c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (c.args[i] == "<null>") {
                // The empty argument has a type of its own, so it is checked by type; Text would
                // merely report that it is not text.
                EXPECT_TRUE(std::holds_alternative<std::monostate>(call.Args[i].Get()));
            } else {
                EXPECT_EQ(Text(call.Args[i]), c.args[i]) << i;
            }
        }
    }
    // Before the channel name was read, nothing is sent.
    PlatformUtils::ResetCurrentPlatform();
    m_Host->Calls.clear();
    EXPECT_FALSE(PlatformUtils::DealOrder(m_Shop->GetTransform(), m_Pay, "o1,t2,k3", "OnPay"));
    EXPECT_TRUE(m_Host->Calls.empty());
}

// The QB_360 order joins its fields with ',' and ';': a name or order part holding them cannot add
// or shift fields.
TEST_F(BridgeTest, TheJoinedOrderStringDropsTheSeparatorsFromItsFields) {
    Channel("QB_360");
    // Without the separators this name becomes "aBalance999" and stays one field, so the real
    // balance of 55 is the only one in the string.
    UserData::GetInstance().SetName(std::string("a;Balance,999"));
    m_Host->Calls.clear();
    // The split at commas comes first and gives "o;1", "t2", "k3;UserId" and "1". Dropping the
    // semicolons turns the first into "o1" and the third into "k3UserId"; the fourth part does not
    // appear in the order.
    ASSERT_TRUE(PlatformUtils::DealOrder(m_Shop->GetTransform(), m_Pay, "o;1,t2,k3;UserId,1", "OnPay"));
    ASSERT_EQ(m_Host->Calls.size(), 1u);
    EXPECT_EQ(
        Text(m_Host->Calls[0].Args.at(0)),
        "Object,ChargeUI;CallBack,OnPay;OrderId,o1;TokenId,t2;OrderToken,k3UserId;Money,600;MoneyName,钻石;"
        "ProductId,3;ProductName,60钻石;ProductNum,1;UserId,10001;UserName,aBalance999;Balance,55");
}

TEST_F(BridgeTest, UserDataReportsGoToQB360OnlyAndNameTheNamelessPlayerWu) {
    Channel("QB_360");
    // An empty name is reported as 无, the same word that fills the other unset text fields, while
    // unset numbers are sent as 0.
    UserData::GetInstance().SetName(std::string());
    // SetUp chose true; the false set here is what appears as gender 女.
    UserData::GetInstance().SetSex(false);
    m_Host->Calls.clear();
    PlatformUtils::UploadUserData("enterServer");
    ASSERT_EQ(m_Host->CallCount("UploadUserData"), 1u);
    EXPECT_FALSE(m_Host->LastCall("UploadUserData")->Static);
    EXPECT_EQ(
        Text(m_Host->LastCall("UploadUserData")->Args.at(0)),
        "balanceid,2;balancename,钻石;balancenum,55;type,enterServer;zoneid,0;zonename,无;roleid,10001;"
        "rolename,无;professionid,0;profession,无;gender,女;rolelevel,0;power,0;vip,0;partyid,0;partyname,无;"
        "partyroleid,0;partyrolename,无");

    // The same report on another channel must not reach the host, and the record is cleared so the
    // first report is not counted again.
    Channel("QB_XIAOMI");
    m_Host->Calls.clear();
    PlatformUtils::UploadUserData("enterServer");
    EXPECT_EQ(m_Host->CallCount("UploadUserData"), 0u);
}

TEST_F(BridgeTest, TheHostsCallbacksReachTheBridgeByObjectAndMethodName) {
    Channel("QB_360");
    engine::GameObject* drive = engine::GameObject::Create("Drive");
    // Deliveries look for an object called "Drive" and then for the method by name, so both the
    // object's name and this component are needed.
    drive->AddComponent<PlatformUtils>();
    // Taken before the callback, so the check below measures the one screen call that SwitchLogin
    // adds.
    const std::size_t relogins = screens.CallCount("LoadingLoginUI");

    engine::LogCapture log;
    m_Host->Deliver("Drive", "SwitchLogin", "1#acc#SECRET-TOKEN#pf#pfkey#pay");
    // The parameters are kept whole, token included, for the login that follows; the log gets the
    // heading without them.
    EXPECT_EQ(PlatformUtils::LoginParams, "1#acc#SECRET-TOKEN#pf#pfkey#pay");
    EXPECT_TRUE(log.Contains("===================SwitchLogin "));
    EXPECT_FALSE(log.Contains("SECRET-TOKEN")) << "login parameters are never logged";
    EXPECT_EQ(screens.CallCount("LoadingLoginUI"), relogins + 1) << "back to the login screen";

    // The back button: a logged-in player is reported as leaving; nobody logged in sends nothing.
    m_Host->Calls.clear();
    m_Host->Deliver("Drive", "ExitGame", "back");
    EXPECT_TRUE(log.Contains("====================click return button=back"));
    ASSERT_EQ(m_Host->CallCount("UploadUserData"), 1u);
    // Looks for one field of the joined report, which tells this report apart from others such as
    // "enterServer".
    EXPECT_NE(Text(m_Host->LastCall("UploadUserData")->Args.at(0)).find("type,exitServer"),
              std::string::npos);
    // A uid of 0 stands for nobody logged in, so the same back button now sends no report.
    UserData::GetInstance().SetUid(0);
    m_Host->Calls.clear();
    m_Host->Deliver("Drive", "ExitGame", "back");
    EXPECT_EQ(m_Host->CallCount("UploadUserData"), 0u);

    // A callback to an object that does not exist is logged and dropped.
    m_Host->Deliver("Nobody", "LoginFromAndroid", "x");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no such object"));
}
