// DiamondBar: the strip with the player's coin and diamond balances on the lobby screens that sell
// or spend currency; its two buttons open the top-up window on the diamond or the coin tab.
//
// Template children: "Button_Coin" and "Button_Diamond" (buttons), each with a "Text". The balances
// are read from UserData when the bar is first shown and then every 60th rendered frame (polling is
// the only refresh). SetBarPos places the buttons for the host screen and enables them (or not):
//
//   main 10                  (-165, 320)   (127, 320)     enabled
//   shop 26, pack 27         (168.6, 336.7) (409.1, 336.7) enabled
//   treasure 36              (318.6, 336.7) (559.1, 336.7) enabled
//   purchase 29, coin 30     (-215, 320)   (127, 320)     disabled
//   any other                (0, 0)        (0, 0)         untouched
//
// An enabled button opens the window on a press (its pointer-down slot), not when the pointer
// merely passes over it, so a hover on the desktop opens nothing.
//
// Main thread only. Owned by its object: a host's own copy goes with the host, the copy the screen
// manager registers for diamondbar goes with "HideUI" diamondbar.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"

#include "foundation/HotFixBehaviour.h"
#include "ui/BarPlacement.h"
#include "ui/UIType.h"

class DiamondBar : public HotFixBehaviour, public IBarPlacement {
public:
    DiamondBar() : HotFixBehaviour("DiamondBar") {}

    void UpdateBar();
    void SetBarPos(UIType type) override;
    void SetBarEnable(bool bEnable);
    void OnDiamond(engine::GameObject* obj);
    void OnCoin(engine::GameObject* obj);

    // Plain decimal of a balance (no grouping).
    static std::string BalanceText(std::int64_t value);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
