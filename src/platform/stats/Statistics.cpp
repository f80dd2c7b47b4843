/*
 * Keeps one process-wide state and passes events to the engine log, to a file, to both or to
 * neither. Events are dropped until a start is recorded, while the log switch and the file path do
 * not depend on it and may be set earlier.
 */
#include "platform/stats/Statistics.h"

#include <fstream>

#include "engine/core/Log.h"

namespace platform::stats {

namespace {

struct State {
    bool started = false;
    bool log = false;
    std::string key;
    std::string channel;
    std::string recordFile;
    bool recordFailed = false;  // said once per record file
};

State& Get() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static State state;
    return state;
}

}  // namespace

void Statistics::Start(std::string_view appKey, std::string_view channel) {
    State& state = Get();
    state.started = true;
    state.key = std::string(appKey);
    state.channel = std::string(channel);
    engine::Log::Info("statistics: started, channel " + state.channel);
}

void Statistics::SetLogEnabled(bool enabled) {
    Get().log = enabled;
}

void Statistics::SetRecordFile(std::string path) {
    Get().recordFile = std::move(path);
    // Without this, a second unwritable file would fail silently after the first one was reported.
    Get().recordFailed = false;
}

void Statistics::Record(std::string_view event, std::string_view detail) {
    State& state = Get();
    if (!state.started) {
        return;
    }
    std::string line(event);
    if (!detail.empty()) {
        line += " ";
        line += detail;
    }
    if (state.log) {
        engine::Log::Info("statistics: " + line);
    }
    if (!state.recordFile.empty()) {
        // Opened for append on each event and closed at the end of the block, so no line waits in
        // a buffer between events.
        std::ofstream out(state.recordFile, std::ios::app | std::ios::binary);
        out << line << '\n';
        if (!out && !state.recordFailed) {
            state.recordFailed = true;
            engine::Log::Error("statistics: cannot write " + state.recordFile);
        }
    }
}

bool Statistics::Started() {
    return Get().started;
}

bool Statistics::LogEnabled() {
    return Get().log;
}

const std::string& Statistics::Channel() {
    return Get().channel;
}

bool Statistics::StartedWithKey(std::string_view appKey) {
    return Get().started && Get().key == appKey;
}

void Statistics::Reset() {
    // The log switch, channel and record file return to their defaults too, not just the start.
    Get() = State{};
}

}  // namespace platform::stats
