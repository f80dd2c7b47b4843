#include "platform/sproto/Pack.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/sproto/CodecError.h"

namespace platform::sproto {
namespace {

constexpr std::size_t kGroup = 8;
constexpr std::size_t kMaxRunGroups = 256;

using Group = std::array<std::uint8_t, kGroup>;

Group GroupAt(std::span<const std::uint8_t> plain, std::size_t at) {
    Group group{};
    const std::size_t n = std::min(kGroup, plain.size() - at);
    std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(at), n, group.begin());
    return group;
}

int NonZero(const Group& group) {
    return static_cast<int>(std::count_if(group.begin(), group.end(), [](std::uint8_t b) { return b != 0; }));
}

void PutGroup(std::vector<std::uint8_t>& out, const Group& group) {
    std::uint8_t tag = 0;
    const std::size_t tagAt = out.size();
    out.push_back(0);
    for (std::size_t i = 0; i < kGroup; ++i) {
        if (group[i] != 0) {
            tag |= static_cast<std::uint8_t>(1u << i);
            out.push_back(group[i]);
        }
    }
    out[tagAt] = tag;
}

}  // namespace

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> plain) {
    if (plain.size() >= kMaxMessageBytes) {
        throw CodecError("package of " + std::to_string(plain.size()) + " bytes reaches 16 MiB");
    }
    const std::size_t groups = (plain.size() + kGroup - 1) / kGroup;
    std::vector<std::uint8_t> out;
    out.reserve(plain.size() + plain.size() / 8 + 4);
    std::size_t g = 0;
    while (g < groups) {
        const Group first = GroupAt(plain, g * kGroup);
        if (NonZero(first) < static_cast<int>(kGroup)) {
            PutGroup(out, first);
            ++g;
            continue;
        }
        // A dense run: this group and the following ones with 6 or more non-zero bytes.
        std::size_t run = 1;
        while (run < kMaxRunGroups && g + run < groups && NonZero(GroupAt(plain, (g + run) * kGroup)) >= 6) {
            ++run;
        }
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(run - 1));
        for (std::size_t i = 0; i < run; ++i) {
            const Group group = GroupAt(plain, (g + i) * kGroup);
            out.insert(out.end(), group.begin(), group.end());
        }
        g += run;
    }
    return out;
}

std::vector<std::uint8_t> Unpack(std::span<const std::uint8_t> packed) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    auto room = [&out](std::size_t bytes) {
        if (out.size() + bytes >= kMaxMessageBytes) {
            throw CodecError("unpacked package would reach 16 MiB");
        }
    };
    while (at < packed.size()) {
        const std::uint8_t tag = packed[at++];
        if (tag == 0xFF) {
            if (at >= packed.size()) {
                throw CodecError("0xFF run without its group count at byte " + std::to_string(at - 1));
            }
            const std::size_t bytes = (static_cast<std::size_t>(packed[at++]) + 1) * kGroup;
            if (packed.size() - at < bytes) {
                throw CodecError("0xFF run of " + std::to_string(bytes) +
                                 " bytes runs past the end at byte " + std::to_string(at - 2));
            }
            room(bytes);
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                       packed.begin() + static_cast<std::ptrdiff_t>(at + bytes));
            at += bytes;
            continue;
        }
        room(kGroup);
        for (std::size_t i = 0; i < kGroup; ++i) {
            if ((tag >> i) & 1u) {
                if (at >= packed.size()) {
                    throw CodecError("packed group runs past the end at byte " + std::to_string(at));
                }
                out.push_back(packed[at++]);
            } else {
                out.push_back(0);
            }
        }
    }
    return out;
}

}  // namespace platform::sproto
