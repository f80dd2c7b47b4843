// Lobby messages on the wire: tag gaps, presence, errno, and packages through the RPC layer.
#include <gtest/gtest.h>

#include "platform/sproto/Pack.h"
#include "platform/sproto/Rpc.h"

#include "net/protocol/Protocol.h"
#include "support/sproto/Bytes.h"

using namespace platform::sproto;

namespace {

// The tags on the wire and the raw slots of an encoded record.
std::vector<std::int64_t> WireTags(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int64_t> tags;
    Decoder reader(bytes);
    // Moves from tag to tag without reading values; a negative tag marks the end of the record.
    for (std::int64_t t = reader.NextTag(); t >= 0; t = reader.NextTag()) {
        tags.push_back(t);
    }
    return tags;
}

// Unlike WireTags this keeps the skip slots. The first two bytes are the slot count, low byte
// first, and slot i sits at bytes 2 + 2i and 3 + 2i. Lengths are not checked, so the input must be
// a complete encoded record.
std::vector<std::uint16_t> Slots(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint16_t> slots;
    const std::size_t n = bytes[0] | bytes[1] << 8;
    for (std::size_t i = 0; i < n; ++i) {
        slots.push_back(static_cast<std::uint16_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8));
    }
    return slots;
}

// Sets all twenty fields that the first test checks. Several are 0 or false on purpose of
// presence: they have to arrive as set, not as missing. The task's num is left unset to check
// absence inside a nested record.
SprotoType::getuser::response FullUser() {
    SprotoType::getuser::response r;
    r.SetErrno(0);
    auto items = std::make_shared<RecordList<SprotoType::Item>>();
    auto coins = std::make_shared<SprotoType::Item>();
    coins->SetId(1);
    coins->SetNum(123456);
    items->push_back(coins);
    r.SetItem(items);
    r.SetId(900000001);
    r.SetIcon(3);
    r.SetName("玩家");
    r.SetSkin(613);
    r.SetWeapon(701);
    r.SetShadow(0);
    r.SetSex(true);
    r.SetRank(11);
    r.SetRankstar(4);
    r.SetRankbonus(false);
    r.SetNewchat(true);
    auto tasks = std::make_shared<RecordList<SprotoType::DayTask>>();
    auto task = std::make_shared<SprotoType::DayTask>();
    task->SetId(2);
    task->SetRecv(true);
    tasks->push_back(task);
    r.SetDaytask(tasks);
    r.SetTotaldaytask(0x1f);
    r.SetSign(0x41);
    r.SetTotalsign(7);
    r.SetHastopup(true);
    r.SetNewmail(false);
    auto share = std::make_shared<SprotoType::ShareInfo>();
    share->SetHasrecv(70);
    r.SetShareinfo(share);
    return r;
}

}  // namespace

TEST(LobbyMessage, GetuserResponseSkipsItsTagGaps) {
    const std::vector<std::uint8_t> bytes = FullUser().encode();
    EXPECT_EQ(WireTags(bytes), (std::vector<std::int64_t>{0,  1,  10, 11, 12, 13, 14, 15, 19, 24,
                                                          25, 26, 27, 30, 31, 32, 33, 35, 36, 40}));
    // A skip slot (odd) right before 10, 19, 24, 30, 35 and 40, and nowhere else: 26 slots.
    const std::vector<std::uint16_t> slots = Slots(bytes);
    ASSERT_EQ(slots.size(), 26u);
    std::vector<std::size_t> skips;
    // Slot positions follow from the tags: 0 and 1 take slots 0 and 1, so the skip to 10 is slot
    // 2; tags 10 to 15 take slots 3 to 8, so the skip to 19 is slot 9. Twenty fields and six skips
    // make 26.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] & 1)
            skips.push_back(i);
    }
    EXPECT_EQ(skips, (std::vector<std::size_t>{2, 9, 11, 16, 21, 24}));

    const SprotoType::getuser::response back(bytes);
    EXPECT_TRUE(back.HasErrno() && back.HasItem() && back.HasId() && back.HasIcon() && back.HasName() &&
                back.HasSkin() && back.HasWeapon() && back.HasShadow() && back.HasSex() && back.HasRank() &&
                back.HasRankstar() && back.HasRankbonus() && back.HasNewchat() && back.HasDaytask() &&
                back.HasTotaldaytask() && back.HasSign() && back.HasTotalsign() && back.HasHastopup() &&
                back.HasNewmail() && back.HasShareinfo());
    EXPECT_EQ(back.item()->at(0)->num(), 123456);
    EXPECT_EQ(back.id(), 900000001);
    EXPECT_EQ(back.name(), "玩家");
    EXPECT_EQ(back.shadow(), 0);
    EXPECT_TRUE(back.daytask()->at(0)->recv());
    EXPECT_FALSE(back.daytask()->at(0)->HasNum());
    EXPECT_EQ(back.sign(), 0x41);
    EXPECT_EQ(back.shareinfo()->hasrecv(), 70);
    // Encoding the decoded copy must give the same bytes, so nothing was lost or added on the way.
    EXPECT_EQ(back.encode(), bytes);
}

TEST(LobbyMessage, GetuserNameAbsentDiffersFromEmpty) {
    SprotoType::getuser::response none;
    none.SetId(5);
    const SprotoType::getuser::response a(none.encode());
    EXPECT_FALSE(a.HasName());
    // The getter returns an empty string for a missing name too, so only HasName tells the two
    // cases apart.
    EXPECT_EQ(a.name(), "");

    SprotoType::getuser::response empty;
    empty.SetName("");
    const SprotoType::getuser::response b(empty.encode());
    EXPECT_TRUE(b.HasName());
    EXPECT_EQ(b.name(), "");
}

TEST(LobbyMessage, UnknownTagsAreDropped) {
    // getuser.response with tag 5 (not in the schema) between item and id.
    std::vector<std::uint8_t> bytes;
    Encoder w(bytes, 8);
    w.WriteInteger(0, 0);
    // 99999 is too large for a slot and goes into the data part, ahead of the string for tag 12.
    // The decoder has to step over that block as well, or name would be read from the wrong bytes.
    w.WriteInteger(5, 99999);
    w.WriteString(12, "x");
    w.Close();
    const SprotoType::getuser::response r(bytes);
    EXPECT_TRUE(r.HasErrno());
    EXPECT_EQ(r.name(), "x");
    EXPECT_FALSE(r.HasItem() || r.HasId());

    // getavatar.response with a value at tag 1, which carries no field.
    std::vector<std::uint8_t> avatar;
    Encoder a(avatar, 4);
    // The 7 has to be dropped without ending up in errno or province, the fields at the tags on
    // either side.
    a.WriteInteger(1, 7);
    a.WriteInteger(2, 5);
    a.Close();
    const SprotoType::getavatar::response g(avatar);
    EXPECT_FALSE(g.HasErrno());
    EXPECT_TRUE(g.HasProvince());
    EXPECT_EQ(g.province(), 5);
}

TEST(LobbyMessage, GetavatarBitsAndTagsDiffer) {
    SprotoType::getavatar::response r;
    r.SetProvince(5);
    r.SetMaxscore(700);
    // Skip tags 0-1, province 5 at tag 2, skip tags 3-19, maxscore 700 at tag 20.
    EXPECT_EQ(ToHex(r.encode()), "04 00 03 00 0c 00 21 00 7a 05");
    const SprotoType::getavatar::response back(r.encode());
    EXPECT_TRUE(back.HasProvince() && back.HasMaxscore());
    // Setting the fields at tags 2 and 20 must not mark any of these as present.
    EXPECT_FALSE(back.HasErrno() || back.HasCity() || back.HasKillcombo() || back.HasLiker());
    EXPECT_EQ(back.province(), 5);
    EXPECT_EQ(back.maxscore(), 700);
}

TEST(LobbyMessage, ErrnoOfRequestsRecordsAndAbsentFields) {
    // Requests, records and the heartbeat reply have no errno to report. The last body skips tag 0
    // and holds 1 at tag 1, so its errno is absent and reads as 0, and that 1 must not be taken
    // for it.
    const std::vector<std::shared_ptr<SprotoTypeBase>> zero = {
        std::make_shared<SprotoType::login::request>(), std::make_shared<SprotoType::Item>(),
        std::make_shared<SprotoType::heartbeat::response>(),
        // A decoded response without tag 0: success.
        std::make_shared<SprotoType::recvrankbonus::response>(Hex("02 00 01 00 04 00"))};
    for (const auto& body : zero) {
        EXPECT_EQ(body->Errno(), 0);
    }
    SprotoType::payresult::request pay;
    pay.SetErrno(3);
    // Held by base pointer so that Errno is reached the way generic code does it. payresult is a
    // request that carries an errno of its own.
    const std::shared_ptr<SprotoTypeBase> decoded =
        std::make_shared<SprotoType::payresult::request>(pay.encode());
    EXPECT_EQ(decoded->Errno(), 3);
}

TEST(LobbyMessage, HeartbeatResponseIsEmpty) {
    SprotoType::heartbeat::response r;
    EXPECT_EQ(ToHex(r.encode()), "00 00");
    // Whatever a body carries, it decodes to nothing; errno stays 0.
    const SprotoType::heartbeat::response back(Hex("02 00 0c 00 08 00"));
    EXPECT_EQ(back.Errno(), 0);
    EXPECT_EQ(ToHex(back.encode()), "00 00");
}

TEST(LobbyMessage, FalseBooleanIsPresent) {
    SprotoType::follow::request r;
    r.SetUid(8);
    r.SetFlag(false);
    // uid 8 becomes (8 + 1) * 2 = 0x12, and false becomes (0 + 1) * 2 = 2. A slot of 0 would
    // instead announce a block in the data part.
    EXPECT_EQ(ToHex(r.encode()), "02 00 12 00 02 00");
}

TEST(LobbyMessage, RequestsWithoutBodyAreTheHeaderAlone) {
    const std::vector<std::int64_t> tags = {
        Protocol::getservertime::Tag,    Protocol::heartbeat::Tag,
        Protocol::setkcpconv::Tag,       Protocol::share::Tag,
        Protocol::recvsharebonus::Tag,   Protocol::recvrankbonus::Tag,
        Protocol::getcirclelottery::Tag, Protocol::recvcollectioneventgift::Tag,
        Protocol::tencentrecharge::Tag,  Protocol::getofflinechat::Tag,
        Protocol::getsocialinfo::Tag,    Protocol::getmailtitle::Tag,
        Protocol::recvonekey::Tag,       Protocol::removemail::Tag};
    for (std::int64_t tag : tags) {
        SCOPED_TRACE(tag);
        // A new client for each tag, so session 12 is never still pending from an earlier round.
        RpcClient client(Protocol::Instance());
        const std::vector<std::uint8_t> sent = client.Request(tag, nullptr, 12);
        std::size_t bodyOffset = 0;
        const std::vector<std::uint8_t> plain = Unpack(sent);
        const PackageHeader h = DecodeHeader(plain, bodyOffset);
        EXPECT_EQ(h.type, tag);
        EXPECT_EQ(h.session, 12);
        // Nothing after the header but the packing's zero padding.
        EXPECT_TRUE(std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(bodyOffset), plain.end(),
                                [](std::uint8_t b) { return b == 0; }));
        // The check above would accept any number of zeros. Packing pads to a multiple of 8 bytes,
        // so 8 or more left over would mean a body was written.
        EXPECT_LT(plain.size() - bodyOffset, 8u);
    }
}

TEST(LobbyMessage, PushesAndRepliesDispatchByTheTable) {
    const auto& table = Protocol::Instance();
    SprotoType::updatetask::request task;
    task.SetTargettype(4);
    task.SetNum(2);
    // The header is built by hand with the literal tag 101 and no session, so this also ties the
    // number to updatetask. Dispatch picks the body type from that tag; 105 does the same for
    // payresult.
    const Package p1 = Dispatch(table, EncodePackage({101, std::nullopt}, &task), nullptr);
    EXPECT_EQ(p1.kind, PackageKind::Request);
    EXPECT_FALSE(p1.session);
    auto t = std::dynamic_pointer_cast<SprotoType::updatetask::request>(p1.body);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->num(), 2);

    SprotoType::payresult::request pay;
    pay.SetErrno(0);
    const Package p2 = Dispatch(table, EncodePackage({105, std::nullopt}, &pay), nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<SprotoType::payresult::request>(p2.body));
    EXPECT_EQ(p2.body->Errno(), 0);

    // A reply is decoded by the entry its session was sent for.
    RpcClient client(table);
    SprotoType::getuser::request req;
    req.SetPaytoken("");
    // Session 0 is a real session, distinct from std::nullopt, and the client must remember that
    // it belongs to getuser.
    client.Request(Protocol::getuser::Tag, &req, 0);
    const SprotoType::getuser::response user = FullUser();
    // EncodeResponse is given a session but no tag, so the body type can only come from the
    // request sent above.
    const Package reply = client.Dispatch(EncodeResponse(0, &user));
    EXPECT_EQ(reply.kind, PackageKind::Response);
    auto u = std::dynamic_pointer_cast<SprotoType::getuser::response>(reply.body);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->weapon(), 701);

    // The heartbeat reply decodes to an empty body whose errno is 0.
    client.Request(Protocol::heartbeat::Tag, nullptr, 1);
    // A null body on the sending side still gives the receiver a response object, so its errno can
    // be read without a null check.
    const Package beat = client.Dispatch(EncodeResponse(1, nullptr));
    ASSERT_TRUE(std::dynamic_pointer_cast<SprotoType::heartbeat::response>(beat.body));
    EXPECT_EQ(beat.body->Errno(), 0);
}
