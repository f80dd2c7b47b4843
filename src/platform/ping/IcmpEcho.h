// One ICMP echo (ping) to an IPv4 host, over the unprivileged datagram ICMP socket of Linux
// (socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP)); the system allows it only to the groups in
// /proc/sys/net/ipv4/ping_group_range. Nothing here needs raw-socket rights.
//
// EchoProbe is the facility's interface, so that callers can be given a scripted probe in tests.
//
// Thread: one probe is used from one thread. Lifetime: the socket lives as long as the probe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform::ping {

class EchoProbe {
public:
    virtual ~EchoProbe() = default;
    // Polls without blocking; true once the answer has arrived (and from then on).
    virtual bool IsDone() = 0;
    // The round trip in ms once done, else -1.
    virtual std::int32_t Time() const = 0;
};

// Makes a probe that has sent its echo to `host`, or null when no probe can be made (logged by the
// caller). `why` gets the reason.
using EchoFactory = std::function<std::unique_ptr<EchoProbe>(const std::string& host, std::string* why)>;

class IcmpEcho final : public EchoProbe {
public:
    // Resolves `host` (an IPv4 address or a host name: the name lookup blocks the calling thread),
    // opens the socket and sends one echo request. Null, with `why` set, when the name does not
    // resolve, the system refuses the socket or the send fails.
    static std::unique_ptr<IcmpEcho> Start(const std::string& host, std::string* why = nullptr);
    // The factory of real probes.
    static EchoFactory Factory();

    ~IcmpEcho() override;
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    bool IsDone() override;

    // Whether a received datagram (an ICMP message without IP header, as the datagram socket gives
    // it) is the echo reply with this sequence number. Any bytes are safe to pass.
    static bool IsReplyTo(std::span<const std::uint8_t> datagram, std::uint16_t sequence);
    std::int32_t Time() const override { return m_Time; }

private:
    IcmpEcho(int fd, std::uint16_t sequence, std::int64_t sentMs);

    int m_Fd = -1;
    std::uint16_t m_Sequence = 0;
    std::int64_t m_SentMs = 0;
    std::int32_t m_Time = -1;
};

}  // namespace platform::ping
