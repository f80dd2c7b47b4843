/*
 * Turns a KCP header into its 24 wire bytes and back, field by field at fixed offsets, so struct
 * padding and host byte order do not reach the wire.
 */
#include "platform/kcp/KcpWire.h"

namespace platform {

void EncodeKcpHeader(const KcpHeader& header, std::uint8_t* at) {
    engine::StoreLittle(at, header.conv);
    at[4] = header.cmd;
    at[5] = header.frg;
    engine::StoreLittle(at + 6, header.wnd);
    engine::StoreLittle(at + 8, header.ts);
    engine::StoreLittle(at + 12, header.sn);
    engine::StoreLittle(at + 16, header.una);
    engine::StoreLittle(at + 20, header.len);
}

void EncodeKcpHeader(const KcpHeader& header, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    // Growing may move the storage, so the write address is taken from data() only afterwards.
    out.resize(at + kKcpHeaderSize);
    EncodeKcpHeader(header, out.data() + at);
}

std::optional<KcpHeader> DecodeKcpHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kKcpHeaderSize)
        return std::nullopt;
    return ReadKcpHeader(bytes.data());
}

}  // namespace platform
