// Feeds arbitrary bytes to the sproto layer the way the sessions do (a whole package, unpacked,
// its header, then the body by the table), and to every request, push and response body of both
// protocols directly. A decoded body must encode, and its encoding must decode to the same bytes;
// whatever unpacks must pack and unpack to itself.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/sproto/Pack.h"
#include "platform/sproto/Rpc.h"

#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"

using namespace platform::sproto;

namespace {

void RoundTrip(const std::shared_ptr<SprotoTypeBase>& body, BodyFactory factory) {
    const std::vector<std::uint8_t> once = body->encode();
    const std::vector<std::uint8_t> twice = factory(once, 0)->encode();
    if (once != twice) {
        std::abort();
    }
}

void DecodeAsEveryBody(const ProtocolTable& table, std::span<const std::uint8_t> bytes) {
    for (const ProtocolEntry& entry : table.Entries()) {
        for (BodyFactory factory : {entry.request, entry.response}) {
            if (factory == nullptr) {
                continue;
            }
            try {
                RoundTrip(factory(bytes, 0), factory);
            } catch (const CodecError&) {
            }
        }
    }
}

void DispatchAsPackage(const ProtocolTable& table, std::span<const std::uint8_t> bytes) {
    // Any session answers the entry its number picks, so replies of every type are tried.
    const auto entries = table.Entries();
    auto lookup = [&](std::int64_t session) -> const ProtocolEntry* {
        return &entries[static_cast<std::uint64_t>(session) % entries.size()];
    };
    try {
        const Package p = Dispatch(table, bytes, lookup);
        if (p.entry == nullptr) {
            std::abort();
        }
    } catch (const CodecError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ProtocolTable* tables[] = {&Protocol::Instance(), &UdpProtocol::Instance()};
    for (const ProtocolTable* table : tables) {
        DispatchAsPackage(*table, bytes);
    }
    std::vector<std::uint8_t> plain;
    try {
        plain = Unpack(bytes);
    } catch (const CodecError&) {
        return 0;
    }
    // Packing what was unpacked gives it back (the padding is already there).
    if (Unpack(Pack(plain)) != plain) {
        std::abort();
    }
    for (const ProtocolTable* table : tables) {
        DecodeAsEveryBody(*table, plain);
    }
    return 0;
}
