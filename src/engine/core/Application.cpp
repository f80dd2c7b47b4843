#include "engine/core/Application.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {

struct AppState {
    std::mutex mutex;
    std::string persistent = ".";
    std::string streaming;
    std::string data = ".";
    std::string platform = "LinuxPlayer";
    std::string version = "1.0.0";
    std::atomic<int> targetFrameRate{30};
    std::atomic<int> sleepTimeout{-2};
    std::atomic<bool> quit{false};
};

AppState& State() {
    static AppState* state = new AppState();
    return *state;
}

std::string Read(const std::string& field) {
    std::lock_guard lock(State().mutex);
    return field;
}

void Write(std::string& field, std::string value) {
    std::lock_guard lock(State().mutex);
    field = std::move(value);
}

}  // namespace

std::string Application::PersistentDataPath() {
    return Read(State().persistent);
}
void Application::SetPersistentDataPath(std::string path) {
    Write(State().persistent, std::move(path));
}

std::string Application::StreamingAssetsPath() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.streaming.empty() ? s.data + "/StreamingAssets" : s.streaming;
}
void Application::SetStreamingAssetsPath(std::string path) {
    Write(State().streaming, std::move(path));
}

std::string Application::DataPath() {
    return Read(State().data);
}
void Application::SetDataPath(std::string path) {
    Write(State().data, std::move(path));
}

std::string Application::Platform() {
    return Read(State().platform);
}
void Application::SetPlatform(std::string name) {
    Write(State().platform, std::move(name));
}

std::string Application::Version() {
    return Read(State().version);
}
void Application::SetVersion(std::string version) {
    Write(State().version, std::move(version));
}

int Application::TargetFrameRate() {
    return State().targetFrameRate.load();
}
void Application::SetTargetFrameRate(int fps) {
    State().targetFrameRate.store(fps);
}

int Application::SleepTimeout() {
    return State().sleepTimeout.load();
}
void Application::SetSleepTimeout(int seconds) {
    State().sleepTimeout.store(seconds);
}

void Application::Quit() {
    State().quit.store(true);
}
bool Application::QuitRequested() {
    return State().quit.load();
}

void Application::ResetForTests() {
    AppState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.persistent = ".";
        s.streaming.clear();
        s.data = ".";
        s.platform = "LinuxPlayer";
        s.version = "1.0.0";
    }
    s.targetFrameRate.store(30);
    s.sleepTimeout.store(-2);
    s.quit.store(false);
}

}  // namespace engine
