/*
 * Carries messages reliably and in order over an output that may lose or reorder datagrams. Send
 * cuts a message into segments on m_SndQueue; Flush, driven by Update, numbers them, moves them to
 * m_SndBuf and writes them out, where they stay until acknowledged. Input frees acknowledged
 * segments and sorts arriving ones into m_RcvBuf, from which unbroken runs move to m_RcvQueue for
 * Recv to join into messages. Time comes only from the caller's Update, so nothing is sent before
 * its first call.
 */
#include "platform/kcp/Kcp.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {
namespace {

constexpr std::uint32_t kRtoMax = 60000;
constexpr std::uint32_t kRtoNoDelayMin = 30;
constexpr std::uint32_t kRtoNormalMin = 100;
constexpr std::uint32_t kThreshMin = 2;
constexpr std::uint32_t kProbeInit = 5000;
constexpr std::uint32_t kProbeLimit = 120000;
constexpr std::uint32_t kAskSend = 1;  // we must send a window probe
constexpr std::uint32_t kAskTell = 2;  // we must tell our window
constexpr std::int32_t kClockJump = 10000;
// Spare segments kept for reuse: a full send and receive window's worth.
constexpr std::size_t kMaxSpare = 1024;

// Wrap-safe order of two clock values or serial numbers.
std::int32_t Diff(std::uint32_t later, std::uint32_t earlier) {
    // Right as long as the two values lie less than half the 32-bit range apart: later 5 and
    // earlier 0xFFFFFFFB give 10, although 5 is the smaller number.
    return static_cast<std::int32_t>(later - earlier);
}

// Input casts the byte to KcpCommand after this test, which relies on the command values running
// without a gap from Push to WindowTell.
bool IsKnownCommand(std::uint8_t cmd) {
    return cmd >= static_cast<std::uint8_t>(KcpCommand::Push) &&
           cmd <= static_cast<std::uint8_t>(KcpCommand::WindowTell);
}

}  // namespace

Kcp::Kcp(std::uint32_t conv, Output output) : m_Conv(conv), m_Output(std::move(output)) {
    m_Buffer.reserve(m_Mtu);
}

Kcp::~Kcp() {
    DeleteAll(m_SndQueue);
    DeleteAll(m_SndBuf);
    DeleteAll(m_RcvQueue);
    DeleteAll(m_RcvBuf);
    DeleteAll(m_Spare);
}

// --- segments ----------------------------------------------------------------------------------

void Kcp::SegmentList::InsertBefore(Segment* at, Segment* seg) {
    // A null at appends. The conditional expressions below choose which pointer to write, a
    // neighbour's link or the list's own head or tail, so the ends need no separate branch.
    seg->next = at;
    seg->prev = at != nullptr ? at->prev : m_Tail;
    (seg->prev != nullptr ? seg->prev->next : m_Head) = seg;
    (at != nullptr ? at->prev : m_Tail) = seg;
    ++m_Size;
}

// Takes seg out without freeing it; the caller owns it from here. Its links are cleared, so a loop
// must not step on from it.
Kcp::Segment* Kcp::SegmentList::Unlink(Segment* seg) {
    (seg->prev != nullptr ? seg->prev->next : m_Head) = seg->next;
    (seg->next != nullptr ? seg->next->prev : m_Tail) = seg->prev;
    seg->prev = nullptr;
    seg->next = nullptr;
    --m_Size;
    return seg;
}

Kcp::Segment* Kcp::NewSegment() {
    if (m_Spare.Empty())
        return new Segment();
    Segment* seg = m_Spare.PopFront();
    // The vector is saved across the reset so that its capacity is reused, which spares an
    // allocation per segment.
    std::vector<std::uint8_t> data = std::move(seg->data);
    data.clear();
    *seg = Segment();
    seg->data = std::move(data);
    return seg;
}

// The segment must already be out of its list, because the spare list reuses the same links.
void Kcp::FreeSegment(Segment* seg) {
    if (m_Spare.Size() < kMaxSpare)
        m_Spare.PushBack(seg);
    else
        delete seg;
}

void Kcp::DeleteAll(SegmentList& list) {
    while (!list.Empty())
        delete list.PopFront();
}

// Rounds the piece count up and numbers the pieces downwards, so frg says how many still follow.
// With m_Mss 1000, a message of 2500 bytes gives (2500 + 999) / 1000 = 3 pieces of 1000, 1000 and
// 500 bytes with frg 2, 1 and 0. An empty message still takes one segment, so the peer receives
// it. A message that is too long is refused before anything is queued.
bool Kcp::Send(std::span<const std::uint8_t> message) {
    std::size_t count = message.empty() ? 1 : (message.size() + m_Mss - 1) / m_Mss;
    if (count >= kMaxFragments)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t begin = i * m_Mss;
        std::size_t size = std::min<std::size_t>(m_Mss, message.size() - std::min(begin, message.size()));
        Segment* seg = NewSegment();
        seg->header.frg = static_cast<std::uint8_t>(count - i - 1);
        seg->header.len = static_cast<std::uint32_t>(size);
        const auto piece = message.subspan(begin, size);
        seg->data.assign(piece.begin(), piece.end());
        m_SndQueue.PushBack(seg);
    }
    return true;
}

// --- receiving --------------------------------------------------------------------------------

Kcp::InputResult Kcp::Input(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kKcpHeaderSize)
        return InputResult::TooShort;
    std::uint32_t prevUna = m_SndUna;
    bool haveAck = false;
    std::uint32_t maxAck = 0;
    std::uint32_t latestTs = 0;
    InputResult result = InputResult::Ok;

    // One datagram may hold several segments. A bad one ends the loop, but those before it have
    // taken effect and the steps after the loop still run for them.
    while (datagram.size() >= kKcpHeaderSize) {
        const KcpHeader h = ReadKcpHeader(datagram.data());
        datagram = datagram.subspan(kKcpHeaderSize);
        if (h.conv != m_Conv) {
            result = InputResult::WrongConv;
            break;
        }
        if (datagram.size() < h.len) {
            result = InputResult::Truncated;
            break;
        }
        if (!IsKnownCommand(h.cmd)) {
            result = InputResult::BadCommand;
            break;
        }
        // PeekSize needs frg + 1 segments in a queue that holds at most m_RcvWnd. With a window of
        // 128, frg 127 can just complete and frg 128 could not.
        if (h.cmd == static_cast<std::uint8_t>(KcpCommand::Push) && h.frg >= m_RcvWnd) {
            result = InputResult::TooManyFragments;
            break;
        }
        std::span<const std::uint8_t> data = datagram.first(h.len);
        datagram = datagram.subspan(h.len);

        // Every command carries the peer's window and una, so data segments acknowledge too.
        // ShrinkBuf must run before ParseAck, which checks against m_SndUna.
        m_RmtWnd = h.wnd;
        ParseUna(h.una);
        ShrinkBuf();
        switch (static_cast<KcpCommand>(h.cmd)) {
            case KcpCommand::Ack:
                // h.ts is our own send time echoed back. m_Current is the time of the last Update,
                // so the sample is no finer than the caller's update rhythm; a time ahead of it
                // gives no sample.
                if (Diff(m_Current, h.ts) >= 0)
                    UpdateAck(Diff(m_Current, h.ts));
                ParseAck(h.sn);
                ShrinkBuf();
                if (!haveAck) {
                    haveAck = true;
                    maxAck = h.sn;
                    latestTs = h.ts;
                } else if (Diff(h.sn, maxAck) > 0 && Diff(h.ts, latestTs) > 0) {
                    maxAck = h.sn;
                    latestTs = h.ts;
                }
                break;
            case KcpCommand::Push:
                // A segment beyond the window is dropped without an ack, so the peer will send it
                // again. One below m_RcvNxt is acknowledged again, since the earlier ack may have
                // been lost, but its data is not stored.
                if (Diff(h.sn, m_RcvNxt + m_RcvWnd) < 0) {
                    m_AckList.emplace_back(h.sn, h.ts);
                    if (Diff(h.sn, m_RcvNxt) >= 0)
                        ParseData(h, data);
                }
                break;
            case KcpCommand::WindowAsk:
                m_Probe |= kAskTell;
                break;
            case KcpCommand::WindowTell:
                break;
        }
    }

    if (haveAck)
        ParseFastAck(maxAck, latestTs);
    if (Diff(m_SndUna, prevUna) > 0)
        GrowCongestionWindow();
    return result;
}

// una is the next serial number the peer expects, so everything before it has arrived: una 5 frees
// 3 and 4 and keeps 5.
void Kcp::ParseUna(std::uint32_t una) {
    while (!m_SndBuf.Empty() && Diff(una, m_SndBuf.Front()->header.sn) > 0)
        FreeSegment(m_SndBuf.PopFront());
}

// Frees the one segment acknowledged. Numbers outside the range in flight are ignored, and as
// m_SndBuf is in serial order the search stops at the first larger number.
void Kcp::ParseAck(std::uint32_t sn) {
    if (Diff(sn, m_SndUna) < 0 || Diff(sn, m_SndNxt) >= 0)
        return;
    for (Segment* seg = m_SndBuf.Front(); seg != nullptr; seg = seg->next) {
        if (seg->header.sn == sn) {
            FreeSegment(m_SndBuf.Unlink(seg));
            return;
        }
        if (Diff(sn, seg->header.sn) < 0)
            return;
    }
}

// Counts, for each older segment still waiting, that a later one overtook it; FlushData resends
// early on that count. The ts test leaves out a segment that was sent again after the acknowledged
// one, as it has not been overtaken.
void Kcp::ParseFastAck(std::uint32_t sn, std::uint32_t ts) {
    if (Diff(sn, m_SndUna) < 0 || Diff(sn, m_SndNxt) >= 0)
        return;
    for (Segment* seg = m_SndBuf.Front(); seg != nullptr; seg = seg->next) {
        if (Diff(sn, seg->header.sn) < 0)
            break;
        if (sn != seg->header.sn && Diff(ts, seg->header.ts) >= 0)
            ++seg->fastAck;
    }
}

void Kcp::ShrinkBuf() {
    // With nothing in flight, the oldest unacknowledged number is the next one to be given out.
    m_SndUna = m_SndBuf.Empty() ? m_SndNxt : m_SndBuf.Front()->header.sn;
}

// Smooths the round-trip time and derives the resend time-out. With m_Interval 100, a first sample
// of 100 gives srtt 100, rttval 50 and a time-out of 100 + 200 = 300. A next sample of 180 gives
// rttval (150 + 80) / 4 = 57, srtt (700 + 180) / 8 = 110 and a time-out of 110 + 228 = 338.
void Kcp::UpdateAck(std::int32_t rtt) {
    // 64-bit arithmetic: an echoed time far in the past must not overflow the estimate.
    std::int64_t srtt = m_RxSrtt;
    std::int64_t rttval = m_RxRttVal;
    if (m_RxSrtt == 0) {
        srtt = rtt;
        rttval = rtt / 2;
    } else {
        std::int64_t delta = rtt - srtt;
        if (delta < 0)
            delta = -delta;
        rttval = (3 * rttval + delta) / 4;
        srtt = (7 * srtt + rtt) / 8;
        // 0 stands for "no sample yet" above, so a measured value is kept at 1 or more.
        if (srtt < 1)
            srtt = 1;
    }
    m_RxSrtt = static_cast<std::int32_t>(srtt);
    m_RxRttVal = static_cast<std::int32_t>(rttval);
    std::int64_t rto = srtt + std::max<std::int64_t>(m_Interval, 4 * rttval);
    m_RxRto = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rto, m_MinRto, kRtoMax));
}

void Kcp::ParseData(const KcpHeader& header, std::span<const std::uint8_t> data) {
    std::uint32_t sn = header.sn;
    if (Diff(sn, m_RcvNxt + m_RcvWnd) >= 0 || Diff(sn, m_RcvNxt) < 0)
        return;
    // Segments mostly arrive in order: look for the place from the back.
    Segment* at = nullptr;  // insert before this one (null: at the end)
    // With 5 and 8 waiting, 7 steps past 8, stops at 5 and goes in before 8.
    for (Segment* prev = m_RcvBuf.Back(); prev != nullptr; prev = prev->prev) {
        if (prev->header.sn == sn)
            return;  // a duplicate
        if (Diff(sn, prev->header.sn) > 0)
            break;
        at = prev;
    }
    Segment* seg = NewSegment();
    seg->header = header;
    seg->data.assign(data.begin(), data.end());
    m_RcvBuf.InsertBefore(at, seg);
    MoveToReceiveQueue();
}

// m_RcvNxt advances only while the queue has room, so an unread queue also holds back the una sent
// to the peer. Recv calls this again once it has made room.
void Kcp::MoveToReceiveQueue() {
    while (!m_RcvBuf.Empty() && m_RcvBuf.Front()->header.sn == m_RcvNxt && m_RcvQueue.Size() < m_RcvWnd) {
        m_RcvQueue.PushBack(m_RcvBuf.PopFront());
        ++m_RcvNxt;
    }
}

void Kcp::GrowCongestionWindow() {
    if (m_Cwnd >= m_RmtWnd)
        return;
    std::uint32_t mss = m_Mss;
    // Below the threshold the window grows by one segment per Input call that acknowledges
    // something. Above it, m_Incr collects bytes first: with mss 1000 and m_Incr 4000 a call adds
    // 250 + 62, and 4312 is still short of the 5000 needed to leave a window of 4.
    if (m_Cwnd < m_Ssthresh) {
        ++m_Cwnd;
        m_Incr += mss;
    } else {
        if (m_Incr < mss)
            m_Incr = mss;
        m_Incr += (mss * mss) / m_Incr + (mss / 16);
        if ((m_Cwnd + 1) * mss <= m_Incr)
            m_Cwnd = (m_Incr + mss - 1) / (mss > 0 ? mss : 1);
    }
    if (m_Cwnd > m_RmtWnd) {
        m_Cwnd = m_RmtWnd;
        m_Incr = m_RmtWnd * mss;
    }
}

int Kcp::PeekSize() const {
    if (m_RcvQueue.Empty())
        return -1;
    const Segment* first = m_RcvQueue.Front();
    if (first->header.frg == 0)
        return static_cast<int>(first->data.size());
    // The first piece's frg tells how many follow, so frg 2 needs three segments in the queue. -1
    // means no whole message yet, which differs from 0, the size of an empty one.
    if (m_RcvQueue.Size() < static_cast<std::size_t>(first->header.frg) + 1)
        return -1;
    std::size_t length = 0;
    for (const Segment* seg = first; seg != nullptr; seg = seg->next) {
        length += seg->data.size();
        if (seg->header.frg == 0)
            break;
    }
    return static_cast<int>(length);
}

// On kRecvTooSmall the message stays queued, and the caller can retry with a larger buffer.
int Kcp::Recv(std::span<std::uint8_t> buffer) {
    int size = PeekSize();
    if (size < 0)
        return kRecvEmpty;
    if (static_cast<std::size_t>(size) > buffer.size())
        return kRecvTooSmall;
    // Taken before the segments are removed: the peer may have been told that the window is 0, and
    // must hear at the next flush that it has opened again.
    bool wasFull = m_RcvQueue.Size() >= m_RcvWnd;
    std::size_t offset = 0;
    while (!m_RcvQueue.Empty()) {
        Segment* seg = m_RcvQueue.PopFront();
        if (!seg->data.empty())
            std::memcpy(buffer.data() + offset, seg->data.data(), seg->data.size());
        offset += seg->data.size();
        bool last = seg->header.frg == 0;
        FreeSegment(seg);
        if (last)
            break;
    }
    MoveToReceiveQueue();
    if (wasFull && m_RcvQueue.Size() < m_RcvWnd)
        m_Probe |= kAskTell;
    return static_cast<int>(offset);
}

std::uint16_t Kcp::FreeReceiveWindow() const {
    if (m_RcvQueue.Size() >= m_RcvWnd)
        return 0;
    std::size_t free = m_RcvWnd - m_RcvQueue.Size();
    // Capped to what the 16-bit window field can hold.
    return static_cast<std::uint16_t>(std::min<std::size_t>(free, std::numeric_limits<std::uint16_t>::max()));
}

// --- sending -----------------------------------------------------------------------------------

void Kcp::Update(std::uint32_t now) {
    m_Current = now;
    if (!m_Updated) {
        m_Updated = true;
        m_TsFlush = m_Current;
    }
    std::int32_t slap = Diff(m_Current, m_TsFlush);
    if (slap >= kClockJump || slap < -kClockJump) {
        m_TsFlush = m_Current;
        slap = 0;
    }
    // The next flush is counted from the planned time, so small delays do not add up. With an
    // interval of 100 and a flush due at 1000, a call at 1030 plans 1100; a call at 1250 finds
    // 1100 already past and plans 1350.
    if (slap >= 0) {
        m_TsFlush += m_Interval;
        if (Diff(m_Current, m_TsFlush) >= 0)
            m_TsFlush = m_Current + m_Interval;
        Flush();
    }
}

// Gives the earlier of the next flush and the first resend time, at most m_Interval ahead, and
// changes nothing. At 1000, with a flush due at 1060 and a resend at 1040, it returns 1040.
std::uint32_t Kcp::Check(std::uint32_t now) const {
    if (!m_Updated)
        return now;
    std::uint32_t tsFlush = m_TsFlush;
    if (Diff(now, tsFlush) >= kClockJump || Diff(now, tsFlush) < -kClockJump)
        tsFlush = now;
    if (Diff(now, tsFlush) >= 0)
        return now;
    std::int32_t tmFlush = Diff(tsFlush, now);
    std::int32_t tmPacket = std::numeric_limits<std::int32_t>::max();
    for (const Segment* seg = m_SndBuf.Front(); seg != nullptr; seg = seg->next) {
        std::int32_t d = Diff(seg->resendTs, now);
        if (d <= 0)
            return now;
        tmPacket = std::min(tmPacket, d);
    }
    std::uint32_t minimal = static_cast<std::uint32_t>(std::min(tmPacket, tmFlush));
    return now + std::min(minimal, m_Interval);
}

// Packs segments into shared datagrams. With an m_Mtu of 1400 and 1000 bytes pending, a segment of
// 500 with its header sends the 1000 first and then starts a new datagram.
void Kcp::Emit(const KcpHeader& header, std::span<const std::uint8_t> data) {
    if (!m_Buffer.empty() && m_Buffer.size() + kKcpHeaderSize + data.size() > m_Mtu)
        EmitPending();
    const std::size_t at = m_Buffer.size();
    m_Buffer.resize(at + kKcpHeaderSize + data.size());
    EncodeKcpHeader(header, m_Buffer.data() + at);
    if (!data.empty())
        std::memcpy(m_Buffer.data() + at + kKcpHeaderSize, data.data(), data.size());
}

void Kcp::EmitPending() {
    if (m_Buffer.empty())
        return;
    // The span points into m_Buffer and is good only during the call, as the buffer is cleared
    // right after.
    if (m_Output)
        m_Output(std::span<const std::uint8_t>(m_Buffer.data(), m_Buffer.size()));
    m_Buffer.clear();
}

void Kcp::Flush() {
    if (!m_Updated)
        return;
    // The steps share this header template and their order matters: FlushAcks zeroes sn and ts
    // again for the probes, FillSendBuffer must number segments before FlushData sends them, and
    // FlushData finally emits what all of them have left in the buffer.
    KcpHeader tmpl;
    tmpl.conv = m_Conv;
    tmpl.cmd = static_cast<std::uint8_t>(KcpCommand::Ack);
    tmpl.wnd = FreeReceiveWindow();
    tmpl.una = m_RcvNxt;
    FlushAcks(tmpl);
    FlushProbes(tmpl);
    FillSendBuffer(tmpl);
    FlushData(tmpl);
}

void Kcp::FlushAcks(KcpHeader& tmpl) {
    for (auto [sn, ts] : m_AckList) {
        tmpl.sn = sn;
        tmpl.ts = ts;
        Emit(tmpl);
    }
    m_AckList.clear();
    tmpl.sn = 0;
    tmpl.ts = 0;
}

void Kcp::FlushProbes(KcpHeader& tmpl) {
    // With a closed window no data goes out, so no ack would report its reopening; we have to ask.
    // The first pass only starts the timer. After 5000 the first question goes out and the wait
    // becomes 7500, then 11250, up to kProbeLimit.
    if (m_RmtWnd == 0) {
        if (m_ProbeWait == 0) {
            m_ProbeWait = kProbeInit;
            m_TsProbe = m_Current + m_ProbeWait;
        } else if (Diff(m_Current, m_TsProbe) >= 0) {
            if (m_ProbeWait < kProbeInit)
                m_ProbeWait = kProbeInit;
            m_ProbeWait += m_ProbeWait / 2;
            if (m_ProbeWait > kProbeLimit)
                m_ProbeWait = kProbeLimit;
            m_TsProbe = m_Current + m_ProbeWait;
            m_Probe |= kAskSend;
        }
    } else {
        m_TsProbe = 0;
        m_ProbeWait = 0;
    }
    if (m_Probe & kAskSend) {
        tmpl.cmd = static_cast<std::uint8_t>(KcpCommand::WindowAsk);
        Emit(tmpl);
    }
    if (m_Probe & kAskTell) {
        tmpl.cmd = static_cast<std::uint8_t>(KcpCommand::WindowTell);
        Emit(tmpl);
    }
    m_Probe = 0;
}

void Kcp::FillSendBuffer(const KcpHeader& tmpl) {
    std::uint32_t window = std::min(m_SndWnd, m_RmtWnd);
    if (!m_NoCwnd)
        window = std::min(m_Cwnd, window);
    // With m_SndUna 10, a window of 4 and m_SndNxt 12, numbers 12 and 13 are given out. Numbering
    // here, in queue order, keeps m_SndBuf sorted, and xmit 0 marks a segment as not yet sent.
    while (Diff(m_SndNxt, m_SndUna + window) < 0 && !m_SndQueue.Empty()) {
        Segment* seg = m_SndQueue.PopFront();
        seg->header.conv = m_Conv;
        seg->header.cmd = static_cast<std::uint8_t>(KcpCommand::Push);
        seg->header.wnd = tmpl.wnd;
        seg->header.ts = m_Current;
        seg->header.sn = m_SndNxt++;
        seg->header.una = m_RcvNxt;
        seg->resendTs = m_Current;
        seg->rto = m_RxRto;
        seg->fastAck = 0;
        seg->xmit = 0;
        m_SndBuf.PushBack(seg);
    }
}

void Kcp::FlushData(const KcpHeader& tmpl) {
    // With fast resend off, the threshold is a count that fastAck will not reach in practice.
    std::uint32_t resent = m_FastResend > 0 ? m_FastResend : std::numeric_limits<std::uint32_t>::max();
    std::uint32_t rtoMin = m_NoDelay == 0 ? (m_RxRto >> 3) : 0;
    bool lost = false;
    bool changed = false;
    for (Segment* s = m_SndBuf.Front(); s != nullptr; s = s->next) {
        Segment& seg = *s;
        bool needSend = false;
        if (seg.xmit == 0) {
            needSend = true;
            seg.rto = m_RxRto;
            seg.resendTs = m_Current + seg.rto + rtoMin;
        } else if (Diff(m_Current, seg.resendTs) >= 0) {
            needSend = true;
            // Normal mode at least doubles the time-out, 200 to 400. m_NoDelay 1 adds half of the
            // segment's own, 200 to 300; from 2 up it adds half of the current estimate, so 200
            // with m_RxRto 100 becomes 250.
            if (m_NoDelay == 0) {
                seg.rto += std::max(seg.rto, m_RxRto);
            } else {
                std::uint32_t step = m_NoDelay < 2 ? seg.rto : m_RxRto;
                seg.rto += step / 2;
            }
            seg.resendTs = m_Current + seg.rto;
            lost = true;
        } else if (seg.fastAck >= resent && (seg.xmit <= m_FastLimit || m_FastLimit == 0)) {
            needSend = true;
            seg.fastAck = 0;
            seg.resendTs = m_Current + seg.rto;
            changed = true;
        }
        if (!needSend)
            continue;
        ++seg.xmit;
        // Refreshed on each sending, so the echoed time measures this one and not the first.
        seg.header.ts = m_Current;
        seg.header.wnd = tmpl.wnd;
        seg.header.una = m_RcvNxt;
        Emit(seg.header, seg.data);
        if (seg.xmit >= m_DeadLink)
            m_Dead = true;
    }
    EmitPending();

    // Overtaken segments mean mild loss: with 20 in flight and resent 2, the threshold becomes 10
    // and the window 12. A time-out is handled after this and wins, cutting the window to 1.
    if (changed) {
        std::uint32_t inflight = m_SndNxt - m_SndUna;
        m_Ssthresh = std::max(inflight / 2, kThreshMin);
        m_Cwnd = m_Ssthresh + resent;
        m_Incr = m_Cwnd * m_Mss;
    }
    if (lost) {
        m_Ssthresh = std::max(m_Cwnd / 2, kThreshMin);
        m_Cwnd = 1;
        m_Incr = m_Mss;
    }
    // A window of 0 would let nothing out, and no ack would arrive to make it grow.
    if (m_Cwnd < 1) {
        m_Cwnd = 1;
        m_Incr = m_Mss;
    }
}

// --- knobs -------------------------------------------------------------------------------------

void Kcp::SetNoDelay(int nodelay, int interval, int resend, int nc) {
    // A negative argument leaves its setting alone. The new minimum takes effect at the next
    // round-trip sample, as m_RxRto is not recomputed here.
    if (nodelay >= 0) {
        m_NoDelay = static_cast<std::uint32_t>(nodelay);
        m_MinRto = nodelay ? kRtoNoDelayMin : kRtoNormalMin;
    }
    if (interval >= 0)
        m_Interval = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
    if (resend >= 0)
        m_FastResend = static_cast<std::uint32_t>(resend);
    if (nc >= 0)
        m_NoCwnd = nc != 0;
}

void Kcp::SetWindowSize(int sendWindow, int receiveWindow) {
    if (sendWindow > 0)
        m_SndWnd = static_cast<std::uint32_t>(sendWindow);
    if (receiveWindow > 0)
        m_RcvWnd = std::max(static_cast<std::uint32_t>(receiveWindow), kMaxFragments);
}

bool Kcp::SetMtu(int mtu) {
    // m_Mss must stay above zero because Send divides by it. Messages already queued keep the
    // piece size they were cut to.
    if (mtu < 50)
        return false;
    m_Mtu = static_cast<std::uint32_t>(mtu);
    m_Mss = m_Mtu - static_cast<std::uint32_t>(kKcpHeaderSize);
    m_Buffer.reserve(m_Mtu);
    return true;
}

}  // namespace platform
