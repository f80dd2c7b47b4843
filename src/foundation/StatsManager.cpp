/*
 * Names the statistics file when the component wakes, then records each pause, resume and quit
 * callback as one event.
 */
#include "foundation/StatsManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "platform/stats/Statistics.h"

void StatsManager::Awake() {
    engine::Object::DontDestroyOnLoad(&GetGameObject());
    // Set on waking, so that the events recorded below go to this file.
    platform::stats::Statistics::SetRecordFile(engine::Application::PersistentDataPath() + "/statistics.txt");
}

void StatsManager::OnApplicationPause(bool paused) {
    platform::stats::Statistics::Record(paused ? "pause" : "resume");
}

void StatsManager::OnApplicationQuit() {
    platform::stats::Statistics::Record("quit");
}
