/*
 * Reads the frame time once and passes the same whole milliseconds to both timer sets, repeating
 * ones first.
 */
#include "foundation/EditController.h"

#include "engine/core/Time.h"

#include "foundation/GlobalManager.h"
#include "foundation/MessageCenter.h"

void EditController::Update() {
    const std::int64_t delta = MessageCenter::FrameDeltaMs(engine::Time::DeltaTime());
    GlobalManager::TimerInterval().Update(delta);
    GlobalManager::TimerOne().Update(delta);
}
