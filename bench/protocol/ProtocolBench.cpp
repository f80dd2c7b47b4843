// Messages per second through the codec, path by path and whole: a key frame of 8 player actions
// with positions (the battle's hottest package, 20 per second per client) and a full getuser reply
// (the biggest lobby package). Each path reports ns per message (Time) and bytes per second of
// its input.
//
//   body encode / decode   one message body to and from its plain bytes (a reused buffer)
//   pack / unpack          the 0-packing of a whole plain package (header + body)
//   whole package          header + body + packing out, and unpacking + header + body in
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "platform/sproto/Pack.h"
#include "platform/sproto/Rpc.h"

#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"

using namespace platform::sproto;

// Every heap allocation of the program is counted, so each benchmark can report its allocations
// per message ("allocs").
namespace {
// Starts at zero and only grows. A reading means nothing by itself; each benchmark takes one
// before its loop and works with the difference.
std::atomic<std::int64_t> g_Allocations{0};
}  // namespace

// GCC takes the free() below for a mismatch with the replaced operator new it pairs with.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t bytes) {
    // Only the total matters and no other data is ordered by it, so a relaxed add is enough and
    // disturbs the timing least. A request that fails below has already been counted.
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for running out of memory, so an empty
    // request asks for one byte.
    if (void* at = std::malloc(bytes == 0 ? 1 : bytes)) {
        return at;
    }
    throw std::bad_alloc();
}
// Has to release with free, since the memory came from malloc. Releases are not counted, so
// "allocs" is the number of allocations made, not of blocks still held.
void operator delete(void* at) noexcept {
    std::free(at);
}
// The compiler may call this sized form when it knows the size. It must end in free as well, or
// blocks from the operator new above would go to the library's own deallocation.
void operator delete(void* at, std::size_t) noexcept {
    std::free(at);
}

namespace {

// Reports the allocations per iteration made since `start`.
void CountAllocations(benchmark::State& state, std::int64_t start) {
    // Read before the counter is stored below, because adding an entry to state.counters can
    // itself allocate and would be counted.
    const auto made = g_Allocations.load(std::memory_order_relaxed) - start;
    // Call this after the loop, when the iteration count is final. The result can be a fraction: 5
    // allocations over 1,000 iterations give 0.005.
    state.counters["allocs"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

// Builds the same frame on each call, so runs can be compared. The values mix signs and sizes: for
// i from 0 to 7, x runs from -25000 to -2481, y from 1800 to 2479 and hp from 950 down to 880.
UdpSprotoType::FrameActions KeyFrame() {
    UdpSprotoType::FrameActions frame;
    frame.SetFrame(1234);
    // Too large for 32 bits, so the frame also carries a 64-bit integer.
    frame.SetTime(1702890000123);
    auto actions = std::make_shared<RecordList<UdpSprotoType::PlayerAction>>();
    for (int i = 0; i < 8; ++i) {
        auto a = std::make_shared<UdpSprotoType::PlayerAction>();
        a->SetUid(100000 + i);
        // -100 for i = 0, 3 and 6, and 100 for the other five.
        a->SetDir(i % 3 == 0 ? -100 : 100);
        a->SetActions(i % 2 ? 0x3 : 0x8);
        auto pos = std::make_shared<UdpSprotoType::Pos>();
        pos->SetX(-25000 + 3217 * i);
        pos->SetY(1800 + 97 * i);
        a->SetPos(pos);
        a->SetHp(950 - 10 * i);
        a->SetDisplacement(0);
        actions->push_back(a);
    }
    frame.SetActions(actions);
    return frame;
}

// Fills nested lists and a nested record besides the plain fields, so encoding and decoding go
// through integers, booleans, text and sub-records in one message.
SprotoType::getuser::response FullUser() {
    SprotoType::getuser::response r;
    r.SetErrno(0);
    auto items = std::make_shared<RecordList<SprotoType::Item>>();
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<SprotoType::Item>();
        // The first two items get ids 1 and 2 with a large number; the others run from 602 to 639
        // with a number of 1.
        item->SetId(i < 2 ? i + 1 : 600 + i);
        item->SetNum(i < 2 ? 1234567 : 1);
        items->push_back(item);
    }
    r.SetItem(items);
    r.SetId(900000001);
    r.SetIcon(3);
    r.SetName("一个玩家的名字");
    r.SetSkin(613);
    r.SetWeapon(701);
    r.SetShadow(801);
    r.SetSex(true);
    r.SetRank(7);
    r.SetRankstar(3);
    r.SetRankbonus(true);
    r.SetNewchat(false);
    auto tasks = std::make_shared<RecordList<SprotoType::DayTask>>();
    for (int i = 0; i < 6; ++i) {
        auto t = std::make_shared<SprotoType::DayTask>();
        t->SetId(i + 1);
        t->SetNum(i * 2);
        // True for ids 1, 3 and 5, false for 2, 4 and 6.
        t->SetRecv(i % 2 == 0);
        tasks->push_back(t);
    }
    r.SetDaytask(tasks);
    r.SetTotaldaytask(5);
    r.SetSign(0x15);
    r.SetTotalsign(1);
    r.SetHastopup(true);
    r.SetNewmail(true);
    auto share = std::make_shared<SprotoType::ShareInfo>();
    share->SetSharenum(3);
    share->SetCanrecv(20);
    share->SetHasrecv(50);
    r.SetShareinfo(share);
    return r;
}

template <class Body>
void EncodeBody(benchmark::State& state, const Body& body) {
    // Lives outside the loop so that clear() keeps its capacity. The buffer grows in the first
    // pass, and later passes reuse it.
    std::vector<std::uint8_t> stream;
    std::size_t bytes = 0;
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        stream.clear();
        // encode returns the size it wrote. The sum already covers all iterations, which is why it
        // is not multiplied by their number below.
        bytes += body.encode(stream);
        benchmark::DoNotOptimize(stream.data());
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

template <class Body>
void DecodeBody(benchmark::State& state, const Body& body) {
    // Encoded once, before the allocation count is read, so preparing the input is not charged to
    // decoding.
    const std::vector<std::uint8_t> plain = body.encode();
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        // A new object per pass: its construction and the release of its decoded records are part
        // of the measured time.
        Body decoded;
        decoded.init(plain);
        benchmark::DoNotOptimize(decoded);
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
}

// The plain (unpacked) bytes of a whole package: the header followed by the body.
std::vector<std::uint8_t> PlainPackage(const std::vector<std::uint8_t>& packed) {
    return Unpack(packed);
}

void PackPlain(benchmark::State& state, const std::vector<std::uint8_t>& plain) {
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        // The result is a temporary, so creating and releasing it belongs to each pass, unlike the
        // reused buffer in EncodeBody.
        benchmark::DoNotOptimize(Pack(plain));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
}

void UnpackPacked(benchmark::State& state, const std::vector<std::uint8_t>& packed) {
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Unpack(packed));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    // Counts packed bytes, the input of this path, while PackPlain counts plain ones. The two byte
    // rates therefore have different bases; compare the times per message instead.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
}

std::vector<std::uint8_t> KeyFramePackage() {
    const UdpSprotoType::FrameActions frame = KeyFrame();
    // The result is already packed: the unpack benchmark uses it as it is, and the pack benchmark
    // first sends it through PlainPackage.
    return EncodeRequest(UdpProtocol::Instance(), UdpProtocol::syncactions::Tag, &frame, std::nullopt);
}

std::vector<std::uint8_t> GetuserPackage() {
    const SprotoType::getuser::response user = FullUser();
    // The number 17 has no effect on the lookup in BM_GetuserUnpackDecode, which gives the same
    // entry for any session.
    return EncodeResponse(17, &user);
}

void BM_KeyFrameBodyEncode(benchmark::State& state) {
    // The temporary message lives until the call returns, and it is built before EncodeBody reads
    // the allocation counter.
    EncodeBody(state, KeyFrame());
}
BENCHMARK(BM_KeyFrameBodyEncode);

void BM_KeyFrameBodyDecode(benchmark::State& state) {
    DecodeBody(state, KeyFrame());
}
BENCHMARK(BM_KeyFrameBodyDecode);

void BM_GetuserBodyEncode(benchmark::State& state) {
    EncodeBody(state, FullUser());
}
BENCHMARK(BM_GetuserBodyEncode);

void BM_GetuserBodyDecode(benchmark::State& state) {
    DecodeBody(state, FullUser());
}
BENCHMARK(BM_GetuserBodyDecode);

void BM_KeyFramePack(benchmark::State& state) {
    // Encoding, packing and unpacking happen here once, ahead of the loop, so that Pack alone is
    // timed on a real header and body.
    PackPlain(state, PlainPackage(KeyFramePackage()));
}
BENCHMARK(BM_KeyFramePack);

void BM_GetuserPack(benchmark::State& state) {
    PackPlain(state, PlainPackage(GetuserPackage()));
}
BENCHMARK(BM_GetuserPack);

void BM_KeyFrameUnpack(benchmark::State& state) {
    UnpackPacked(state, KeyFramePackage());
}
BENCHMARK(BM_KeyFrameUnpack);

void BM_GetuserUnpack(benchmark::State& state) {
    UnpackPacked(state, GetuserPackage());
}
BENCHMARK(BM_GetuserUnpack);

void BM_KeyFrameEncodePack(benchmark::State& state) {
    const UdpSprotoType::FrameActions frame = KeyFrame();
    const auto& table = UdpProtocol::Instance();
    // Read after the message is built and Instance() has been called, so neither adds to the
    // count.
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeRequest(table, UdpProtocol::syncactions::Tag, &frame, std::nullopt));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyFrameEncodePack);

void BM_KeyFrameUnpackDecode(benchmark::State& state) {
    const UdpSprotoType::FrameActions frame = KeyFrame();
    const auto& table = UdpProtocol::Instance();
    const std::vector<std::uint8_t> bytes =
        EncodeRequest(table, UdpProtocol::syncactions::Tag, &frame, std::nullopt);
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        // A request is found by its own tag, so no session lookup is passed.
        benchmark::DoNotOptimize(Dispatch(table, bytes, nullptr));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    // The packed size of one message, not a rate.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_KeyFrameUnpackDecode);

void BM_GetuserEncodePack(benchmark::State& state) {
    const SprotoType::getuser::response user = FullUser();
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeResponse(17, &user));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetuserEncodePack);

void BM_GetuserUnpackDecode(benchmark::State& state) {
    const SprotoType::getuser::response user = FullUser();
    const std::vector<std::uint8_t> bytes = EncodeResponse(17, &user);
    const auto& table = Protocol::Instance();
    const ProtocolEntry* entry = table.Find(Protocol::getuser::Tag);
    // A response is encoded without a tag, so Dispatch needs this lookup to learn which protocol
    // entry describes the body. The entry was found once beforehand, which keeps the search by tag
    // out of the loop.
    const SessionLookup lookup = [entry](std::int64_t) { return entry; };
    const std::int64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dispatch(table, bytes, lookup));
    }
    CountAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GetuserUnpackDecode);

}  // namespace
