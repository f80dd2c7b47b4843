// The control block on its own: hand-made datagrams in, captured datagrams out.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kcp/Kcp.h"
#include "platform/kcp/KcpWire.h"

using platform::Kcp;
using platform::KcpCommand;
using platform::KcpHeader;

namespace {

// The conversation number Put stamps unless told otherwise and Probe's control block is built
// with. The two must agree, since Input answers a segment carrying another number with WrongConv.
constexpr std::uint32_t kConv = 0x01020304;
using Bytes = std::vector<std::uint8_t>;

// A decoded segment with its own copy of the data, so it stays valid after Take has cleared the
// datagrams it was read from.
struct Seg {
    KcpHeader header;
    Bytes data;
};

// Appends one segment to a datagram under construction.
void Put(Bytes& datagram, KcpCommand cmd, std::uint32_t sn, std::uint32_t ts = 0, std::uint32_t una = 0,
         std::uint8_t frg = 0, Bytes data = {}, std::uint16_t wnd = 128, std::uint32_t conv = kConv) {
    // The fields follow the wire order, in which ts comes before sn, while Put's parameters take
    // sn first. len is always the real data size, so a test that wants a false length patches the
    // bytes afterwards.
    KcpHeader h{conv, static_cast<std::uint8_t>(cmd),         frg, wnd, ts, sn,
                una,  static_cast<std::uint32_t>(data.size())};
    // The encoder appends to the datagram rather than overwriting it, which is what lets repeated
    // Put calls build a datagram of several segments.
    platform::EncodeKcpHeader(h, datagram);
    datagram.insert(datagram.end(), data.begin(), data.end());
}

// Has no conv parameter, so the segment always carries kConv. A test that needs a foreign
// conversation has to call Put itself.
Bytes One(KcpCommand cmd, std::uint32_t sn, std::uint32_t ts = 0, std::uint32_t una = 0, std::uint8_t frg = 0,
          Bytes data = {}, std::uint16_t wnd = 128) {
    Bytes d;
    Put(d, cmd, sn, ts, una, frg, std::move(data), wnd);
    return d;
}

// A control block whose datagrams are kept for inspection.
struct Probe {
    std::vector<Bytes> sent;
    // The callback holds this, so a Probe must stay where it was built: a copy or move would go on
    // writing to the old object. The span is only a view, hence the copy into sent, which is
    // declared first so that it exists before kcp and outlives it.
    Kcp kcp{kConv, [this](std::span<const std::uint8_t> d) { sent.emplace_back(d.begin(), d.end()); }};

    // Walks each datagram header by header until fewer bytes than a header remain. A 1248-byte
    // datagram of two 600-byte segments gives two entries: 24 + 600, twice.
    std::vector<Seg> Segments() const {
        std::vector<Seg> out;
        for (const Bytes& d : sent) {
            std::span<const std::uint8_t> rest(d);
            while (auto h = platform::DecodeKcpHeader(rest)) {
                rest = rest.subspan(platform::kKcpHeaderSize);
                // len is used as it stands, so the captured datagram must really hold that many
                // bytes after the header.
                out.push_back({*h, Bytes(rest.begin(), rest.begin() + h->len)});
                rest = rest.subspan(h->len);
            }
        }
        return out;
    }
    // Returns the segments of one command but clears every captured datagram, those of other
    // commands included. A second Take without a flush in between finds nothing, so each call
    // shows what was sent since the last one.
    std::vector<Seg> Take(KcpCommand cmd) {
        std::vector<Seg> out;
        for (Seg& s : Segments())
            if (s.header.cmd == static_cast<std::uint8_t>(cmd))
                out.push_back(s);
        sent.clear();
        return out;
    }
};

}  // namespace

TEST(KcpWireTest, HeaderIsTwentyFourLittleEndianBytes) {
    Bytes out;
    // Every multi-byte value with more than one significant byte uses different bytes, so a
    // swapped order shows. len says 5 though no data follows, and decoding still succeeds: the
    // header decoder does not compare len with what remains.
    platform::EncodeKcpHeader({0x11223344, 81, 2, 0x0506, 0xa0b0c0d0, 7, 3, 5}, out);
    const Bytes expected = {0x44, 0x33, 0x22, 0x11, 81, 2, 0x06, 0x05, 0xd0, 0xc0, 0xb0, 0xa0,
                            7,    0,    0,    0,    3,  0, 0,    0,    5,    0,    0,    0};
    EXPECT_EQ(out, expected);
    auto back = platform::DecodeKcpHeader(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->conv, 0x11223344u);
    EXPECT_EQ(back->wnd, 0x0506);
    EXPECT_EQ(back->ts, 0xa0b0c0d0u);
    // One byte less than a header gives no value instead of a partly filled one.
    EXPECT_FALSE(platform::DecodeKcpHeader(std::span(out).first(23)));
}

TEST(KcpTest, SendCutsMessagesIntoCountingDownFragments) {
    // lengths holds the expected data size of each fragment. A full one is 1376 bytes, the
    // 1400-byte MTU less the 24-byte header, so 3000 splits into 1376 + 1376 + 248. An empty
    // message still takes one segment of length 0.
    struct Case {
        std::size_t size;
        std::vector<std::uint32_t> lengths;
    };
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {1376, {1376}}, {1377, {1376, 1}}, {3000, {1376, 1376, 248}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Probe p;
        // The last argument switches KCP's congestion control off. With it on, the small starting
        // window could hold back later fragments, and the single Update below would not show them
        // all.
        p.kcp.SetNoDelay(1, 10, 0, 1);
        ASSERT_TRUE(p.kcp.Send(Bytes(c.size, 0x5a)));
        p.kcp.Update(0);
        auto pushes = p.Take(KcpCommand::Push);
        ASSERT_EQ(pushes.size(), c.lengths.size());
        for (std::size_t i = 0; i < pushes.size(); ++i) {
            EXPECT_EQ(pushes[i].header.sn, i);
            // frg is the number of fragments still to come: 2, 1, 0 for the 3000-byte message. The
            // receiver knows the last one by its 0.
            EXPECT_EQ(pushes[i].header.frg, c.lengths.size() - i - 1);
            EXPECT_EQ(pushes[i].header.len, c.lengths[i]);
            EXPECT_EQ(pushes[i].header.conv, kConv);
        }
        for (const Bytes& d : p.sent)
            EXPECT_LE(d.size(), 1400u);
    }
}

TEST(KcpTest, SendRefusesMessagesOfOneHundredTwentyEightFragments) {
    Probe p;
    // 127 fragments of 1376 bytes make 174752 bytes.
    EXPECT_EQ(p.kcp.MaxMessageSize(), 127u * 1376u);
    EXPECT_TRUE(p.kcp.Send(Bytes(127 * 1376, 1)));
    // One more byte would need a 128th fragment. The message is refused as a whole, with no part
    // of it queued, which is why WaitSnd below still counts only the 127 segments of the first
    // message.
    EXPECT_FALSE(p.kcp.Send(Bytes(127 * 1376 + 1, 1)));
    EXPECT_EQ(p.kcp.WaitSnd(), 127u);
}

TEST(KcpTest, SegmentsArePackedIntoDatagramsUpToTheMtu) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(p.kcp.Send(Bytes(600, 1)));  // 624 bytes a segment
    // A single flush has to carry all ten segments, so congestion control is off here too. Three
    // segments would take 1872 bytes, which is over the MTU, and so ten leave as five pairs.
    p.kcp.Update(0);
    ASSERT_EQ(p.sent.size(), 5u);  // two segments fit 1400 bytes, three do not
    for (const Bytes& d : p.sent)
        EXPECT_EQ(d.size(), 2u * 624u);
}

TEST(KcpTest, InputRejectsBadDatagramsWithoutReadingPastThem) {
    struct Case {
        const char* name;
        Bytes datagram;
        Kcp::InputResult result;
        bool firstTaken;  // a whole message from a good first segment
    };
    // A complete one-fragment message at sn 0 with three data bytes. It is the source of the 3
    // that PeekSize and Recv must report whenever firstTaken is set.
    Bytes good = One(KcpCommand::Push, 0, 0, 0, 0, {1, 2, 3});
    // Puts a second segment or some loose bytes behind a copy of the good one, to show that a
    // fault later in the datagram does not undo what was taken before it.
    auto with = [&](Bytes tail) {
        Bytes d = good;
        d.insert(d.end(), tail.begin(), tail.end());
        return d;
    };
    Bytes wrongConv;
    Put(wrongConv, KcpCommand::Push, 1, 0, 0, 0, {9}, 128, kConv + 1);
    Bytes badCmd = One(KcpCommand::Push, 1, 0, 0, 0, {9});
    // Byte 4 is the command, right behind the four bytes of conv, and 85 is not one that Input
    // accepts.
    badCmd[4] = 85;
    Bytes pastEnd = One(KcpCommand::Push, 1, 0, 0, 0, {9, 9, 9});
    // The header still announces three data bytes while only two are left.
    pastEnd.pop_back();
    Bytes hugeLen = One(KcpCommand::Push, 1);
    // Bytes 20 to 23 are len, here 0xffffffff. A bounds check that added the 24 header bytes in 32
    // bits would wrap round to 23 and let it pass.
    hugeLen[20] = hugeLen[21] = hugeLen[22] = hugeLen[23] = 0xff;
    // 128 fragments (frg 127 down to 0) can never sit in a 128-segment window together with the
    // rest of the queue; 127 still can.
    Bytes tooManyFragments = One(KcpCommand::Push, 1, 0, 0, 128, {9});
    Bytes mostFragments = One(KcpCommand::Push, 1, 0, 0, 127, {9});

    // A rest shorter than a header is an error only when no segment came before it: 23 bytes alone
    // are TooShort, but 10 bytes after a good segment leave the result Ok.
    const Case cases[] = {
        {"empty", {}, Kcp::InputResult::TooShort, false},
        {"23 bytes", Bytes(23, 0), Kcp::InputResult::TooShort, false},
        {"good", good, Kcp::InputResult::Ok, true},
        {"good then a short tail", with(Bytes(10, 0)), Kcp::InputResult::Ok, true},
        {"wrong conv", wrongConv, Kcp::InputResult::WrongConv, false},
        {"good then wrong conv", with(wrongConv), Kcp::InputResult::WrongConv, true},
        {"unknown command", badCmd, Kcp::InputResult::BadCommand, false},
        {"good then len past the end", with(pastEnd), Kcp::InputResult::Truncated, true},
        {"len near 4 GiB", hugeLen, Kcp::InputResult::Truncated, false},
        {"good then more fragments than the window", with(tooManyFragments),
         Kcp::InputResult::TooManyFragments, true},
        {"more fragments than the window", One(KcpCommand::Push, 0, 0, 0, 255, {9}),
         Kcp::InputResult::TooManyFragments, false},
        {"good then the most fragments a window holds", with(mostFragments), Kcp::InputResult::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        // An exact-size copy, so a read past the end is caught by the address sanitizer.
        auto exact = std::make_unique<std::uint8_t[]>(c.datagram.size());
        // The data pointer of an empty vector may be null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!c.datagram.empty())
            std::memcpy(exact.get(), c.datagram.data(), c.datagram.size());
        EXPECT_EQ(p.kcp.Input({exact.get(), c.datagram.size()}), c.result);
        // PeekSize comes before Recv because Recv removes the message. With no whole message
        // waiting, the one answers -1 and the other kRecvEmpty.
        EXPECT_EQ(p.kcp.PeekSize(), c.firstTaken ? 3 : -1);
        Bytes out(16);
        EXPECT_EQ(p.kcp.Recv(out), c.firstTaken ? 3 : Kcp::kRecvEmpty);
    }
}

TEST(KcpTest, DataIsDeliveredInOrderOnceAndEveryPushIsAcknowledged) {
    Probe p;
    p.kcp.Update(0);
    Bytes datagram;
    // Each push has its own ts, 50 to 54 over the whole test, so every acknowledgement can be
    // matched to the very push that caused it, even among those with equal sn.
    Put(datagram, KcpCommand::Push, 2, 50, 0, 0, {'c'});
    Put(datagram, KcpCommand::Push, 0, 51, 0, 0, {'a'});
    Put(datagram, KcpCommand::Push, 2, 52, 0, 0, {'c'});  // duplicate
    ASSERT_EQ(p.kcp.Input(datagram), Kcp::InputResult::Ok);
    // Drains every message that is ready. Recv's negative result for an empty queue ends the loop;
    // an empty message would end it as well, but none is sent here.
    auto got = [&] {
        Bytes all;
        Bytes buf(8);
        for (int n; (n = p.kcp.Recv(buf)) > 0;)
            all.insert(all.end(), buf.begin(), buf.begin() + n);
        return all;
    };
    EXPECT_EQ(got(), Bytes{'a'});  // 'c' waits for sn 1
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 1, 53, 0, 0, {'b'})), Kcp::InputResult::Ok);
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 0, 54, 0, 0, {'a'})), Kcp::InputResult::Ok);  // old
    EXPECT_EQ(got(), (Bytes{'b', 'c'}));

    p.kcp.Update(100);
    auto acks = p.Take(KcpCommand::Ack);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> snTs;
    for (const Seg& a : acks) {
        snTs.emplace_back(a.header.sn, a.header.ts);
        // una names the next sn expected. With 0, 1 and 2 all in, that is 3, and it is the same in
        // all five since they leave in one flush.
        EXPECT_EQ(a.header.una, 3u);
        EXPECT_EQ(a.header.len, 0u);
        // The full window is offered because got() has emptied the queue; unread messages would
        // lower it.
        EXPECT_EQ(a.header.wnd, 128);
    }
    // Acknowledgements keep the order of arrival and include the duplicate and the old push. A
    // sender resends when an acknowledgement was lost, so staying silent on a repeat could make it
    // go on resending.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {2, 50}, {0, 51}, {2, 52}, {1, 53}, {0, 54}};
    EXPECT_EQ(snTs, expected);
}

TEST(KcpTest, PushesBeyondTheReceiveWindowAreNeitherTakenNorAcknowledged) {
    Probe p;
    p.kcp.Update(0);
    // With sn 0 expected next, the window of 128 covers 0 to 127. 128 is the first number outside,
    // yet Input returns Ok, as the datagram itself is well formed.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 128, 0, 0, 0, {1})), Kcp::InputResult::Ok);
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 127, 0, 0, 0, {1})), Kcp::InputResult::Ok);
    p.kcp.Update(100);
    auto acks = p.Take(KcpCommand::Ack);
    ASSERT_EQ(acks.size(), 1u);
    // No acknowledgement for 128 means the sender keeps it and can send it again once the window
    // has moved.
    EXPECT_EQ(acks[0].header.sn, 127u);
}

TEST(KcpTest, FragmentedMessageIsWholeOnlyWithItsLastFragment) {
    Probe p;
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 0, 0, 0, 2, {1, 2})), Kcp::InputResult::Ok);
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 1, 0, 0, 1, {3})), Kcp::InputResult::Ok);
    // The first fragment's frg of 2 announces three, and only two have come.
    EXPECT_EQ(p.kcp.PeekSize(), -1);
    Bytes datagram;
    Put(datagram, KcpCommand::Push, 2, 0, 0, 0, {4});        // the tail of the first message
    Put(datagram, KcpCommand::Push, 3, 0, 0, 1, {5, 6, 7});  // the head of the next
    ASSERT_EQ(p.kcp.Input(datagram), Kcp::InputResult::Ok);
    EXPECT_EQ(p.kcp.PeekSize(), 4);
    Bytes small(3), exact(4);
    // A buffer that is too small leaves the message queued, so the next call with four bytes still
    // gets all of it.
    EXPECT_EQ(p.kcp.Recv(small), Kcp::kRecvTooSmall);
    EXPECT_EQ(p.kcp.Recv(exact), 4);
    EXPECT_EQ(exact, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(p.kcp.PeekSize(), -1);  // the second message still lacks its tail
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 4, 0, 0, 0, {8})), Kcp::InputResult::Ok);
    EXPECT_EQ(p.kcp.PeekSize(), 4);
}

TEST(KcpTest, RttSamplesDriveTheRetransmissionTimeout) {
    // interval 10, no-delay (minimum 30): rto = srtt + max(interval, 4 * rttval)
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    std::uint32_t now = 1000;
    // Feeds one round-trip time: Update sets the block's clock to now, and the echoed ts lies rtt
    // before it. Update has to come first, or the sample would be measured against the old clock.
    // Nothing was sent, so an acknowledgement gives a sample even when it releases no segment.
    auto sample = [&](std::uint32_t rtt) {
        p.kcp.Update(now);
        ASSERT_EQ(p.kcp.Input(One(KcpCommand::Ack, 0, now - rtt)), Kcp::InputResult::Ok);
        now += 100;
    };
    // The timeout is 20 + max(10, 4 * 10) = 60.
    sample(20);  // first sample: srtt 20, rttval 10
    EXPECT_EQ(p.kcp.SmoothedRtt(), 20);
    EXPECT_EQ(p.kcp.Rto(), 60u);
    // 30 + 4 * 27 = 138. The divisions drop the remainder, and the deviation of 80 is taken
    // against the old srtt of 20.
    sample(100);  // rttval (30 + 80) / 4 = 27, srtt (140 + 100) / 8 = 30
    EXPECT_EQ(p.kcp.SmoothedRtt(), 30);
    EXPECT_EQ(p.kcp.Rto(), 138u);
    sample(30);  // rttval 81 / 4 = 20, srtt 30
    EXPECT_EQ(p.kcp.Rto(), 110u);
    for (int i = 0; i < 40; ++i)
        sample(1);
    // Steady samples of 1 bring srtt to 1 and rttval to 0, so the formula gives 1 + 10 = 11, which
    // is raised to 30.
    EXPECT_EQ(p.kcp.Rto(), 30u);  // never below the minimum
    // An echo from the far past must not overflow the estimate; the bound holds.
    sample(0x7fffffff);
    EXPECT_EQ(p.kcp.Rto(), 60000u);
    // An echo from the future is no sample.
    p.kcp.Update(now);
    std::uint32_t before = p.kcp.Rto();
    // The difference is -50 when read as signed. Read as unsigned it would be an age of nearly
    // 2^32 ms.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Ack, 0, now + 50)), Kcp::InputResult::Ok);
    EXPECT_EQ(p.kcp.Rto(), before);
}

TEST(KcpTest, TimeoutRetransmissionBacksOffByNoDelayMode) {
    struct Case {
        int nodelay;
        std::vector<std::uint32_t> sendTimes;
    };
    // Initial RTO 200 ms. Off: first resend after rto + rto/8, then rto += max(rto, 200).
    // 1: rto += rto / 2. 2: rto += 200 / 2. The clock steps by the 10 ms interval.
    const Case cases[] = {
        {0, {0, 230, 630, 1430}},
        {1, {0, 200, 500, 950}},
        {2, {0, 200, 500, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodelay);
        Probe p;
        // Fast resend is off and no acknowledgement ever arrives, so each push after the first can
        // only come from the timeout.
        p.kcp.SetNoDelay(c.nodelay, 10, 0, 1);
        ASSERT_TRUE(p.kcp.Send(Bytes{1}));
        std::vector<std::uint32_t> times;
        // Times fall on the 10 ms grid. In mode 0 the first resend is due at 225 and seen at 230,
        // then the timeout doubles to 400 and 800, giving 630 and 1430. Mode 1 waits 200, 300,
        // 450; mode 2 waits 200, 300, 400.
        for (std::uint32_t t = 0; t <= c.sendTimes.back(); t += 10) {
            p.kcp.Update(t);
            // Take also empties the capture, so a push is counted only at the step that sent it.
            if (!p.Take(KcpCommand::Push).empty())
                times.push_back(t);
        }
        EXPECT_EQ(times, c.sendTimes);
    }
}

TEST(KcpTest, FastResendAfterTwoSkippingAcknowledgements) {
    Probe p;
    // The third argument, 2, is the number of skips after which a segment is sent again without
    // waiting for its timeout.
    p.kcp.SetNoDelay(1, 10, 2, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(p.kcp.Send(Bytes{static_cast<std::uint8_t>(i)}));
    p.kcp.Update(0);
    ASSERT_EQ(p.Take(KcpCommand::Push).size(), 3u);
    p.kcp.Update(10);
    // Acknowledging sn 1 while sn 0 is outstanding counts as one skip of sn 0.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Ack, 1, 0)), Kcp::InputResult::Ok);
    p.kcp.Update(20);
    EXPECT_TRUE(p.Take(KcpCommand::Push).empty());  // one skip is not enough
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Ack, 2, 0)), Kcp::InputResult::Ok);
    p.kcp.Update(30);  // well before the 200 ms time-out
    auto again = p.Take(KcpCommand::Push);
    // The acknowledgements have released sn 1 and 2, so sn 0 is the only segment left to send.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].header.sn, 0u);
    // The resend carries a fresh ts; with the old one, its acknowledgement would measure the time
    // since the first sending.
    EXPECT_EQ(again[0].header.ts, 30u);
}

TEST(KcpTest, UnaReleasesEverySegmentBelowIt) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(p.kcp.Send(Bytes{1}));
    p.kcp.Update(0);
    // WaitSnd still counts segments that were sent but not yet acknowledged.
    EXPECT_EQ(p.kcp.WaitSnd(), 5u);
    // A push from the peer carries una 3: sn 0..2 are through.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 0, 0, 3, 0, {7})), Kcp::InputResult::Ok);
    // sn 3 and 4 remain. una is the first number not yet received, so it does not release sn 3
    // itself.
    EXPECT_EQ(p.kcp.WaitSnd(), 2u);
}

TEST(KcpTest, ZeroRemoteWindowHoldsDataAndProbesWithGrowingWaits) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    p.kcp.Update(0);
    // The peer announces a window of 0, which must arrive before Send for the data to be held back
    // from the start.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::WindowTell, 0, 0, 0, 0, {}, 0)), Kcp::InputResult::Ok);
    ASSERT_TRUE(p.kcp.Send(Bytes{1}));
    std::vector<std::uint32_t> asks;
    // The flush at 10 starts the first wait, so the asks fall at 10 + 5000, 5010 + 7500 and 12510
    // + 11250. The next wait of 16875 would end after the loop.
    for (std::uint32_t t = 10; t <= 30000; t += 10) {
        p.kcp.Update(t);
        // Two commands are looked for in the same datagrams, so this reads Segments and clears
        // sent by hand; Take would discard the other command.
        for (const Seg& s : p.Segments()) {
            EXPECT_NE(s.header.cmd, static_cast<std::uint8_t>(KcpCommand::Push));
            if (s.header.cmd == static_cast<std::uint8_t>(KcpCommand::WindowAsk))
                asks.push_back(t);
        }
        p.sent.clear();
    }
    // Probing starts at the first flush after the window closed: 5 s, then 7.5 s, then 11.25 s.
    EXPECT_EQ(asks, (std::vector<std::uint32_t>{5010, 12510, 23760}));
    // The window opens: data flows and probing stops.
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::WindowTell, 0, 0, 0, 0, {}, 128)), Kcp::InputResult::Ok);
    p.kcp.Update(30010);
    EXPECT_EQ(p.Take(KcpCommand::Push).size(), 1u);
}

TEST(KcpTest, WindowIsToldWhenAskedAndWhenAFullQueueDrains) {
    Probe p;
    p.kcp.Update(0);
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::WindowAsk, 0)), Kcp::InputResult::Ok);
    p.kcp.Update(100);
    auto tells = p.Take(KcpCommand::WindowTell);
    ASSERT_EQ(tells.size(), 1u);
    EXPECT_EQ(tells[0].header.wnd, 128);

    // Fill the receive queue (128 one-segment messages), read one: the window reopens.
    for (std::uint32_t sn = 0; sn < 128; ++sn)
        ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, sn, 0, 0, 0, {1})), Kcp::InputResult::Ok);
    p.kcp.Update(200);
    auto acks = p.Take(KcpCommand::Ack);
    ASSERT_FALSE(acks.empty());
    // With 128 unread messages the window is used up. The last acknowledgement tells the sender to
    // stop.
    EXPECT_EQ(acks.back().header.wnd, 0);
    Bytes buf(4);
    ASSERT_EQ(p.kcp.Recv(buf), 1);
    p.kcp.Update(300);
    tells = p.Take(KcpCommand::WindowTell);
    // Reading from a full queue triggers this message unasked. Otherwise the peer, having seen 0,
    // would learn of the free place only through its own probe.
    ASSERT_EQ(tells.size(), 1u);
    EXPECT_EQ(tells[0].header.wnd, 1);
}

TEST(KcpTest, CheckSaysWhenTheNextUpdateIsDue) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    EXPECT_EQ(p.kcp.Check(1234), 1234u);  // never updated
    p.kcp.Update(1000);                   // next flush at 1010
    EXPECT_EQ(p.kcp.Check(1000), 1010u);
    EXPECT_EQ(p.kcp.Check(1004), 1010u);
    EXPECT_EQ(p.kcp.Check(1010), 1010u);
    // The flush planned for 1010 lies 19990 ms back. Such a gap counts as a clock jump.
    EXPECT_EQ(p.kcp.Check(1000 + 20000), 21000u);  // 10 s or more away: due now

    Probe slow;
    slow.kcp.SetNoDelay(0, 1000, 0, 1);  // flush every second, resend after 225 ms
    slow.kcp.Update(0);
    ASSERT_TRUE(slow.kcp.Send(Bytes{1}));
    // The Update at 0 has already set the next flush to 1000, so without this explicit flush the
    // segment would not have been sent and no resend would be pending.
    slow.kcp.Flush();
    // The earlier of the next flush, 1000, and the resend, 200 + 200 / 8 = 225.
    EXPECT_EQ(slow.kcp.Check(0), 225u);
    EXPECT_EQ(slow.kcp.Check(300), 300u);  // a resend is overdue
}

TEST(KcpTest, UpdateResetsTheFlushTimeAfterAClockJump) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    p.kcp.Update(0);
    ASSERT_TRUE(p.kcp.Send(Bytes{1}));
    p.kcp.Update(5);  // not due
    EXPECT_TRUE(p.sent.empty());
    // The unsigned subtraction wraps to 4294947301, but as a signed difference it lies 20005 ms
    // before the planned flush at 10. Without the reset, nothing would be sent until the clock had
    // caught up again.
    p.kcp.Update(5u - 20000u);  // far back: flush now, and from here on
    EXPECT_EQ(p.Take(KcpCommand::Push).size(), 1u);
    // The next flush is counted from the new time, one interval later.
    EXPECT_EQ(p.kcp.Check(5u - 20000u), 5u - 20000u + 10u);
}

TEST(KcpTest, SegmentSentTwentyTimesMarksTheLinkDead) {
    Probe p;
    p.kcp.SetNoDelay(1, 10, 0, 1);
    ASSERT_TRUE(p.kcp.Send(Bytes{1}));
    int sends = 0;
    // The bound on t only keeps the loop finite should the twentieth send never come.
    for (std::uint32_t t = 0; sends < 20 && t < 10'000'000; t += 10) {
        p.kcp.Update(t);
        sends += static_cast<int>(p.Take(KcpCommand::Push).size());
        // Checked at every step, so the link must still count as alive after 19 sends.
        EXPECT_EQ(p.kcp.IsDead(), sends >= 20);
    }
    EXPECT_EQ(sends, 20);
}

TEST(KcpTest, KnobsAreBounded) {
    Probe p;
    // A negative argument leaves its setting alone, while an interval outside 10 to 5000 is moved
    // to the nearer end.
    p.kcp.SetNoDelay(-1, 5, -1, -1);
    EXPECT_EQ(p.kcp.Interval(), 10u);
    p.kcp.SetNoDelay(-1, 9000, -1, -1);
    EXPECT_EQ(p.kcp.Interval(), 5000u);
    EXPECT_EQ(p.kcp.MinRto(), 100u);
    p.kcp.SetNoDelay(1, -1, -1, -1);
    EXPECT_EQ(p.kcp.MinRto(), 30u);
    p.kcp.SetWindowSize(64, 16);
    EXPECT_EQ(p.kcp.SendWindow(), 64u);
    // The 16 is raised to 128 while the send window takes its 64: only the receive side is held at
    // the size that incoming fragment counts are checked against.
    EXPECT_EQ(p.kcp.ReceiveWindow(), 128u);
    // A refused MTU changes nothing, as the next check shows.
    EXPECT_FALSE(p.kcp.SetMtu(49));
    EXPECT_EQ(p.kcp.Mtu(), 1400u);
    EXPECT_TRUE(p.kcp.SetMtu(576));
    // 576 less the 24 header bytes.
    EXPECT_EQ(p.kcp.Mss(), 552u);
}

TEST(KcpTest, NothingIsSentBeforeTheFirstUpdate) {
    Probe p;
    ASSERT_TRUE(p.kcp.Send(Bytes{1}));
    ASSERT_EQ(p.kcp.Input(One(KcpCommand::Push, 0, 0, 0, 0, {1})), Kcp::InputResult::Ok);
    // Data and an acknowledgement are both waiting, but the block has no clock before the first
    // Update, so even an explicit flush sends nothing.
    p.kcp.Flush();
    EXPECT_TRUE(p.sent.empty());
}
