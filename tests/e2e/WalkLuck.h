// The luck screens: the wishing well and the treasure wheel.
#pragma once

#include "WalkFixture.h"

namespace e2e {

class LuckSteps : public virtual WalkFixture {
protected:
    void WishingWell() {}
    void TreasureWheel() {}
};

}  // namespace e2e
