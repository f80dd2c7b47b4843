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
        // Plain functions, not member pointers: a pointer to a member of a class with a virtual base
        // does not convert to one of Walk soundly under UBSan's checks.
        using StepFn = void (*)(Walk&);
        const StepFn steps[] = {
            [](Walk& w) { w.FirstStart(); },
            [](Walk& w) { w.NewAccount(); },
            [](Walk& w) { w.NoticeAndGuide(); },
            [](Walk& w) { w.MainScreen(); },
            [](Walk& w) { w.SeasonReward(); },
            [](Walk& w) { w.Shop(); },
            [](Walk& w) { w.TopUpAndOffer(); },
            [](Walk& w) { w.Bag(); },
            [](Walk& w) { w.WishingWell(); },
            [](Walk& w) { w.TreasureWheel(); },
            [](Walk& w) { w.SignInAndTasks(); },
            [](Walk& w) { w.Mail(); },
            [](Walk& w) { w.Ranks(); },
            [](Walk& w) { w.Social(); },
            [](Walk& w) { w.Profile(); },
            [](Walk& w) { w.ProfileEditLikeFollow(); },
            [](Walk& w) { w.Chat(); },
            [](Walk& w) { w.FreeModeBattle(); },
            [](Walk& w) { w.TimeModeBattle(); },
            [](Walk& w) { w.SettingsAndLogout(); },
            [](Walk& w) { w.UpdateAndReturn(); },
        };
        for (StepFn step : steps) {
            step(*this);
            if (HasFatalFailure())
                return;
        }
    }
};

}  // namespace e2e
