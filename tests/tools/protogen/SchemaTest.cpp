// The schema reader of protogen: the field-slot rule and the schemas it refuses.
#include <gtest/gtest.h>

#include "Schema.h"

using protogen::ParseSchema;
using protogen::SchemaError;

// Feeds small schema texts to ParseSchema and checks both outcomes: the records and messages of a
// good schema, and the SchemaError of a bad one. The first test compares the slot counts from
// MaxFieldCount with hand-counted values. The second walks a table of texts and looks for a
// fragment of the error message each must give.
TEST(ProtogenSchema, FieldSlotsCountEverySkippedRunOnce) {
    const protogen::Schema s = ParseSchema(R"(
        .A { a 0 : integer  b 1 : integer }
        .B { a 1 : integer  b 2 : integer }          # a run from tag 0
        .C { a 0 : integer  b 7 : string  c 9 : *A } # two runs
        .D { }
        m 3 { request A  response { errno 0 : integer  x 5 : *integer } }
    )",
                                           "t.sproto");
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.records[0].MaxFieldCount(), 2u);
    // Two fields plus one slot for the run before tag 1: 2 + 1 = 3.
    EXPECT_EQ(s.records[1].MaxFieldCount(), 3u);
    // Three fields plus one slot each for the gaps 1 to 6 and 8: 3 + 2 = 5. The length of a gap
    // does not matter.
    EXPECT_EQ(s.records[2].MaxFieldCount(), 5u);
    EXPECT_EQ(s.records[3].MaxFieldCount(), 0u);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].request.recordName, "A");
    // Tags 0 and 5 with one gap between them: 2 + 1 = 3. A body written in place is reached
    // through inlineType, while the request above refers to its record by name.
    EXPECT_EQ(s.messages[0].response.inlineType->MaxFieldCount(), 3u);
    EXPECT_TRUE(s.messages[0].HasHolder());
}

TEST(ProtogenSchema, BadSchemasAreRefusedWithTheirLine) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const std::vector<Bad> cases = {
        {".A { a 1 : integer\n b 1 : integer }", "t.sproto:2: field b: tag 1 is not above"},
        {".A { a 0 : Missing }", "unknown type Missing"},
        {".A { a 0 : *string }", "lists of string"},
        {".A { new 0 : integer }", "reserved"},
        {".A { a 0 : integer  a 1 : integer }", "declared twice"},
        {"m 1 { }  n 1 { }", "declared twice"},
        {"m 1 { request Nope }", "unknown type Nope"},
        {"m 1 { reply { } }", "'request' or 'response'"},
        {".A { a 0 : integer", "unexpected end"},
        {".A { a x : integer }", "tag number"},
        {".A { a 0 ; integer }", "unexpected character ';'"},
        // Names that would give C++ that does not compile.
        {".class { a 0 : integer }", "record name 'class' is reserved"},
        {".SprotoTypeBase { }", "reserved"},
        {"new 1 { }", "message name 'new' is reserved"},
        {"Tag 1 { }", "message name 'Tag' is reserved"},
        {"request 1 { request { a 0 : integer } }", "message name 'request' is reserved"},
        {".A { ab 0 : integer  Ab 1 : integer }", "A.Ab: its member SetAb clashes with field ab"},
        {".A { x 0 : integer  HasX 1 : integer }", "its member HasX clashes with field x"},
        {".A { A 0 : integer }", "clashes with the class itself"},
        {".A { max_field_count 0 : integer }", "clashes with a member of every body"},
        {"m 1 { request { request 0 : integer } }",
         "m.request: its member request clashes with the class itself"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseSchema(c.text, "t.sproto");
            // Reached only when ParseSchema returns normally. The failure is recorded without
            // leaving the loop, so the later cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const SchemaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
