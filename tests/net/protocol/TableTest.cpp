// The two protocol tables are whole: every entry with its bodies, the counts of the schemas, the
// field-slot counts of the types that skip tags.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"

using platform::sproto::BodyFactory;
using platform::sproto::CodecError;
using platform::sproto::ProtocolTable;

namespace {

// Expected sizes of one table. The table is held by reference, so it has to outlive the case.
struct TableCounts {
    const char* name;
    const platform::sproto::ProtocolTable& table;
    std::size_t entries, requests, responses;
};

}  // namespace

TEST(ProtocolTable, CountsOfBothTables) {
    // The numbers agree with the body lists further down: 50 lobby entries less 14 without a
    // request body give 36, and less five pushes give 45 replies. For battle, 27 less 3 gives 24.
    const std::vector<TableCounts> cases = {
        {"lobby", Protocol::Instance(), 50, 36, 45},
        {"battle", UdpProtocol::Instance(), 27, 24, 6},
    };
    for (const TableCounts& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.Entries().size(), c.entries);
        EXPECT_EQ(c.table.RequestBodyCount(), c.requests);
        EXPECT_EQ(c.table.ResponseBodyCount(), c.responses);
        // Registered in the alphabetical order of the names.
        std::vector<std::string_view> names;
        for (const auto& e : c.table.Entries()) {
            names.push_back(e.name);
        }
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    }
    // 149 body and record classes and 72 holders in all.
    EXPECT_EQ(SprotoType::kClassCount + UdpSprotoType::kClassCount, 149u);
    EXPECT_EQ(SprotoType::kHolderCount, 50u);
    // Five of the 27 battle entries use a record as their request body and need no holder, which
    // leaves 22. The lobby has one holder for each of its 50 entries.
    EXPECT_EQ(UdpSprotoType::kHolderCount, 22u);
}

TEST(ProtocolTable, TagsAreWhereTheyBelong) {
    const auto& lobby = Protocol::Instance();
    EXPECT_EQ(lobby.Find(5), nullptr);
    // Asserted because the following lines dereference the result, and Find returns null for a tag
    // without an entry.
    ASSERT_NE(lobby.Find(4), nullptr);
    EXPECT_EQ(lobby.Find(4)->name, "heartbeat");
    EXPECT_FALSE(lobby.Find(4)->HasRequest());
    EXPECT_TRUE(lobby.Find(4)->HasResponse());
    EXPECT_TRUE(lobby.Find(81)->HasRequest() && lobby.Find(81)->HasResponse());
    EXPECT_EQ(lobby.FindByName("getuser")->tag, Protocol::getuser::Tag);

    // Unassigned lobby tags 5, 9-19, 27-29, 39, 48, 49, 53-59, 62, 68-79, 84-100; battle 22-29,
    // 33-113, 116-129. Every tag from 0 to 140 is either one of them or has an entry.
    auto unassigned = [](std::initializer_list<std::pair<int, int>> ranges) {
        std::vector<int> tags;
        // Both ends of a range belong to it, so {5, 5} stands for the single tag 5.
        for (auto [a, b] : ranges) {
            for (int t = a; t <= b; ++t)
                tags.push_back(t);
        }
        return tags;
    };
    const std::vector<int> lobbyGaps =
        unassigned({{5, 5}, {9, 19}, {27, 29}, {39, 39}, {48, 49}, {53, 59}, {62, 62}, {68, 79}, {84, 100}});
    const std::vector<int> battleGaps = unassigned({{22, 29}, {33, 113}, {116, 129}});
    for (int t = 1; t <= 140; ++t) {
        // Nothing is assigned past 105 in the lobby or past 130 in battle. The listed gaps add up
        // to 55 and 103 tags, which leaves 105 - 55 = 50 and 130 - 103 = 27, the entry counts
        // checked above.
        const bool lobbyGap = std::count(lobbyGaps.begin(), lobbyGaps.end(), t) > 0 || t > 105;
        const bool battleGap = std::count(battleGaps.begin(), battleGaps.end(), t) > 0 || t > 130;
        // Comparing two booleans catches both an entry inside a gap and a missing entry outside
        // one.
        EXPECT_EQ(lobby.Find(t) == nullptr, lobbyGap) << "lobby tag " << t;
        EXPECT_EQ(UdpProtocol::Instance().Find(t) == nullptr, battleGap) << "battle tag " << t;
    }

    // The five battle messages whose body is a record used whole, and that await no reply.
    static_assert(std::is_same_v<UdpProtocol::sendpos::Request, UdpSprotoType::ActionTag>);
    // Checked by the compiler, so a changed body type stops the build instead of failing a run.
    static_assert(std::is_same_v<UdpProtocol::jump::Request, UdpSprotoType::ActionTag>);
    static_assert(std::is_same_v<UdpProtocol::attck::Request, UdpSprotoType::ActionTag>);
    static_assert(std::is_same_v<UdpProtocol::hit::Request, UdpSprotoType::Hit>);
    static_assert(std::is_same_v<UdpProtocol::syncactions::Request, UdpSprotoType::FrameActions>);
    static_assert(!UdpProtocol::syncactions::HasResponse && UdpProtocol::kcpheartbeat::HasResponse);
    static_assert(std::is_same_v<Protocol::getuser::Holder, SprotoType::getuser>);
}

TEST(ProtocolTable, FieldSlotCounts) {
    struct Count {
        const char* type;
        std::uint32_t actual, expected;
    };
    // For a type with tag gaps the count includes the skip slots a full record needs:
    // getuser.response has 20 fields and 6 gaps, hence 26, and newdir.request has tags 0, 2 and 3
    // with one gap, hence 4. A body without fields has 0.
    const std::vector<Count> cases = {
        {"Resource", UdpSprotoType::Resource::max_field_count, 3},
        {"PlayerAction", UdpSprotoType::PlayerAction::max_field_count, 19},
        {"newdir.request", UdpSprotoType::newdir::request::max_field_count, 4},
        {"uploaddata.request", UdpSprotoType::uploaddata::request::max_field_count, 7},
        {"kcpheartbeat.response", UdpSprotoType::kcpheartbeat::response::max_field_count, 0},
        {"getuser.response", SprotoType::getuser::response::max_field_count, 26},
        {"getavatar.response", SprotoType::getavatar::response::max_field_count, 21},
        {"heartbeat.response", SprotoType::heartbeat::response::max_field_count, 0},
        // The ordinary rule: the number of fields.
        {"FrameActions", UdpSprotoType::FrameActions::max_field_count, 9},
        {"UserStatus", UdpSprotoType::UserStatus::max_field_count, 16},
        {"enterarena.response", UdpSprotoType::enterarena::response::max_field_count, 7},
        {"Follow", SprotoType::Follow::max_field_count, 8},
        {"package", SprotoType::package::max_field_count, 2},
    };
    for (const Count& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.type;
    }
}

TEST(ProtocolTable, WhichEntriesHaveWhichBodies) {
    struct Shape {
        const char* name;
        const ProtocolTable& table;
        std::set<std::int64_t> withoutRequest;  // sent as the header alone
        std::set<std::int64_t> withResponse;    // awaited with a session
    };
    // Built from the table instead of written out, so the lobby check amounts to a rule: below tag
    // 101 an entry has a reply, from 101 on it has none.
    std::set<std::int64_t> lobbyReplies;
    for (const auto& e : Protocol::Instance().Entries()) {
        if (e.tag < 101)
            lobbyReplies.insert(e.tag);  // every entry but the five pushes
    }
    const std::vector<Shape> cases = {
        {"lobby", Protocol::Instance(), {3, 4, 6, 36, 44, 46, 47, 51, 60, 63, 66, 67, 82, 83}, lobbyReplies},
        {"battle", UdpProtocol::Instance(), {2, 4, 14}, {1, 2, 3, 4, 14, 18}},
    };
    for (const Shape& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : c.table.Entries()) {
            // The sets are compared in both directions, so an entry that gains or loses a body
            // fails here until its set is updated.
            EXPECT_EQ(e.HasRequest(), c.withoutRequest.count(e.tag) == 0) << e.name;
            EXPECT_EQ(e.HasResponse(), c.withResponse.count(e.tag) == 1) << e.name;
        }
    }
}

TEST(ProtocolTable, ErrnoIsTagZeroOfEveryReplyAndOfPayresult) {
    // A body holding the integer 7 under tag 0.
    const std::vector<std::uint8_t> seven = {0x01, 0x00, 0x10, 0x00};
    std::size_t withErrno = 0;
    // The casts give both list elements the same pointer type, which the braced list needs.
    for (const ProtocolTable* table : {static_cast<const ProtocolTable*>(&Protocol::Instance()),
                                       static_cast<const ProtocolTable*>(&UdpProtocol::Instance())}) {
        for (const auto& e : table->Entries()) {
            for (const bool response : {false, true}) {
                // Either side may be missing; a null factory means the entry has no such body.
                const BodyFactory factory = response ? e.response : e.request;
                if (factory == nullptr)
                    continue;
                // Two replies are exceptions because they are empty, and payresult is the one
                // request that carries an errno.
                const bool expected =
                    response ? e.name != "heartbeat" && e.name != "kcpheartbeat" : e.name == "payresult";
                // Stays 0 if decoding throws, so a body whose tag 0 is a string or record counts
                // as having no errno. One whose tag 0 is some other integer decodes, and must
                // still answer 0.
                std::int64_t code = 0;
                try {
                    code = factory(seven, 0)->Errno();
                } catch (const CodecError&) {
                    // tag 0 of this body is no integer: not an errno body
                }
                EXPECT_EQ(code, expected ? 7 : 0) << e.name << (response ? " response" : " request");
                withErrno += code == 7;
            }
        }
    }
    // The lobby gives 45 replies less heartbeat, 44; battle gives 6 less kcpheartbeat, 5;
    // payresult adds the last one. The total also guards against a loop that checked nothing.
    EXPECT_EQ(withErrno, 50u);
}
