// A KCP control block: reliable, ordered messages over an unreliable datagram link.
//
// A pure protocol core. It owns no socket, reads no clock and starts no thread: the caller feeds
// it received datagrams (Input), hands it messages (Send), and drives it with its own clock
// (Update, Check); datagrams to send leave through the output callback given at construction.
// It speaks the published KCP wire protocol (see KcpWire.h for the segment layout) in message
// mode: one Send is one message, cut into fragments of at most Mss() bytes and delivered whole.
//
// Time: every `now` is the caller's clock in unsigned 32-bit milliseconds; it may wrap, and all
// comparisons use the signed 32-bit difference. The same clock must be used for every call.
//
// Thread: not thread-safe; one thread (or one at a time, with the caller's own lock) uses a block.
// The output callback runs on that thread, inside Update or Flush, and must not call back into
// the block. Lifetime: the block keeps no reference to the caller's buffers after a call returns.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/kcp/KcpWire.h"

namespace platform {

class Kcp {
public:
    // Called with one datagram (at most Mtu() bytes) to put on the link. The bytes are valid only
    // during the call.
    using Output = std::function<void(std::span<const std::uint8_t> datagram)>;

    // What Input made of a datagram. Segments before a rejected one were already taken in; the
    // rejected segment and everything after it in the datagram are dropped unread.
    enum class InputResult {
        Ok,
        TooShort,    // shorter than one header
        WrongConv,   // a segment of another conversation
        Truncated,   // a segment's len passes the end of the datagram
        BadCommand,  // a command other than 81..84
        // A data segment announcing more fragments than the receive window can ever hold: its
        // message could never be completed, so the conversation cannot go on.
        TooManyFragments,
    };

    // Returned by Recv.
    static constexpr int kRecvEmpty = -1;     // no whole message waiting
    static constexpr int kRecvTooSmall = -2;  // the buffer is smaller than PeekSize()

    // A message may have at most this many fragments minus one (it must fit a receive window).
    static constexpr std::uint32_t kMaxFragments = 128;

    Kcp(std::uint32_t conv, Output output);
    ~Kcp();
    Kcp(const Kcp&) = delete;
    Kcp& operator=(const Kcp&) = delete;

    // Queues one message (empty is allowed) for sending at the next flush. False, queueing
    // nothing, when it would need kMaxFragments fragments or more (see MaxMessageSize()).
    bool Send(std::span<const std::uint8_t> message);

    // Takes in one datagram received from the peer: acknowledgements, data, window probes.
    InputResult Input(std::span<const std::uint8_t> datagram);

    // The size in bytes of the next whole message waiting, or -1 when none is complete yet.
    int PeekSize() const;

    // Moves the next whole message into buffer and returns its size, or kRecvEmpty /
    // kRecvTooSmall (nothing is taken out then).
    int Recv(std::span<std::uint8_t> buffer);

    // Advances the block's clock to now and flushes when the flush time has come (every
    // Interval() ms). Call it regularly, or when Check says, and after Send or Input.
    void Update(std::uint32_t now);

    // When Update should be called next if nothing is sent or received: now, or a time at most
    // Interval() ms later.
    std::uint32_t Check(std::uint32_t now) const;

    // Sends what is due now (acknowledgements, probes, new and retransmitted data) at the time of
    // the last Update. Does nothing before the first Update.
    void Flush();

    // The tuning knobs; a negative argument leaves that knob as it is.
    //   nodelay  0 off (minimum RTO 100 ms), 1 on (minimum RTO 30 ms), 2 on with gentler backoff
    //   interval flush period in ms, clamped to [10, 5000] (default 100)
    //   resend   fast resend after this many skipping acknowledgements (0 = off, the default)
    //   nc       1 = no congestion window: the usable window is min(send, remote window)
    void SetNoDelay(int nodelay, int interval, int resend, int nc);
    // Send and receive windows in segments (defaults 32 and 128); the receive window never goes
    // below kMaxFragments. Zero or negative leaves a window as it is.
    void SetWindowSize(int sendWindow, int receiveWindow);
    // Largest datagram in bytes (default 1400); false, changing nothing, below 50.
    bool SetMtu(int mtu);
    // Lower bound of the retransmission time-out in ms (SetNoDelay also sets it).
    void SetMinRto(std::uint32_t ms) { m_MinRto = ms; }

    std::uint32_t Conv() const { return m_Conv; }
    std::uint32_t Mtu() const { return m_Mtu; }
    std::uint32_t Mss() const { return m_Mss; }
    std::uint32_t Interval() const { return m_Interval; }
    std::uint32_t MinRto() const { return m_MinRto; }
    std::uint32_t NoDelay() const { return m_NoDelay; }
    std::uint32_t FastResend() const { return m_FastResend; }
    bool NoCongestionWindow() const { return m_NoCwnd; }
    // The current retransmission time-out estimate in ms.
    std::uint32_t Rto() const { return m_RxRto; }
    std::int32_t SmoothedRtt() const { return m_RxSrtt; }
    std::uint32_t SendWindow() const { return m_SndWnd; }
    std::uint32_t ReceiveWindow() const { return m_RcvWnd; }
    std::uint32_t RemoteWindow() const { return m_RmtWnd; }
    // Segments not yet acknowledged (in flight or waiting to be sent).
    std::size_t WaitSnd() const { return m_SndBuf.Size() + m_SndQueue.Size(); }
    // True once a segment was sent dead-link times (20) without being acknowledged.
    bool IsDead() const { return m_Dead; }
    // The largest message Send accepts.
    std::size_t MaxMessageSize() const { return static_cast<std::size_t>(kMaxFragments - 1) * m_Mss; }

private:
    // A segment lives in exactly one of the four queues below, or in the pool of spare segments;
    // it moves between them by relinking, never by copying, and a spare keeps its data capacity.
    struct Segment {
        KcpHeader header;
        std::uint32_t resendTs = 0;
        std::uint32_t rto = 0;
        std::uint32_t fastAck = 0;
        std::uint32_t xmit = 0;
        std::vector<std::uint8_t> data;
        Segment* prev = nullptr;
        Segment* next = nullptr;
    };

    // A doubly linked list of segments it does not own: O(1) at both ends and in the middle.
    class SegmentList {
    public:
        bool Empty() const { return m_Size == 0; }
        std::size_t Size() const { return m_Size; }
        Segment* Front() const { return m_Head; }
        Segment* Back() const { return m_Tail; }
        // Links `seg` before `at` (at the end when `at` is null).
        void InsertBefore(Segment* at, Segment* seg);
        void PushBack(Segment* seg) { InsertBefore(nullptr, seg); }
        // Unlinks `seg` (which is in this list) and returns it.
        Segment* Unlink(Segment* seg);
        Segment* PopFront() { return Unlink(m_Head); }

    private:
        Segment* m_Head = nullptr;
        Segment* m_Tail = nullptr;
        std::size_t m_Size = 0;
    };

    // A segment from the pool (or a new one), cleared; and back to the pool.
    Segment* NewSegment();
    void FreeSegment(Segment* seg);
    static void DeleteAll(SegmentList& list);

    void ParseUna(std::uint32_t una);
    void ParseAck(std::uint32_t sn);
    void ParseFastAck(std::uint32_t sn, std::uint32_t ts);
    void ShrinkBuf();
    void UpdateAck(std::int32_t rtt);
    void ParseData(const KcpHeader& header, std::span<const std::uint8_t> data);
    void MoveToReceiveQueue();
    void GrowCongestionWindow();
    std::uint16_t FreeReceiveWindow() const;

    // Flush helpers: they append to m_Buffer and hand it to the output when the next piece would
    // pass the MTU.
    void Emit(const KcpHeader& header, std::span<const std::uint8_t> data = {});
    void EmitPending();
    void FlushAcks(KcpHeader& tmpl);
    void FlushProbes(KcpHeader& tmpl);
    void FillSendBuffer(const KcpHeader& tmpl);
    void FlushData(const KcpHeader& tmpl);

    std::uint32_t m_Conv;
    Output m_Output;
    std::uint32_t m_Mtu = 1400;
    std::uint32_t m_Mss = 1400 - kKcpHeaderSize;

    std::uint32_t m_SndUna = 0;
    std::uint32_t m_SndNxt = 0;
    std::uint32_t m_RcvNxt = 0;

    std::uint32_t m_Ssthresh = 2;
    std::int32_t m_RxRttVal = 0;
    std::int32_t m_RxSrtt = 0;
    std::uint32_t m_RxRto = 200;
    std::uint32_t m_MinRto = 100;

    std::uint32_t m_SndWnd = 32;
    std::uint32_t m_RcvWnd = 128;
    std::uint32_t m_RmtWnd = 128;
    std::uint32_t m_Cwnd = 0;
    std::uint32_t m_Incr = 0;
    std::uint32_t m_Probe = 0;
    std::uint32_t m_TsProbe = 0;
    std::uint32_t m_ProbeWait = 0;

    std::uint32_t m_Current = 0;
    std::uint32_t m_Interval = 100;
    std::uint32_t m_TsFlush = 100;
    bool m_Updated = false;

    std::uint32_t m_NoDelay = 0;
    std::uint32_t m_FastResend = 0;
    std::uint32_t m_FastLimit = 5;
    bool m_NoCwnd = false;
    std::uint32_t m_DeadLink = 20;
    bool m_Dead = false;

    SegmentList m_SndQueue;
    SegmentList m_SndBuf;
    SegmentList m_RcvQueue;
    SegmentList m_RcvBuf;
    SegmentList m_Spare;                                             // at most kMaxSpare kept
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_AckList;  // (sn, ts)
    std::vector<std::uint8_t> m_Buffer;
};

}  // namespace platform
