#include "platform/stats/Statistics.h"

#include "engine/core/Log.h"

namespace platform::stats {

namespace {

struct State {
    bool started = false;
    bool log = false;
    std::string key;
    std::string channel;
};

State& Get() {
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
    Get() = State{};
}

}  // namespace platform::stats
