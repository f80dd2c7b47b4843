// Which datagrams count as the answer to an echo, and a probe to a name that does not resolve.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ping/IcmpEcho.h"

namespace {

using platform::ping::IcmpEcho;

TEST(IcmpEcho, OnlyTheEchoReplyWithItsSequenceCounts) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool reply;
    };
    const Case cases[] = {
        {{0, 0, 0xAB, 0xCD, 0x12, 0x34, 0x00, 0x07}, true},  // echo reply, sequence 7
        {{0, 0, 0, 0, 0, 0, 0x00, 0x07, 1, 2, 3}, true},     // with a payload
        {{0, 0, 0, 0, 0, 0, 0x00, 0x08}, false},             // another sequence
        {{8, 0, 0, 0, 0, 0, 0x00, 0x07}, false},             // an echo request
        {{3, 1, 0, 0, 0, 0, 0x00, 0x07}, false},             // unreachable
        {{0, 0, 0, 0, 0, 0, 0x00}, false},                   // cut short
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IcmpEcho::IsReplyTo(c.bytes, 7), c.reply) << c.bytes.size();
}

TEST(IcmpEcho, AHostThatDoesNotResolveGivesNoProbeAndAReason) {
    std::string why;
    EXPECT_EQ(IcmpEcho::Start("no-such-host.invalid", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
