// Feeds arbitrary bytes to a control block's Input: once as one datagram, then cut into datagrams
// by 16-bit little-endian length prefixes (after a first byte choosing the tuning), with updates,
// sends and receives in between so acknowledgements and data meet real state.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kcp/Kcp.h"

namespace {

constexpr std::uint32_t kConv = 0x01020304;

void DrainAll(platform::Kcp& kcp) {
    std::vector<std::uint8_t> buffer;
    for (int size = kcp.PeekSize(); size >= 0; size = kcp.PeekSize()) {
        buffer.resize(static_cast<std::size_t>(size));
        if (kcp.Recv(buffer) < 0)
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::size_t sent = 0;
    platform::Kcp kcp(kConv, [&sent](std::span<const std::uint8_t> d) { sent += d.size(); });
    std::uint8_t mode = input.empty() ? 0 : input[0];
    if (mode & 1)
        kcp.SetNoDelay(1, 10, 2, 1);
    if (mode & 2)
        kcp.SetWindowSize(128, 128);
    if (mode & 4)
        kcp.SetMtu(576);

    // Start near the clock's sign boundary so wrap-safe comparisons are exercised.
    std::uint32_t now = 0x7ffff000u + (mode & 0xf0u) * 16u;
    kcp.Update(now);
    std::vector<std::uint8_t> message(3000, 0xab);
    for (int i = 0; i < 3; ++i)
        kcp.Send(message);
    kcp.Update(now += 10);

    kcp.Input(input);
    DrainAll(kcp);

    std::span<const std::uint8_t> rest = input.empty() ? input : input.subspan(1);
    while (rest.size() >= 2) {
        std::size_t length = static_cast<std::size_t>(rest[0] | (rest[1] << 8));
        rest = rest.subspan(2);
        length = length < rest.size() ? length : rest.size();
        kcp.Input(rest.first(length));
        rest = rest.subspan(length);
        now += 7;
        kcp.Update(now);
        DrainAll(kcp);
        if (mode & 8)
            kcp.Send(std::span(message).first(now % 2000));
    }
    kcp.Update(now + 5000);
    (void)kcp.Check(now);
    return 0;
}
