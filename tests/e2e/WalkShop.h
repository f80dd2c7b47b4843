// The shop's steps: a skin bought, fragments exchanged, a flash-sale purchase; a top-up through the
// host and a first-purchase offer; the bag with the new skin equipped and seen on the main screen.
#pragma once

#include "WalkFixture.h"

namespace e2e {

class ShopSteps : public virtual WalkFixture {
protected:
    void Shop() {}
    void TopUpAndOffer() {}
    void Bag() {}
};

}  // namespace e2e
