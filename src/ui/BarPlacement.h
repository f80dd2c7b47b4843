// IBarPlacement: a component that places itself for the screen it is shown beside. The screen
// manager opens the balance bar for "ShowUI" diamondbar and hands it the carried screen type
// through this interface, since the bar's component lives in a higher layer.
//
// Main thread only; implemented by components, owned by their objects.
#pragma once

#include "ui/UIType.h"

class IBarPlacement {
public:
    virtual ~IBarPlacement() = default;
    virtual void SetBarPos(UIType type) = 0;
};
