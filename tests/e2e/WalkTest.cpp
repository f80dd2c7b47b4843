// The walk headless, on the null renderer, as `bash scripts/play` runs without a display. Prints the
// peak resident memory of the walk at its end.
#include <cstdio>

#include <gtest/gtest.h>

#include "Walk.h"

namespace {

class WalkTest : public e2e::Walk {};

TEST_F(WalkTest, APlayerWalksTheWholeClient) {
    RunWalk();
    std::printf("walk: %zu steps, %lld frames, peak resident memory %.1f MiB\n", m_Steps.size(),
                static_cast<long long>(m_FrameCount), e2e::PeakRssMiB());
    RecordProperty("peak_rss_mib", static_cast<int>(e2e::PeakRssMiB()));
}

}  // namespace
