// 0-packing of whole packages, byte-compatible with the published sproto format.
//
// The input is taken in groups of 8 bytes (the last one padded with zeros); each group becomes a
// tag byte (bit i set: byte i is not zero) followed by its non-zero bytes, and runs of dense groups
// are copied raw behind the tag 0xFF and a group count.
//
// Pure functions: bytes in, bytes out, no state. Thread: any.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sproto/CodecError.h"

namespace platform::sproto {

// Packs `plain`. The result unpacks to `plain` followed by up to 7 zero bytes of padding.
// Throws CodecError when `plain` is 16 MiB or more.
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> plain);
// The same into `out`, which is replaced (its capacity is reused: no allocation once it is large
// enough). On a throw `out` holds unspecified bytes.
void Pack(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);

// Unpacks `packed` (always a multiple of 8 bytes). Throws CodecError when a group or a 0xFF run
// needs more bytes than remain, or when the output would reach 16 MiB. Never reads past `packed`.
std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> packed);
// The same into `out`, which is replaced (its capacity is reused). `packed` and `out` must not
// overlap. On a throw `out` holds unspecified bytes.
void Unpack(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out);

}  // namespace platform::sproto
