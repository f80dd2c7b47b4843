// Records: the reference vectors both ways, integer widths, presence, empty lists and records from
// a newer schema.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "sprototest/CodecTest.h"
#include "support/sproto/Bytes.h"

using platform::sproto::CodecError;
using platform::sproto::Decoder;
using platform::sproto::IntegerList;
using platform::sproto::RecordList;

namespace {

// Builds a Person with name and age set. marital and children stay unset unless the caller sets
// them, so they take no value in the encoded record.
std::shared_ptr<CodecTest::Person> MakePerson(const std::string& name, std::int64_t age) {
    auto p = std::make_shared<CodecTest::Person>();
    p->SetName(name);
    p->SetAge(age);
    return p;
}

// One reference vector, used in both directions: build makes the record whose encoding must equal
// bytes, and check decodes the same bytes on its own. A fault in one direction therefore can't
// hide behind a matching fault in the other.
struct VectorCase {
    const char* name;
    std::function<std::shared_ptr<platform::sproto::SprotoTypeBase>()> build;
    std::vector<std::uint8_t> bytes;
    // Decodes the bytes and checks the fields.
    std::function<void(std::span<const std::uint8_t>)> check;
};

// The layout behind the vectors is a 16-bit slot count, the slots, then the data part, all
// little-endian. An even non-zero slot holds a small value as (value + 1) * 2, a zero slot sends
// the reader to the next length-prefixed item in the data part, and an odd slot skips (slot + 1) /
// 2 tags.
std::vector<VectorCase> VectorCases() {
    using CodecTest::Data;
    using CodecTest::Person;
    return {
        {"Person Alice",
         [] {
             // Age 13 is stored as (13 + 1) * 2 = 28, the slot 1C 00. A false marital still takes
             // a slot, (0 + 1) * 2 = 02 00, so the decoder can tell false from unset.
             auto p = MakePerson("Alice", 13);
             p->SetMarital(false);
             return p;
         },
         Hex("03 00  00 00  1C 00  02 00  05 00 00 00  41 6C 69 63 65"),
         [](std::span<const std::uint8_t> b) {
             Person p(b);
             EXPECT_EQ(p.name(), "Alice");
             EXPECT_EQ(p.age(), 13);
             EXPECT_TRUE(p.HasMarital());
             EXPECT_FALSE(p.marital());
             EXPECT_FALSE(p.HasChildren());
         }},
        {"Person Bob with children",
         [] {
             // Marital is left unset between age and children, which gives the skip slot 01 00.
             // The children item is 0x26 = 38 bytes long: two records of 15 bytes, each behind its
             // own 4-byte length.
             auto p = MakePerson("Bob", 40);
             auto kids = std::make_shared<RecordList<Person>>();
             kids->push_back(MakePerson("Alice", 13));
             kids->push_back(MakePerson("Carol", 5));
             p->SetChildren(kids);
             return p;
         },
         Hex("04 00  00 00  52 00  01 00  00 00  03 00 00 00 42 6F 62  26 00 00 00"
             "0F 00 00 00 02 00 00 00 1C 00 05 00 00 00 41 6C 69 63 65"
             "0F 00 00 00 02 00 00 00 0C 00 05 00 00 00 43 61 72 6F 6C"),
         [](std::span<const std::uint8_t> b) {
             Person p(b);
             EXPECT_EQ(p.name(), "Bob");
             EXPECT_FALSE(p.HasMarital());
             ASSERT_TRUE(p.children());
             ASSERT_EQ(p.children()->size(), 2u);
             EXPECT_EQ((*p.children())[1]->name(), "Carol");
             EXPECT_EQ((*p.children())[1]->age(), 5);
         }},
        {"Data numbers 1 to 5",
         [] {
             // The item length 0x15 = 21 counts the element size byte 04 and five 4-byte integers.
             auto d = std::make_shared<Data>();
             d->SetNumbers(std::make_shared<IntegerList>(IntegerList{1, 2, 3, 4, 5}));
             return d;
         },
         Hex("01 00  00 00  15 00 00 00  04  01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"),
         [](std::span<const std::uint8_t> b) {
             Data d(b);
             ASSERT_TRUE(d.numbers());
             EXPECT_EQ(*d.numbers(), (IntegerList{1, 2, 3, 4, 5}));
         }},
        {"Data 64-bit numbers",
         [] {
             // None of these values fits in 32 bits, so the element size byte is 08 and the length
             // is 1 + 3 * 8 = 25 = 0x19.
             auto d = std::make_shared<Data>();
             d->SetNumbers(std::make_shared<IntegerList>(
                 IntegerList{(1LL << 32) + 1, (1LL << 32) + 2, (1LL << 32) + 3}));
             return d;
         },
         Hex("01 00  00 00  19 00 00 00  08  01 00 00 00 01 00 00 00  02 00 00 00 01 00 00 00  03 00 00 00 "
             "01 00 00 00"),
         [](std::span<const std::uint8_t> b) {
             Data d(b);
             EXPECT_EQ(*d.numbers(), (IntegerList{(1LL << 32) + 1, (1LL << 32) + 2, (1LL << 32) + 3}));
         }},
        {"Data number and bignumber",
         [] {
             // Slot 03 00 skips (3 + 1) / 2 = 2 tags, 0 and 1, before two zero slots that point to
             // the data part. The first item takes 4 bytes and the second 8, because width is
             // chosen for each integer by its value.
             auto d = std::make_shared<Data>();
             d->SetNumber(100000);
             d->SetBignumber(-10000000000LL);
             return d;
         },
         Hex("03 00  03 00  00 00  00 00  04 00 00 00 A0 86 01 00  08 00 00 00 00 1C F4 AB FD FF FF FF"),
         [](std::span<const std::uint8_t> b) {
             Data d(b);
             EXPECT_FALSE(d.HasNumbers());
             EXPECT_EQ(d.number(), 100000);
             EXPECT_EQ(d.bignumber(), -10000000000LL);
         }},
    };
}

}  // namespace

TEST(Record, ReferenceVectorsBothWays) {
    for (const VectorCase& c : VectorCases()) {
        SCOPED_TRACE(c.name);
        // Comparing hex text rather than vectors makes a failure print readable bytes.
        EXPECT_EQ(ToHex(c.build()->encode()), ToHex(c.bytes));
        c.check(c.bytes);
    }
}

TEST(Record, IntegerWidths) {
    struct Width {
        std::int64_t value;
        std::size_t encodedSize;  // header 2 + slot 2, plus 4 + 4 or 4 + 8 in the data part
    };
    // The cases sit on both sides of each width limit. 0x7ffe gives (0x7ffe + 1) * 2 = 0xfffe, the
    // largest even slot, while 0x7fff would give 0x10000 and overflow 16 bits. -1 would give 0,
    // which already means "see the data part", so negative values take at least 4 bytes there.
    const std::vector<Width> cases = {
        {0, 4},
        {0x7ffe, 4},
        {0x7fff, 12},
        {-1, 12},
        {std::numeric_limits<std::int32_t>::max(), 12},
        {std::numeric_limits<std::int32_t>::min(), 12},
        {std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, 16},
        {std::numeric_limits<std::int64_t>::min(), 16},
        {std::numeric_limits<std::int64_t>::max(), 16},
    };
    for (const Width& c : cases) {
        SCOPED_TRACE(c.value);
        CodecTest::Data d;
        d.SetNumber(c.value);
        const std::vector<std::uint8_t> bytes = d.encode();
        EXPECT_EQ(bytes.size(), c.encodedSize + 2);  // + the skip slot of tag 0
        CodecTest::Data back(bytes);
        EXPECT_TRUE(back.HasNumber());
        EXPECT_EQ(back.number(), c.value);
    }
}

TEST(Record, PresenceIsTheSetterNotTheValue) {
    CodecTest::Person p;
    p.SetAge(0);
    EXPECT_TRUE(p.HasAge());
    EXPECT_FALSE(p.HasName());
    EXPECT_EQ(ToHex(p.encode()), "02 00 01 00 02 00");  // skip tag 0, then age 0 in the slot

    CodecTest::Person back(p.encode());
    EXPECT_TRUE(back.HasAge());
    EXPECT_FALSE(back.HasName());
    EXPECT_EQ(back.name(), "");
}

TEST(Record, EmptyRecordBothWays) {
    EXPECT_EQ(ToHex(CodecTest::Person().encode()), "00 00");
    CodecTest::Person back(Hex("00 00"));
    EXPECT_FALSE(back.HasName() || back.HasAge() || back.HasMarital() || back.HasChildren());
    EXPECT_EQ(back.age(), 0);
    EXPECT_FALSE(back.children());
}

TEST(Record, EmptyListIsSetOnTheSenderAndAbsentOnTheWire) {
    CodecTest::Data d;
    // An empty list counts as set on the object, yet the encoder leaves it out, so a receiver
    // can't tell an empty list from one never set. A null list encodes the same way.
    d.SetNumbers(std::make_shared<IntegerList>());
    EXPECT_TRUE(d.HasNumbers());
    EXPECT_EQ(ToHex(d.encode()), "00 00");
    d.SetNumbers(nullptr);
    EXPECT_EQ(ToHex(d.encode()), "00 00");

    CodecTest::Data back(d.encode());
    EXPECT_FALSE(back.HasNumbers());
    EXPECT_FALSE(back.numbers());
}

TEST(Record, EveryFormOfEmptyListFromAPeerDecodes) {
    struct Form {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // In the first form the item length is 0. In the second it is 1, covering the size byte 04
    // with no elements after it. Both must decode to a present, empty list, although this encoder
    // writes neither.
    const std::vector<Form> forms = {
        {"zero-length item", Hex("01 00 00 00 00 00 00 00")},
        {"element size alone", Hex("01 00 00 00 01 00 00 00 04")},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        CodecTest::Data d(f.bytes);
        EXPECT_TRUE(d.HasNumbers());
        ASSERT_TRUE(d.numbers());
        EXPECT_TRUE(d.numbers()->empty());
    }
    // A zero-length list of records (tag 3 after a skip of tags 0 to 2).
    CodecTest::Person p(Hex("02 00 05 00 00 00 00 00 00 00"));
    ASSERT_TRUE(p.children());
    EXPECT_TRUE(p.children()->empty());
}

TEST(Record, NewerSchemaDecodesWithUnknownTagsSkipped) {
    CodecTest::PersonV2 v2;
    v2.SetName("Dan");
    v2.SetAge(70000);
    v2.SetNick("d");
    // Fields that Person lacks carry data of different shapes here, a list and a nested record, so
    // the decoder has to step over them by their lengths alone.
    v2.SetScores(std::make_shared<IntegerList>(IntegerList{7, -7}));
    v2.SetBest(MakePerson("Eve", 1));
    const std::vector<std::uint8_t> bytes = v2.encode();

    CodecTest::Person p;
    EXPECT_EQ(p.init(bytes), bytes.size());  // consumes the unknown fields' data as well
    EXPECT_EQ(p.name(), "Dan");
    // 70000 is too large for a slot, so a correct result also shows that the data items are still
    // matched to their slots in order.
    EXPECT_EQ(p.age(), 70000);
    EXPECT_FALSE(p.HasChildren());
}

TEST(Record, SharedObjectsAreStoredNotCopied) {
    auto kids = std::make_shared<RecordList<CodecTest::Person>>();
    CodecTest::Person p;
    p.SetChildren(kids);
    EXPECT_EQ(p.children().get(), kids.get());
    // The child is added after SetChildren and still reaches the encoding, because the record
    // holds the same list object. Changing a list after handing it over changes what is sent.
    kids->push_back(MakePerson("Late", 2));
    EXPECT_EQ(CodecTest::Person(p.encode()).children()->size(), 1u);
}

TEST(Record, SetRecordFieldHoldingNoneCannotBeEncoded) {
    CodecTest::PersonV2 v2;
    // Setting a record field to null still marks it as set. Unlike a null list, which is left out,
    // a set record without an object makes encode throw.
    v2.SetBest(nullptr);
    EXPECT_THROW(v2.encode(), CodecError);
    // The count constructor makes a list of one null pointer, so the list itself is valid but its
    // element has nothing to encode.
    auto kids = std::make_shared<RecordList<CodecTest::Person>>(1);
    CodecTest::Person p;
    p.SetName("parent");
    p.SetChildren(kids);
    EXPECT_THROW(p.encode(), CodecError);

    // A failed encoding leaves the stream as it was.
    std::vector<std::uint8_t> stream = {1, 2, 3};
    EXPECT_THROW(p.encode(stream), CodecError);
    EXPECT_EQ(stream, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Record, ClearDropsPresenceButKeepsValues) {
    CodecTest::Person p;
    p.SetAge(9);
    p.clear();
    EXPECT_FALSE(p.HasAge());
    // The getter doesn't look at presence, so a reused record can still return an old value after
    // clear. Has tells whether the field is set.
    EXPECT_EQ(p.age(), 9);
    EXPECT_EQ(ToHex(p.encode()), "00 00");
}

TEST(Record, ErrnoOfARecordIsTheStoredCode) {
    CodecTest::Person p;
    EXPECT_EQ(p.Errno(), 0);
    CodecTest::ping::response r(CodecTest::ping::response().encode());
    EXPECT_EQ(r.Errno(), 0);
    r.SetErrno(12);
    EXPECT_TRUE(r.HasErrno());
    // Reading through the base reference shows that code which knows only the base type gets the
    // stored code. A record without one, such as Person, answers 0.
    platform::sproto::SprotoTypeBase& base = r;
    EXPECT_EQ(base.Errno(), 12);
    EXPECT_EQ(CodecTest::ping::response(r.encode()).Errno(), 12);
}
