// Messages through two control blocks over the simulated link: messages per second of CPU and CPU
// time per message, at 0%, 10% and 30% loss, for battle-sized and fragmented messages.
#include <vector>

#include <benchmark/benchmark.h>

#include "support/kcp/LinkSimulator.h"

namespace {

constexpr int kBatch = 64;

void BM_KcpThroughLink(benchmark::State& state) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    const auto size = static_cast<std::size_t>(state.range(1));
    kcptest::LinkConditions link;
    link.loss = loss;
    link.minDelayMs = 5;
    link.maxDelayMs = 20;
    kcptest::KcpPair pair(42, link);
    const std::vector<std::uint8_t> message = kcptest::MakeMessage(1, size);
    std::vector<std::uint8_t> buffer(size);
    std::int64_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            pair.A().Send(message);
        int got = 0;
        for (int steps = 0; got < kBatch && steps < 100000; ++steps) {
            pair.Step(10);
            while (pair.B().Recv(buffer) > 0)
                ++got;
        }
        delivered += got;
    }
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(delivered * static_cast<std::int64_t>(size));
    state.counters["cpu_per_msg"] = benchmark::Counter(
        static_cast<double>(delivered), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_KcpThroughLink)
    ->ArgNames({"loss%", "bytes"})
    ->ArgsProduct({{0, 10, 30}, {64, 1000, 16000}})
    ->Unit(benchmark::kMicrosecond);
