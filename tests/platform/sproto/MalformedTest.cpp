// Malformed records: each is refused with a CodecError that names the fault, never read past.
#include <gtest/gtest.h>

#include "sprototest/CodecTest.h"
#include "support/sproto/Bytes.h"

using platform::sproto::CodecError;

namespace {

// name labels the case in a failure, and message is a part of the expected error text, so that a
// record refused for the wrong reason also fails the test.
struct Bad {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
};

template <class T>
void ExpectRefused(const std::vector<Bad>& cases) {
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the bad bytes, so that AddressSanitizer sees any read past them.
        const std::vector<std::uint8_t> exact = c.bytes;
        try {
            // The constructor does the decoding, so the next line is reached only if the record
            // was accepted.
            T record(exact);
            ADD_FAILURE() << "decoded without error";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// `depth` Persons, each the only child of the one before.
std::vector<std::uint8_t> NestedPersons(int depth) {
    // Built from the inside out. The innermost Person counts as the first level, which is why the
    // loop starts at 1 and a depth of 1 gives a Person without children.
    auto inner = std::make_shared<CodecTest::Person>();
    for (int i = 1; i < depth; ++i) {
        auto outer = std::make_shared<CodecTest::Person>();
        outer->SetChildren(std::make_shared<platform::sproto::RecordList<CodecTest::Person>>(1, inner));
        inner = outer;
    }
    return inner->encode();
}

}  // namespace

TEST(Malformed, PersonRecordsAreRefused) {
    // A record starts with a 16-bit little-endian slot count, then the slots. A zero slot means
    // the value lies in the data part behind a 32-bit length, an odd one skips tags, and an even n
    // holds n / 2 - 1. So 05 00 claims five slots with two bytes left, and 04 00 is the number 1
    // where a string belongs.
    ExpectRefused<CodecTest::Person>({
        {"slot count past the end", Hex("05 00 00 00"), "slot count 5"},
        {"data length past the end", Hex("01 00 00 00 10 00 00 00 41 42"), "length 16 runs past the end"},
        {"data length cut short", Hex("01 00 00 00 10 00"), "data length runs past the end"},
        {"integer of length 3", Hex("02 00 01 00 00 00 03 00 00 00 01 02 03"), "integer of length 3"},
        {"string in a slot", Hex("01 00 04 00"), "string stored as a slot value"},
        {"record list in a slot", Hex("02 00 05 00 04 00"), "stored as a slot value"},
        {"empty list element", Hex("02 00 05 00 00 00 04 00 00 00 00 00 00 00"), "shorter than its header"},
        {"list element past the list", Hex("02 00 05 00 00 00 06 00 00 00 09 00 00 00 00 00"),
         "runs past the end of the list"},
        {"list element length cut short", Hex("02 00 05 00 00 00 02 00 00 00 09 00"),
         "element length runs past"},
    });
}

TEST(Malformed, IntegerListsAreRefused) {
    // The first data byte is the size of each integer. In the second case the length of 6 leaves
    // five bytes after it, which is one integer of four bytes and a quarter.
    ExpectRefused<CodecTest::Data>({
        {"element size 3", Hex("01 00 00 00 05 00 00 00 03 01 02 03 04"), "element size 3"},
        {"partial element", Hex("01 00 00 00 06 00 00 00 04 01 00 00 00 02"), "not a whole number"},
    });
}

TEST(Malformed, NestingIsBounded) {
    // Each level is decoded inside the one above it, so without a bound a deeply nested record
    // could exhaust the stack. 60 levels must pass.
    EXPECT_NO_THROW(CodecTest::Person(NestedPersons(60)));
    EXPECT_THROW(CodecTest::Person(NestedPersons(100)), CodecError);
}

TEST(Malformed, BodyOffsetPastTheEndIsRefused) {
    const std::vector<std::uint8_t> bytes = Hex("00 00");
    CodecTest::Person p;
    // The offset is checked before reading: 3 lies past the two bytes, while 2, exactly at the
    // end, is allowed.
    EXPECT_THROW(p.init(bytes, 3), CodecError);
    EXPECT_EQ(p.init(bytes, 2), 0u);  // nothing left: an empty body
}

TEST(Malformed, EncodingMayNotReach16MiB) {
    CodecTest::Person p;
    // A slot count, a slot and a length add 2 + 2 + 4 = 8 bytes, so this record ends 8 bytes below
    // 16 MiB.
    p.SetName(std::string(16 * 1024 * 1024 - 16, 'x'));
    EXPECT_NO_THROW(p.encode());
    // The name alone now reaches the limit, before any header is counted.
    p.SetName(std::string(16 * 1024 * 1024, 'x'));
    try {
        p.encode();
        ADD_FAILURE() << "no error";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find("16 MiB"), std::string::npos);
    }
}
