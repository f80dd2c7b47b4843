// EditController: for test scenes without the per-frame pump. Once per rendered frame it advances
// GlobalManager's repeating timers and then its one-shot timers by the frame time in ms, rounded as
// the pump rounds it. Thread: main thread only.
#pragma once

#include "engine/core/Component.h"

class EditController : public engine::Component {
protected:
    void Update() override;
};
