// Any received datagram is checked as an echo reply without reading past it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ping/IcmpEcho.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint16_t sequence = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;
    (void)platform::ping::IcmpEcho::IsReplyTo(std::span<const std::uint8_t>(data, size), sequence);
    return 0;
}
