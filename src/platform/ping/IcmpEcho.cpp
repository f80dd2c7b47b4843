/*
 * Measures the round trip to an IPv4 host with a single echo request. Start resolves the host,
 * opens a non-blocking socket, sends the request and hands the socket, sequence number and send
 * time to a new probe. The caller then polls IsDone, which reads waiting datagrams until IsReplyTo
 * recognises the matching reply, and stores the elapsed milliseconds.
 */
#include "platform/ping/IcmpEcho.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::ping {

namespace {

// The steady clock does not jump when the wall clock is set, so subtracting two readings gives a
// true interval.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

bool Resolve(const std::string& host, sockaddr_in& out, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || list == nullptr) {
        SetWhy(why, std::string("cannot resolve the host: ") + gai_strerror(rc));
        return false;
    }
    // The hints ask for AF_INET only, so the entry is a sockaddr_in and the copy fits. Just the
    // first address is used.
    std::memcpy(&out, list->ai_addr, sizeof(out));
    freeaddrinfo(list);
    return true;
}

// Shared by all probes, and atomic because they may start on different threads. It wraps from
// 65535 to 0.
std::atomic<std::uint16_t> g_Sequence{0};

}  // namespace

std::unique_ptr<IcmpEcho> IcmpEcho::Start(const std::string& host, std::string* why) {
    sockaddr_in addr{};
    if (!Resolve(host, addr, why))
        return nullptr;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        SetWhy(why, std::string("no unprivileged ICMP socket: ") + std::strerror(errno));
        return nullptr;
    }
    const std::uint16_t sequence = ++g_Sequence;
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(sequence);  // the system sets the id and the checksum
    if (sendto(fd, &header, sizeof(header), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) < 0) {
        // The error text is built before close, which may overwrite errno.
        SetWhy(why, std::string("the echo request cannot be sent: ") + std::strerror(errno));
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<IcmpEcho>(new IcmpEcho(fd, sequence, NowMs()));
}

EchoFactory IcmpEcho::Factory() {
    return [](const std::string& host, std::string* why) -> std::unique_ptr<EchoProbe> {
        return Start(host, why);
    };
}

IcmpEcho::IcmpEcho(int fd, std::uint16_t sequence, std::int64_t sentMs)
    : m_Fd(fd), m_Sequence(sequence), m_SentMs(sentMs) {}

IcmpEcho::~IcmpEcho() {
    if (m_Fd >= 0)
        close(m_Fd);
}

bool IcmpEcho::IsReplyTo(std::span<const std::uint8_t> datagram, std::uint16_t sequence) {
    if (datagram.size() < sizeof(icmphdr))
        return false;
    icmphdr reply;
    // Copied out because the bytes need not be aligned for an icmphdr.
    std::memcpy(&reply, datagram.data(), sizeof(reply));
    return reply.type == ICMP_ECHOREPLY && reply.code == 0 && ntohs(reply.un.echo.sequence) == sequence;
}

bool IcmpEcho::IsDone() {
    if (m_Time >= 0)
        return true;
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t n = recv(m_Fd, buffer, sizeof(buffer), 0);
        if (n < 0)
            return false;  // nothing yet (or a transient error: the caller gives up in time)
        if (IsReplyTo(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), m_Sequence)) {
            // Measured when the poll sees the reply, so a slow polling interval adds to it: sent
            // at 1000 and seen at 1045 gives 45. A result of 0 is valid, hence -1 for pending.
            m_Time = static_cast<std::int32_t>(NowMs() - m_SentMs);
            return true;
        }
    }
}

}  // namespace platform::ping
