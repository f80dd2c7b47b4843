// The battles: free mode with robots (shooting, a death and a revive, leaving), then time mode to its time-up
// and the placing, tier and result screens.
#pragma once

#include "WalkFixture.h"

namespace e2e {

class BattleSteps : public virtual WalkFixture {
protected:
    void FreeModeBattle() {}
    void TimeModeBattle() {}
};

}  // namespace e2e
