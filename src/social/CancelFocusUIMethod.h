// CancelFocusUIMethod: the unfollow confirmation inside the profile screen (child "CancelFocusUI").
// Confirming unfollows the shown player; the player's uid is the profile's record's uid (never read
// back from a label), and the follow button turns to "+关注" with the unfollowed picture (the one
// path the profile uses) when the server has confirmed. Cancelling only hides the panel.
//
// Thread: main thread only. Lifetime: owned by the panel object, destroyed with the profile screen.
#pragma once

#include "engine/core/GameObject.h"

#include "foundation/HotFixBehaviour.h"

class CancelFocusUIMethod : public HotFixBehaviour {
public:
    CancelFocusUIMethod() : HotFixBehaviour("CancelFocusUIMethod") {}

    void onYesEvent();
    void onNoEvnet();

    engine::Ref<engine::GameObject> cancelFoucsUI;

protected:
    void Awake() override { Init(); }
    void Start() override { cancelFoucsUI = &GetGameObject(); }
};
