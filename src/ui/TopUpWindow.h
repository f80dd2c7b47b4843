// ITopUpWindow: the top-up window's component as the screen manager sees it. The manager opens the
// one window template for purchase (diamond tab) and coin (coin tab) and chooses the tab through
// this interface right after the window arrives, since the component lives in a higher layer.
//
// Main thread only; implemented by a component, owned by its object.
#pragma once

class ITopUpWindow {
public:
    virtual ~ITopUpWindow() = default;
    // true shows the coin tab, false the diamond tab.
    virtual void SetIsShowCoin(bool isShowCoin) = 0;
    // Shows the panel of the chosen tab and hides the other.
    virtual void UpdateUI() = 0;
};
