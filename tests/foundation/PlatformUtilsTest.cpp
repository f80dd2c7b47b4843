#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "platform/host/ScriptedHost.h"

#include "foundation/PlatformUtils.h"
#include "foundation/Utils.h"

namespace {

class PlatformUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformUtils::ResetCurrentPlatform(); }
    void TearDown() override { PlatformUtils::ResetCurrentPlatform(); }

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
    EXPECT_EQ(capture.Count(engine::LogLevel::Info), 2u);
    EXPECT_TRUE(capture.Contains("currentplatform=========================QB_XIAOMI"));

    // The uncached helpers ask every time.
    EXPECT_EQ(Utils::GetChannel(), "QB_XIAOMI");
    EXPECT_EQ(Utils::GetChannel(), "QB_XIAOMI");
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
        PlatformUtils::ResetCurrentPlatform();
        m_Host->Answer("getChannel", std::string(c.channel));
        engine::LogCapture capture;
        EXPECT_EQ(PlatformUtils::GetChannelId(), c.id) << c.channel;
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
    EXPECT_TRUE(PlatformUtils::CallJavaStatic("onPayModule", "u", "a", "b", "cb", nullptr, "MD5", "c"));

    ASSERT_EQ(m_Host->Calls.size(), 5u);
    const platform::HostCall& pay = m_Host->Calls[0];
    EXPECT_TRUE(pay.Static);
    EXPECT_EQ(pay.Method, "oppoPay");
    EXPECT_EQ(pay.Args, (std::vector<platform::HostArg>{"Pay", "1001", "600", 1, "order", "OnPay"}));
    EXPECT_FALSE(m_Host->Calls[1].Static);
    EXPECT_EQ(m_Host->Calls[2].Args, (std::vector<platform::HostArg>{2}));
    EXPECT_EQ(m_Host->Calls[3].Args, (std::vector<platform::HostArg>{picture}));
    EXPECT_EQ(m_Host->Calls[4].Args[4], platform::HostArg(nullptr));
}

TEST_F(PlatformUtilsTest, HostFailuresAreLoggedAndReported) {
    m_Host->Fail("getChannel", "no activity");
    m_Host->Fail("onPayModule", "host crashed");
    engine::LogCapture capture;
    EXPECT_EQ(PlatformUtils::CurrentPlatform(), "");
    EXPECT_FALSE(PlatformUtils::CallJava("onPayModule", "Object,Pay;TokenId,secret-token"));
    EXPECT_EQ(Utils::GetIMEI(), std::nullopt);  // unscripted: no text
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call getChannel failed: no activity"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call onPayModule failed: host crashed"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call getIMEI gave no text"));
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
    EXPECT_EQ(PlatformUtils::CallJavaStaticBool("onReLoginEvent"), std::nullopt);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "host call onReLoginEvent gave no boolean"));
}
