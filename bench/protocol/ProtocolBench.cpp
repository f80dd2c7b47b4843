// Messages per second through the RPC layer: a key frame of 8 player actions with positions
// (the battle's hottest package, 20 per second per client) and a full getuser reply (the biggest
// lobby package).
#include <benchmark/benchmark.h>

#include "platform/sproto/Rpc.h"

#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"

using namespace platform::sproto;

namespace {

UdpSprotoType::FrameActions KeyFrame() {
    UdpSprotoType::FrameActions frame;
    frame.SetFrame(1234);
    frame.SetTime(1702890000123);
    auto actions = std::make_shared<RecordList<UdpSprotoType::PlayerAction>>();
    for (int i = 0; i < 8; ++i) {
        auto a = std::make_shared<UdpSprotoType::PlayerAction>();
        a->SetUid(100000 + i);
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

SprotoType::getuser::response FullUser() {
    SprotoType::getuser::response r;
    r.SetErrno(0);
    auto items = std::make_shared<RecordList<SprotoType::Item>>();
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<SprotoType::Item>();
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

void BM_KeyFrameEncodePack(benchmark::State& state) {
    const UdpSprotoType::FrameActions frame = KeyFrame();
    const auto& table = UdpProtocol::Instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeRequest(table, UdpProtocol::syncactions::Tag, &frame, std::nullopt));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyFrameEncodePack);

void BM_KeyFrameUnpackDecode(benchmark::State& state) {
    const UdpSprotoType::FrameActions frame = KeyFrame();
    const auto& table = UdpProtocol::Instance();
    const std::vector<std::uint8_t> bytes =
        EncodeRequest(table, UdpProtocol::syncactions::Tag, &frame, std::nullopt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dispatch(table, bytes, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_KeyFrameUnpackDecode);

void BM_GetuserEncodePack(benchmark::State& state) {
    const SprotoType::getuser::response user = FullUser();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeResponse(17, &user));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetuserEncodePack);

void BM_GetuserUnpackDecode(benchmark::State& state) {
    const SprotoType::getuser::response user = FullUser();
    const std::vector<std::uint8_t> bytes = EncodeResponse(17, &user);
    const auto& table = Protocol::Instance();
    const ProtocolEntry* entry = table.Find(Protocol::getuser::Tag);
    const SessionLookup lookup = [entry](std::int64_t) { return entry; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dispatch(table, bytes, lookup));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GetuserUnpackDecode);

}  // namespace
