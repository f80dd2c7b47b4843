// The walk itself: each step is what a player does on one screen, then the step's checks
// (WalkFixture::Step). The headless test and its display twin run the same steps. Each area's steps
// live in their own header; they share the fixture (a virtual base) and run here in a player's order.
#pragma once

#include "WalkBattle.h"
#include "WalkFixture.h"
#include "WalkLobby.h"
#include "WalkLuck.h"
#include "WalkShop.h"
#include "WalkSocial.h"

namespace e2e {

class Walk : public LobbySteps, public ShopSteps, public LuckSteps, public SocialSteps, public BattleSteps {
public:
    // The whole walk, in a player's order; it stops at the first step that cannot go on.
    void RunWalk() {
        using StepFn = void (Walk::*)();
        const StepFn steps[] = {
            &Walk::FirstStart,
            &Walk::NewAccount,
            &Walk::NoticeAndGuide,
            &Walk::MainScreen,
            &Walk::SeasonReward,
            &Walk::Shop,
            &Walk::TopUpAndOffer,
            &Walk::Bag,
            &Walk::WishingWell,
            &Walk::TreasureWheel,
            &Walk::SignInAndTasks,
            &Walk::Mail,
            &Walk::Ranks,
            &Walk::Social,
            &Walk::Profile,
            &Walk::ProfileEditLikeFollow,
            &Walk::Chat,
            &Walk::FreeModeBattle,
            &Walk::TimeModeBattle,
            &Walk::SettingsAndLogout,
            &Walk::UpdateAndReturn,
        };
        for (StepFn step : steps) {
            (this->*step)();
            if (HasFatalFailure())
                return;
        }
    }
};

}  // namespace e2e
