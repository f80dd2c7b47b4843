// Battle messages on the wire: records that skip tags, empty lists, key frames through the RPC layer.
#include <gtest/gtest.h>

#include "platform/sproto/Pack.h"
#include "platform/sproto/Rpc.h"

#include "net/protocol/UdpProtocol.h"
#include "support/sproto/Bytes.h"

using namespace platform::sproto;
namespace U = UdpSprotoType;

namespace {

// Lists the tags that carry a value; skip slots do not appear. The values are never read, so field
// types do not matter, and a negative tag ends the loop.
std::vector<std::int64_t> WireTags(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int64_t> tags;
    Decoder reader(bytes);
    for (std::int64_t t = reader.NextTag(); t >= 0; t = reader.NextTag()) {
        tags.push_back(t);
    }
    return tags;
}

std::shared_ptr<U::Pos> MakePos(std::int64_t x, std::int64_t y) {
    auto p = std::make_shared<U::Pos>();
    p->SetX(x);
    p->SetY(y);
    return p;
}

}  // namespace

TEST(BattleMessage, ResourceWithOnlyItemid) {
    U::Resource r;
    r.SetItemid(7);
    // The bytes are little-endian 16-bit words, the first being the slot count, 2. An odd slot v
    // skips (v + 1) / 2 tags, so 1 skips one; an even nonzero slot holds v / 2 - 1, so 0x10 = 16
    // gives 7.
    EXPECT_EQ(ToHex(r.encode()), "02 00 01 00 10 00");  // skip tag 0, itemid 7 under tag 1
    const U::Resource back(r.encode());
    EXPECT_TRUE(back.HasItemid());
    EXPECT_FALSE(back.HasId());
    EXPECT_EQ(back.itemid(), 7);

    // Present but 0 is still present (a skill box in a pick-up list).
    U::Resource zero;
    // A 0 is written as slot value 2, which keeps it distinct from a field that was not set.
    zero.SetItemid(0);
    EXPECT_TRUE(U::Resource(zero.encode()).HasItemid());
}

TEST(BattleMessage, PlayerActionSkipsTag6) {
    std::vector<std::uint8_t> bytes;
    // Five values need eight slots here: tags 0, 5, 6, 8 and 18, plus a skip before 5, 8 and 18.
    Encoder w(bytes, 8);
    w.WriteInteger(0, 1001);
    w.WriteInteger(5, 3);
    // 123456 does not fit a 16-bit slot, so the decoder has to pass over a data block as well as
    // the slot.
    w.WriteInteger(6, 123456);  // no field at tag 6
    w.WriteInteger(8, 40);
    w.WriteBoolean(18, true);
    w.Close();
    const U::PlayerAction a(bytes);
    EXPECT_EQ(a.uid(), 1001);
    EXPECT_EQ(a.itemid(), 3);
    EXPECT_FALSE(a.HasDropitem());
    EXPECT_EQ(a.coin(), 40);
    EXPECT_TRUE(a.chargereborn());
    EXPECT_EQ(WireTags(a.encode()), (std::vector<std::int64_t>{0, 5, 8, 18}));
}

TEST(BattleMessage, GapTypesEncodeTheirTags) {
    U::newdir::request dir;
    // SetTag fills the field named tag, a position, and has nothing to do with wire tag numbers.
    dir.SetTag(MakePos(-123, 99));
    dir.SetDir(-100);
    dir.SetIsground(true);
    EXPECT_EQ(WireTags(dir.encode()), (std::vector<std::int64_t>{0, 2, 3}));

    U::uploaddata::request up;
    up.SetDir(1);
    up.SetActions(2);
    up.SetIndex(3);
    up.SetGameinfo(std::make_shared<U::GameInfo>());
    up.SetFastaccount(std::make_shared<U::FastAccount>());
    up.SetTimeaccount(std::make_shared<U::TimeAccount>());
    EXPECT_EQ(WireTags(up.encode()), (std::vector<std::int64_t>{0, 1, 2, 4, 5, 6}));
    // A record with no fields set is still written and arrives as present, unlike the empty lists
    // in the next test.
    EXPECT_TRUE(U::uploaddata::request(up.encode()).HasTimeaccount());

    U::commitpos::request commit;
    commit.SetTag(MakePos(1, 2));
    EXPECT_EQ(WireTags(commit.encode()), (std::vector<std::int64_t>{0}));
}

TEST(BattleMessage, EmptyListsOnTheSenderAndFromAPeer) {
    U::FrameActions f;
    f.SetActions(std::make_shared<RecordList<U::PlayerAction>>());
    f.SetLeaveplayers(std::make_shared<IntegerList>());
    f.SetFrame(7);
    EXPECT_TRUE(f.HasActions() && f.HasLeaveplayers());
    const U::FrameActions back(f.encode());
    // encode leaves empty lists out, so the receiver sees them as absent and gets a null pointer.
    // Has on the sending side therefore does not predict Has on the receiving side.
    EXPECT_FALSE(back.HasActions() || back.HasLeaveplayers());
    EXPECT_FALSE(back.actions());
    EXPECT_EQ(back.frame(), 7);

    // A peer that writes zero-length arrays: status (records), itembox (the element size alone)
    // and trap (a zero-length item).
    std::vector<std::uint8_t> bytes;
    Encoder w(bytes, 7);
    w.WriteInteger(0, 0);
    w.WriteString(1, "");
    w.WriteString(5, std::string(1, '\x04'));
    w.WriteString(6, "");
    w.Close();
    const U::enterarena::response r(bytes);
    // Zero-length arrays that are on the wire decode to empty lists, not null ones, so code
    // reading a list has to cope with both forms.
    ASSERT_TRUE(r.status() && r.itembox() && r.trap());
    EXPECT_TRUE(r.status()->empty() && r.itembox()->empty() && r.trap()->empty());
    EXPECT_FALSE(r.HasResource());
}

TEST(BattleMessage, ErrnoOfRecordsAndRequestsIsZero) {
    // Called through the base pointer: bodies without an errno field have to report success.
    const std::vector<std::shared_ptr<SprotoTypeBase>> bodies = {
        std::make_shared<U::Pos>(), std::make_shared<U::FrameActions>(), std::make_shared<U::Hit>(),
        std::make_shared<U::enterarena::request>(), std::make_shared<U::kcpheartbeat::response>()};
    for (const auto& b : bodies) {
        EXPECT_EQ(b->Errno(), 0);
    }
    EXPECT_EQ(ToHex(U::kcpheartbeat::response().encode()), "00 00");
}

TEST(BattleMessage, KeyFrameAndTimeUpPushes) {
    const auto& table = UdpProtocol::Instance();
    U::FrameActions frame;
    frame.SetFrame(100);
    frame.SetTime(123456789);
    auto actions = std::make_shared<RecordList<U::PlayerAction>>();
    for (int i = 0; i < 8; ++i) {
        auto a = std::make_shared<U::PlayerAction>();
        // Values vary with i so that a mixed-up order shows: entry 7 has x = -12345 * 7 = -86415,
        // and entry 6, being even, has dir -100.
        a->SetUid(1000 + i);
        a->SetDir(i % 2 ? 100 : -100);
        a->SetActions(0x3);
        a->SetPos(MakePos(-12345 * i, 678 * i));
        actions->push_back(a);
    }
    frame.SetActions(actions);
    frame.SetMainclient(1003);
    // A push is encoded without a session, so Dispatch finds the body type from the tag alone and
    // gets no session lookup.
    const Package push =
        Dispatch(table, EncodeRequest(table, UdpProtocol::syncactions::Tag, &frame, std::nullopt), nullptr);
    auto got = std::dynamic_pointer_cast<U::FrameActions>(push.body);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->actions()->size(), 8u);
    EXPECT_EQ(got->actions()->at(7)->pos()->x(), -12345 * 7);
    EXPECT_EQ(got->actions()->at(6)->dir(), -100);
    EXPECT_TRUE(got->HasMainclient());
    // Equal bytes cover every field that was set, including those not checked one by one above.
    EXPECT_EQ(got->encode(), frame.encode());

    U::timeup::request up;
    auto mates = std::make_shared<RecordList<U::Roommate>>();
    mates->push_back(std::make_shared<U::Roommate>());
    mates->back()->SetUid(5);
    up.SetRoommate(mates);
    const Package end =
        Dispatch(table, EncodeRequest(table, UdpProtocol::timeup::Tag, &up, std::nullopt), nullptr);
    auto t = std::dynamic_pointer_cast<U::timeup::request>(end.body);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->roommate()->at(0)->uid(), 5);
}

TEST(BattleMessage, SessionRequestsAndReplies) {
    // One client serves the whole test, because the replies below are matched to the sessions that
    // the loop opens, each being tag + 100.
    RpcClient client(UdpProtocol::Instance());
    for (std::int64_t tag :
         {UdpProtocol::connectkcp::Tag, UdpProtocol::leavearena::Tag, UdpProtocol::kcpheartbeat::Tag}) {
        SCOPED_TRACE(tag);
        std::size_t offset = 0;
        const std::vector<std::uint8_t> plain = Unpack(client.Request(tag, nullptr, tag + 100));
        const PackageHeader h = DecodeHeader(plain, offset);
        EXPECT_EQ(h.type, tag);
        EXPECT_EQ(h.session, tag + 100);
        // With no body, what follows the header can only be padding, and packing fills up to a
        // multiple of 8 bytes.
        EXPECT_LT(plain.size() - offset, 8u);
    }
    U::leavearena::response left;
    left.SetErrno(0);
    left.SetCoin(250);
    const Package p = client.Dispatch(EncodeResponse(UdpProtocol::leavearena::Tag + 100, &left));
    auto l = std::dynamic_pointer_cast<U::leavearena::response>(p.body);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->coin(), 250);
    // A reply encoded from a null body still decodes to a response object, so callers get a body
    // to ask for errno.
    const Package beat = client.Dispatch(EncodeResponse(UdpProtocol::kcpheartbeat::Tag + 100, nullptr));
    ASSERT_TRUE(std::dynamic_pointer_cast<U::kcpheartbeat::response>(beat.body));
    EXPECT_EQ(beat.body->Errno(), 0);

    // One-way inputs take no session.
    U::Hit hit;
    // hit has no response, so asking for a session is refused; the same message passes without
    // one.
    EXPECT_THROW(client.Request(UdpProtocol::hit::Tag, &hit, 1), RpcError);
    EXPECT_NO_THROW(client.Request(UdpProtocol::hit::Tag, &hit, std::nullopt));
}
