// ScreenShot: a debug aid; placed in a scene, it captures the whole screen once when it starts and
// writes it as PNG to the application's data folder, file "test.png" (works without a window).
// Thread: main thread only.
#pragma once

#include "engine/core/Component.h"

class ScreenShot : public engine::Component {
protected:
    void Start() override;
};
