// The KCP segment header on the wire: 24 bytes, every integer little-endian.
//
//   offset  size  field
//        0     4  conv  conversation id
//        4     1  cmd   81 push (data), 82 ack, 83 window probe (ask), 84 window size (tell)
//        5     1  frg   fragment index counting down to 0 (the last or only fragment)
//        6     2  wnd   the sender's free receive window, in segments
//        8     4  ts    push: time of (re)sending; ack: the echoed ts of the acknowledged segment
//       12     4  sn    push: serial number; ack: the acknowledged serial number
//       16     4  una   every serial number below this was received in order by the sender
//       20     4  len   length of the data that follows the header
//
// Pure functions, no state: safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Endian.h"

namespace platform {

enum class KcpCommand : std::uint8_t { Push = 81, Ack = 82, WindowAsk = 83, WindowTell = 84 };

struct KcpHeader {
    std::uint32_t conv = 0;
    std::uint8_t cmd = 0;
    std::uint8_t frg = 0;
    std::uint16_t wnd = 0;
    std::uint32_t ts = 0;
    std::uint32_t sn = 0;
    std::uint32_t una = 0;
    std::uint32_t len = 0;
};

inline constexpr std::size_t kKcpHeaderSize = 24;

// Appends the 24 header bytes to out (the data, if any, is the caller's to append).
void EncodeKcpHeader(const KcpHeader& header, std::vector<std::uint8_t>& out);
// Writes the 24 header bytes at `at`, which must have room for them.
void EncodeKcpHeader(const KcpHeader& header, std::uint8_t* at);

// Reads a header from the first 24 bytes; none when fewer are given. Does not check conv, cmd or
// whether len bytes follow.
std::optional<KcpHeader> DecodeKcpHeader(std::span<const std::uint8_t> bytes);

// The same from `at`, which must hold at least 24 bytes (the control block's hot path).
inline KcpHeader ReadKcpHeader(const std::uint8_t* at) {
    KcpHeader h;
    h.conv = engine::LoadLittle<std::uint32_t>(at);
    h.cmd = at[4];
    h.frg = at[5];
    h.wnd = engine::LoadLittle<std::uint16_t>(at + 6);
    h.ts = engine::LoadLittle<std::uint32_t>(at + 8);
    h.sn = engine::LoadLittle<std::uint32_t>(at + 12);
    h.una = engine::LoadLittle<std::uint32_t>(at + 16);
    h.len = engine::LoadLittle<std::uint32_t>(at + 20);
    return h;
}

}  // namespace platform
