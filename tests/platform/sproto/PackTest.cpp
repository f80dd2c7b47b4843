// 0-packing: the reference vectors both ways, and the round trip over shapes that exercise the
// dense runs.
#include <gtest/gtest.h>

#include "platform/sproto/Pack.h"

#include "support/sproto/Bytes.h"

using platform::sproto::CodecError;
using platform::sproto::Pack;
using platform::sproto::Unpack;

namespace {

// plain need not fill whole groups of 8, but packed always stands for whole groups, so unpacking
// can return more bytes than plain has.
struct PackCase {
    const char* name;
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> packed;
};

std::vector<std::uint8_t> Repeat(std::uint8_t b, std::size_t n) {
    return std::vector<std::uint8_t>(n, b);
}

// Takes a by value, so it can be appended to without changing the caller's vector.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each group of 8 bytes becomes a tag, with bit i set if byte i is not zero, followed by the
// non-zero bytes. 08 00 00 00 03 00 02 00 has them at 0, 4 and 6, so the tag is 0x51. A group
// without zeros starts a run: ff, the number of groups less one, then the raw bytes. 30 bytes fill
// four groups, hence ff 03 and two padding zeros.
std::vector<PackCase> PackCases() {
    return {
        {"sparse", Hex("08 00 00 00 03 00 02 00  19 00 00 00 aa 01 00 00"), Hex("51 08 03 02  31 19 aa 01")},
        {"dense run over the padded group", Repeat(0x8a, 30),
         Concat(Hex("ff 03"), Concat(Repeat(0x8a, 30), Hex("00 00")))},
        {"empty", {}, {}},
        {"all zero group", Repeat(0, 8), Hex("00")},
        // A dense group, then one with 6 non-zero bytes (joins the run), then a sparse one (ends it).
        {"run ends at a sparse group",
         Hex("01 02 03 04 05 06 07 08  01 02 00 03 04 00 05 06  01 00 00 00 00 00 00 00"),
         Hex("ff 01  01 02 03 04 05 06 07 08  01 02 00 03 04 00 05 06  01 01")},
        // 7 non-zero bytes with no dense group before: an ordinary group.
        {"seven alone is no run", Hex("01 02 03 04 05 06 07 00"), Hex("7f 01 02 03 04 05 06 07")},
    };
}

}  // namespace

TEST(Pack, ReferenceVectorsBothWays) {
    for (const PackCase& c : PackCases()) {
        SCOPED_TRACE(c.name);
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(ToHex(Pack(c.plain)), ToHex(c.packed));
        std::vector<std::uint8_t> padded = c.plain;
        // Rounds up to whole groups: 30 becomes (30 + 7) / 8 * 8 = 32, and an empty input stays
        // empty.
        padded.resize((c.plain.size() + 7) / 8 * 8, 0);
        EXPECT_EQ(ToHex(Unpack(c.packed)), ToHex(padded));
    }
}

TEST(Pack, RunStopsAt256GroupsAndRestarts) {
    const std::vector<std::uint8_t> plain = Repeat(0x11, 257 * 8);
    const std::vector<std::uint8_t> packed = Pack(plain);
    // A full run of 2 + 2048 bytes and a second one of 2 + 8 make 2060.
    ASSERT_EQ(packed.size(), 2 + 256 * 8 + 2 + 8u);
    EXPECT_EQ(packed[0], 0xff);
    // The count byte holds the groups less one, so 256 is the most a single run can cover.
    EXPECT_EQ(packed[1], 0xff);  // 256 groups
    EXPECT_EQ(packed[2 + 256 * 8], 0xff);
    EXPECT_EQ(packed[3 + 256 * 8], 0x00);  // the 257th group starts a new run of one
    EXPECT_EQ(Unpack(packed), plain);
}

TEST(Pack, RoundTripOfMixedContent) {
    std::vector<std::uint8_t> plain;
    for (int i = 0; i < 1000; ++i) {
        // Every fifth byte is zero, so each group has at least one zero at a shifting position.
        plain.push_back(static_cast<std::uint8_t>((i * 37) % 5 == 0 ? 0 : i * 13));
    }
    std::vector<std::uint8_t> unpacked = Unpack(Pack(plain));
    ASSERT_GE(unpacked.size(), plain.size());
    // Unpack returns whole groups, so any padding is cut off before comparing.
    unpacked.resize(plain.size());
    EXPECT_EQ(unpacked, plain);
}

TEST(Pack, MalformedPackedInputIsRefused) {
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> packed;
        const char* message;
    };
    // In the second case 00 announces one group of 8 bytes but three follow; in the third, tag 03
    // asks for two bytes and gets one.
    const std::vector<Bad> cases = {
        {"0xFF without its count", Hex("ff"), "group count"},
        {"0xFF run past the end", Hex("ff 00 01 02 03"), "runs past the end"},
        {"group bytes past the end", Hex("03 01"), "runs past the end"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Unpack(c.packed);
            ADD_FAILURE() << "no error";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Pack, OutputMayNotReach16MiB) {
    // Every zero tag unpacks to 8 zero bytes: 2 Mi tags would make exactly 16 MiB.
    EXPECT_THROW(Unpack(std::vector<std::uint8_t>(2 * 1024 * 1024, 0)), CodecError);
    // One tag fewer ends 8 bytes below the limit and is accepted.
    EXPECT_EQ(Unpack(std::vector<std::uint8_t>(2 * 1024 * 1024 - 1, 0)).size(), (2u * 1024 * 1024 - 1) * 8);
    // Bytes without zeros do not shrink: each run of 256 groups adds two bytes, so the output is
    // larger than the 16 MiB put in.
    EXPECT_THROW(Pack(std::vector<std::uint8_t>(16 * 1024 * 1024, 1)), CodecError);
}
