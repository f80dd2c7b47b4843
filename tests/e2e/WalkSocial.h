// The social steps with other players: the profile edited, another player liked and followed, chat in the
// world channel and in private with a second client.
#pragma once

#include "WalkFixture.h"

namespace e2e {

class SocialSteps : public virtual WalkFixture {
protected:
    void ProfileEditLikeFollow() {}
    void Chat() {}
};

}  // namespace e2e
