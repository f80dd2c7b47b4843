// The loopback server's own rules that the client relies on.
#include <gtest/gtest.h>

#include "Script.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace {

TEST(TestServerScript, ConversationIdsStayWithinSixteenBitsAndStartAgainAtOne) {
    testserver::Script script;
    const auto* entry = Protocol::Instance().Find(Protocol::setkcpconv::Tag);
    ASSERT_TRUE(entry);
    std::int64_t last = 0;
    for (int i = 0; i < 0xFFFF; ++i) {
        auto reply =
            std::dynamic_pointer_cast<SprotoType::setkcpconv::response>(script.Reply(*entry, nullptr));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->conv(), last + 1);
        last = reply->conv();
    }
    EXPECT_EQ(last, 0xFFFF);
    auto wrapped = std::dynamic_pointer_cast<SprotoType::setkcpconv::response>(script.Reply(*entry, nullptr));
    EXPECT_EQ(wrapped->conv(), 1);
}

TEST(TestServerScript, UnscriptedMessagesGetTheirEmptyResponse) {
    testserver::Script script;
    const auto* entry = Protocol::Instance().Find(Protocol::buyitem::Tag);
    ASSERT_TRUE(entry);
    auto reply = script.Reply(*entry, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Errno(), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<SprotoType::buyitem::response>(reply));
}

}  // namespace
