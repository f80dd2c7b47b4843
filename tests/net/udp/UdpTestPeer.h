// The far end for the battle transport tests: a plain UDP socket on the loopback interface that
// can send hand-made KCP datagrams to the transport and collect what it sends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "platform/kcp/KcpWire.h"

namespace udptest {

using Bytes = std::vector<std::uint8_t>;
namespace asio = boost::asio;
using asio::ip::udp;

// Appends one segment to a datagram under construction.
inline void PutSegment(Bytes& datagram, std::uint32_t conv, platform::KcpCommand cmd, std::uint32_t sn,
                       std::uint8_t frg, const Bytes& data, std::uint32_t una = 0) {
    platform::KcpHeader h{conv, static_cast<std::uint8_t>(cmd),         frg, 128, 0, sn,
                          una,  static_cast<std::uint32_t>(data.size())};
    platform::EncodeKcpHeader(h, datagram);
    datagram.insert(datagram.end(), data.begin(), data.end());
}

class Peer {
public:
    explicit Peer(const char* address = "127.0.0.1")
        : m_Socket(m_Io, udp::endpoint(asio::ip::make_address(address), 0)) {
        m_Socket.non_blocking(true);
    }

    std::uint16_t Port() const { return m_Socket.local_endpoint().port(); }
    void SetClient(const std::string& address, std::uint16_t port) {
        m_Client = udp::endpoint(asio::ip::make_address(address), port);
    }

    void Send(const Bytes& datagram) { m_Socket.send_to(asio::buffer(datagram), m_Client); }

    // Every datagram waiting now (the sender becomes the client to answer).
    std::vector<Bytes> ReceiveAll() {
        std::vector<Bytes> out;
        Bytes buffer(65536);
        while (true) {
            boost::system::error_code ec;
            udp::endpoint from;
            std::size_t n = m_Socket.receive_from(asio::buffer(buffer), from, 0, ec);
            if (ec)
                break;
            m_Client = from;
            out.emplace_back(buffer.begin(), buffer.begin() + n);
        }
        return out;
    }

    // Waits (bounded) until at least one datagram is there.
    std::vector<Bytes> WaitReceive(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto end = std::chrono::steady_clock::now() + limit;
        std::vector<Bytes> got;
        while (got.empty() && std::chrono::steady_clock::now() < end) {
            got = ReceiveAll();
            if (got.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }

private:
    asio::io_context m_Io;
    udp::socket m_Socket;
    udp::endpoint m_Client;
};

// Calls step until done answers true or the time limit passes; true when done.
inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace udptest
