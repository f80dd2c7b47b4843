#include "platform/sproto/Pack.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "engine/core/Endian.h"
#include "platform/sproto/CodecError.h"

namespace platform::sproto {
namespace {

constexpr std::size_t kGroup = 8;
constexpr std::size_t kMaxRunGroups = 256;

// Set bits of a byte (a table: the portable build has no population-count instruction).
constexpr auto kBitsSet = [] {
    std::array<std::uint8_t, 256> bits{};
    for (unsigned i = 0; i < 256; ++i) {
        bits[i] = static_cast<std::uint8_t>(std::popcount(i));
    }
    return bits;
}();

// For each tag, where byte i of the group comes from among the packed bytes that follow the tag
// (0 for an absent byte, which is masked out), and the mask of the present bytes.
struct Spread {
    std::array<std::array<std::uint8_t, 8>, 256> from{};
    std::array<std::uint64_t, 256> mask{};
};
constexpr Spread kSpread = [] {
    Spread spread;
    for (unsigned tag = 0; tag < 256; ++tag) {
        std::uint8_t next = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if ((tag >> i) & 1u) {
                spread.from[tag][i] = next++;
                spread.mask[tag] |= std::uint64_t{0xff} << (8 * i);
            }
        }
    }
    return spread;
}();

// Group g of `plain` as one 64-bit word (the last group padded with zeros).
std::uint64_t GroupAt(std::span<const std::uint8_t> plain, std::size_t g) {
    const std::size_t at = g * kGroup;
    if (plain.size() - at >= kGroup) {
        return engine::LoadLittle<std::uint64_t>(plain.data() + at);
    }
    std::uint8_t padded[kGroup] = {};
    std::memcpy(padded, plain.data() + at, plain.size() - at);
    return engine::LoadLittle<std::uint64_t>(padded);
}

// Bit i set: byte i of the group is not zero.
unsigned NonZeroMask(std::uint64_t group) {
    // Each byte's top bit becomes 1 when the byte is not zero; then the eight top bits are gathered.
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    const std::uint64_t nonZero = (((group & kLow7) + kLow7) | group) & ~kLow7;
    return static_cast<unsigned>((nonZero >> 7) * 0x0102040810204080ULL >> 56);
}

}  // namespace

void Pack(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
    if (plain.size() >= kMaxMessageBytes) {
        throw CodecError("package of " + std::to_string(plain.size()) + " bytes reaches 16 MiB");
    }
    const std::size_t groups = (plain.size() + kGroup - 1) / kGroup;
    // At most 9 bytes per group (a tag and 7 bytes, or a run's share of 8 and its 2-byte head).
    out.resize(groups * 9 + 2);
    std::uint8_t* to = out.data();
    std::size_t g = 0;
    while (g < groups) {
        const std::uint64_t first = GroupAt(plain, g);
        const unsigned mask = NonZeroMask(first);
        if (mask != 0xff) {
            *to++ = static_cast<std::uint8_t>(mask);
            for (std::size_t i = 0; i < kGroup; ++i) {
                const auto byte = static_cast<std::uint8_t>(first >> (8 * i));
                *to = byte;
                to += byte != 0;
            }
            ++g;
            continue;
        }
        // A dense run: this group and the following ones with 6 or more non-zero bytes.
        std::size_t run = 1;
        while (run < kMaxRunGroups && g + run < groups &&
               kBitsSet[NonZeroMask(GroupAt(plain, g + run))] >= 6) {
            ++run;
        }
        *to++ = 0xFF;
        *to++ = static_cast<std::uint8_t>(run - 1);
        for (std::size_t i = 0; i < run; ++i) {
            engine::StoreLittle(to, GroupAt(plain, g + i));
            to += kGroup;
        }
        g += run;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out;
    Pack(plain, out);
    return out;
}

void Unpack(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out) {
    // One pass, checking each group as it is read. The output grows by doubling: a group is at most
    // 9 packed bytes for 8 out ones and a run 2 + 8n for 8n, so twice the input plus a group is
    // nearly always enough at once.
    out.resize(std::min(2 * packed.size() + 2 * kGroup, kMaxMessageBytes));
    std::size_t to = 0;
    auto room = [&out, &to](std::size_t bytes) {
        if (to + bytes >= kMaxMessageBytes) {
            throw CodecError("unpacked package would reach 16 MiB");
        }
        if (out.size() - to < bytes) {
            out.resize(std::min(std::max(2 * out.size(), to + bytes), kMaxMessageBytes));
        }
    };
    {
        const std::uint8_t* const begin = packed.data();
        const std::uint8_t* from = begin;
        const std::uint8_t* const end = begin + packed.size();
        while (from < end) {
            const std::uint8_t tag = *from++;
            if (tag == 0xFF) {
                if (from == end) {
                    throw CodecError("0xFF run without its group count at byte " +
                                     std::to_string(from - 1 - begin));
                }
                const std::size_t bytes = (static_cast<std::size_t>(*from++) + 1) * kGroup;
                if (static_cast<std::size_t>(end - from) < bytes) {
                    throw CodecError("0xFF run of " + std::to_string(bytes) +
                                     " bytes runs past the end at byte " + std::to_string(from - 2 - begin));
                }
                room(bytes);
                std::memcpy(out.data() + to, from, bytes);
                from += bytes;
                to += bytes;
                continue;
            }
            room(kGroup);
            std::uint64_t group = 0;
            if (tag != 0) {
                const std::size_t present = kBitsSet[tag];
                if (static_cast<std::size_t>(end - from) < present) {
                    throw CodecError("packed group runs past the end at byte " +
                                     std::to_string(packed.size()));
                }
                const auto& where = kSpread.from[tag];
                for (std::size_t i = 0; i < kGroup; ++i) {
                    group |= std::uint64_t{from[where[i]]} << (8 * i);
                }
                group &= kSpread.mask[tag];
                from += present;
            }
            engine::StoreLittle(out.data() + to, group);
            to += kGroup;
        }
    }
    out.resize(to);
}

std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> packed) {
    std::vector<std::uint8_t> out;
    Unpack(packed, out);
    return out;
}

}  // namespace platform::sproto
