#include "platform/kcp/KcpWire.h"

namespace platform {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

void EncodeKcpHeader(const KcpHeader& header, std::vector<std::uint8_t>& out) {
    Put32(out, header.conv);
    out.push_back(header.cmd);
    out.push_back(header.frg);
    Put16(out, header.wnd);
    Put32(out, header.ts);
    Put32(out, header.sn);
    Put32(out, header.una);
    Put32(out, header.len);
}

std::optional<KcpHeader> DecodeKcpHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kKcpHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = bytes.data();
    KcpHeader h;
    h.conv = Get32(p);
    h.cmd = p[4];
    h.frg = p[5];
    h.wnd = Get16(p + 6);
    h.ts = Get32(p + 8);
    h.sn = Get32(p + 12);
    h.una = Get32(p + 16);
    h.len = Get32(p + 20);
    return h;
}

}  // namespace platform
