// StatsManager: placed in a scene, it keeps its object across scene changes and reports the
// application's pause, resume and quit to the usage-statistics SDK ("pause", "resume", "quit"),
// which records them in persistent data + "/statistics.txt" from then on.
// Thread: main thread only.
#pragma once

#include "engine/core/Component.h"

class StatsManager : public engine::Component {
protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};
