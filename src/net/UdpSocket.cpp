/*
 * Runs one KCP conversation at a time over a UDP socket. Connect replaces both the socket and the
 * KCP state; Send only hands bytes to KCP; Update feeds the queued datagrams in, passes whole
 * messages to evHandler and lets KCP emit its own datagrams through Output. Send and Update share
 * mNeedUpdateFlag, which makes the next KCP update run without waiting for KCP's schedule.
 */
#include "net/UdpSocket.h"

#include <exception>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

UdpSocket::IPv6Hook& InstalledHook() {
    static UdpSocket::IPv6Hook hook;
    return hook;
}

// The client's own hook: the battle socket is always IPv4.
std::string DefaultIPv6Hook(const std::string& host, const std::string&) {
    return host + "&&ipv4";
}

// Splits at every "&&", as the hook's answer is read.
std::vector<std::string> SplitAnswer(const std::string& answer) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (true) {
        std::size_t at = answer.find("&&", begin);
        if (at == std::string::npos)
            break;
        parts.push_back(answer.substr(begin, at - begin));
        begin = at + 2;
    }
    // The tail is pushed even when no separator was found: "a&&ipv6" gives two parts, plain "a"
    // gives one, and Connect then keeps IPv4.
    parts.push_back(answer.substr(begin));
    return parts;
}

// The socket's I/O context needs descriptors of its own and throws when there are none left.
std::unique_ptr<platform::AsyncUdpSocket> MakeSocket(platform::DatagramQueue& queue, std::string& error) {
    try {
        return std::make_unique<platform::AsyncUdpSocket>(queue);
    } catch (const std::exception& e) {
        error = std::string("cannot create the UDP socket: ") + e.what();
        return nullptr;
    }
}

// Wrap-safe: the difference is taken modulo 2^32 and read as signed. With when = 0xFFFFFFFB and
// now = 5 it is 10, so the time is reached; with when = 110 and now = 100 it is -10, so it is not.
// This holds while the two lie less than 2^31 ms apart.
bool TimeReached(std::uint32_t now, std::uint32_t when) {
    return static_cast<std::int32_t>(now - when) >= 0;
}

}  // namespace

void UdpSocket::ApplyTuning(platform::Kcp& kcp) {
    kcp.SetNoDelay(kNoDelay, kInterval, kFastResend, kNoCongestionWindow);
    kcp.SetMinRto(kMinRto);
    kcp.SetWindowSize(kSendWindow, kReceiveWindow);
}

UdpSocket::UdpSocket(EventHandler handler) : evHandler(std::move(handler)) {}

UdpSocket::~UdpSocket() {
    Close();
}

void UdpSocket::SetIPv6Hook(IPv6Hook hook) {
    std::lock_guard lock(HookMutex());
    InstalledHook() = std::move(hook);
}

std::string UdpSocket::GetIPv6(const std::string& host, const std::string& port) {
    // The hook is copied under the lock and run outside it, so a slow hook, or one that calls
    // SetIPv6Hook itself, does not hold HookMutex.
    IPv6Hook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = InstalledHook();
    }
    return hook ? hook(host, port) : DefaultIPv6Hook(host, port);
}

std::uint32_t UdpSocket::KcpClock() {
    return static_cast<std::uint32_t>(engine::Clock::MonotonicMs());
}

void UdpSocket::Connect(const std::string& host, int port, std::uint32_t conv) {
    // The old socket must be gone before the drain, because it pushes into mRecvQueue; otherwise a
    // late datagram of the previous conversation could be fed to the new one.
    Close();
    mUdpClient.reset();
    mRecvQueue.Drain([](std::span<const std::uint8_t>) {});

    std::string targetHost = host;
    platform::UdpFamily family = platform::UdpFamily::IPv4;
    try {
        std::vector<std::string> parts = SplitAnswer(GetIPv6(host, std::to_string(port)));
        // Only an exact "ipv6" in the second part changes anything. For any other answer the host
        // part is ignored and the caller's host is kept.
        if (parts.size() >= 2 && parts[1] == "ipv6") {
            family = platform::UdpFamily::IPv6;
            targetHost = parts[0];
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GetIPv6 error:") + e.what());
    } catch (...) {
        engine::Log::Error("GetIPv6 error:unknown failure");
    }

    std::string error;
    std::unique_ptr<platform::AsyncUdpSocket> socket = MakeSocket(mRecvQueue, error);
    if (socket) {
        // Checked before the narrowing cast, which would otherwise turn 70000 into port 4464.
        if (port < 1 || port > 65535)
            error = fmt::format("invalid UDP port {}", port);
        else
            socket->Connect(targetHost, static_cast<std::uint16_t>(port), family, error);
    }
    if (!error.empty())
        engine::Log::Error("Battle UDP socket not connected: " + error);

    // The KCP state is made even when the socket failed: Send and Update then work as usual and
    // Output drops what KCP emits. The fields below describe a single conversation, so they start
    // over with it.
    mKcp = std::make_unique<platform::Kcp>(conv, [this](std::span<const std::uint8_t> d) { Output(d); });
    ApplyTuning(*mKcp);
    mNeedUpdateFlag = false;
    mNextUpdateTime = 0;
    mUpdatedOnce = false;
    mSendFailing = false;
    mRefused = false;

    if (socket && socket->IsOpen())
        socket->StartReceive();
    mUdpClient = std::move(socket);
}

void UdpSocket::Send(std::span<const std::uint8_t> bytes) {
    if (!mKcp)
        return;
    if (!mKcp->Send(bytes)) {
        engine::Log::Error(fmt::format("Battle message of {} bytes is too large for KCP (at most {})",
                                       bytes.size(), mKcp->MaxMessageSize()));
        return;
    }
    // Nothing is transmitted here; the flag makes the next Update flush the message even if
    // mNextUpdateTime is still ahead.
    mNeedUpdateFlag = true;
}

void UdpSocket::Update() {
    Update(KcpClock());
}

void UdpSocket::Update(std::uint32_t now) {
    if (!mKcp)
        return;
    mRecvQueue.Drain([this](std::span<const std::uint8_t> datagram) {
        // Tested for each datagram, so the rest of the batch that caused the refusal is discarded
        // as well.
        if (mRefused)
            return;
        // A rejected datagram is simply dropped, except one that can never be received whole.
        if (mKcp->Input(datagram) == platform::Kcp::InputResult::TooManyFragments) {
            mRefused = true;
            engine::Log::Error(fmt::format(
                "Battle peer announced a message of more fragments than the receive window ({}) holds: "
                "conversation refused",
                mKcp->ReceiveWindow()));
            return;
        }
        // Messages are taken out after each datagram rather than after the whole batch, so
        // finished ones do not fill KCP's receive window while more input arrives.
        mNeedUpdateFlag = true;
        DeliverMessages();
    });
    // mUpdatedOnce covers the first pass, when mNextUpdateTime is still 0: at a clock of
    // 3000000000 the signed difference is negative, so TimeReached alone would answer false.
    // Later, if Check gave 1010, an idle pass at 1005 does nothing and one at 1010 updates.
    if (mNeedUpdateFlag || !mUpdatedOnce || TimeReached(now, mNextUpdateTime)) {
        mKcp->Update(now);
        mNextUpdateTime = mKcp->Check(now);
        mNeedUpdateFlag = false;
        mUpdatedOnce = true;
    }
}

void UdpSocket::DeliverMessages() {
    // An empty message is taken out too (and not passed on): left in place it would hold back
    // every message behind it.
    for (int size = mKcp->PeekSize(); size >= 0; size = mKcp->PeekSize()) {
        std::vector<std::uint8_t> message(static_cast<std::size_t>(size));
        int length = mKcp->Recv(message);
        if (length < 0)
            break;
        if (length > 0 && evHandler)
            evHandler(std::move(message));
    }
}

// Called by KCP from within its update. A datagram dropped here is not lost for good: KCP keeps
// unacknowledged data segments and sends them again.
void UdpSocket::Output(std::span<const std::uint8_t> datagram) {
    if (!mUdpClient || !mUdpClient->IsOpen())
        return;
    std::string error;
    if (mUdpClient->Send(datagram, &error)) {
        mSendFailing = false;
        return;
    }
    // One warning per run of failures: fail, fail, success, fail logs twice.
    if (!mSendFailing) {
        mSendFailing = true;
        engine::Log::Warning("Battle UDP send failed: " + error);
    }
}

// The closed socket object stays in mUdpClient until the next Connect or destruction, which is why
// Output and IsConnected test IsOpen as well as the pointer.
void UdpSocket::Close() {
    if (mUdpClient)
        mUdpClient->Close();
}

bool UdpSocket::IsConnected() const {
    return mUdpClient && mUdpClient->IsOpen();
}

std::optional<platform::UdpAddress> UdpSocket::IPEndPoint() const {
    return mUdpClient ? mUdpClient->LastSender() : std::nullopt;
}

std::optional<platform::UdpAddress> UdpSocket::LocalAddress() const {
    return mUdpClient ? mUdpClient->LocalAddress() : std::nullopt;
}
