/*
 * Keeps the process-wide application settings in one AppState that the static accessors share.
 * Strings are copied out or replaced under a single mutex, while the numbers and the quit flag are
 * independent atomics that need no lock. Quit only raises a flag, which QuitRequested reads back.
 */
#include "engine/core/Application.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {

struct Texts {
    std::string persistent = ".";
    std::string streaming;
    std::string data = ".";
    std::string platform = "LinuxPlayer";
    std::string version = "1.0.0";
};

struct AppState {
    std::mutex mutex;
    Texts texts;
    std::atomic<int> targetFrameRate{30};
    std::atomic<int> sleepTimeout{-2};
    std::atomic<bool> quit{false};
};

// Created on first use and never deleted, so the settings stay usable by code that runs during
// static destruction at exit.
AppState& State() {
    static AppState* state = new AppState();
    return *state;
}

// Callers bind the reference before the lock is held, but the string itself is read only under it;
// the returned copy is complete before the lock is released.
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
    return Read(State().texts.persistent);
}
void Application::SetPersistentDataPath(std::string path) {
    Write(State().texts.persistent, std::move(path));
}

// Takes the lock once for both strings: calling DataPath() here would lock the same non-recursive
// mutex again and deadlock. The fallback is worked out on each call and not stored, so it follows
// later changes of the data path; data "/opt/app" gives "/opt/app/StreamingAssets".
std::string Application::StreamingAssetsPath() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.texts.streaming.empty())
        return s.texts.streaming;
    std::string path = s.texts.data;
    path.append("/StreamingAssets");
    return path;
}
void Application::SetStreamingAssetsPath(std::string path) {
    Write(State().texts.streaming, std::move(path));
}

std::string Application::DataPath() {
    return Read(State().texts.data);
}
void Application::SetDataPath(std::string path) {
    Write(State().texts.data, std::move(path));
}

std::string Application::Platform() {
    return Read(State().texts.platform);
}
void Application::SetPlatform(std::string name) {
    Write(State().texts.platform, std::move(name));
}

std::string Application::Version() {
    return Read(State().texts.version);
}
void Application::SetVersion(std::string version) {
    Write(State().texts.version, std::move(version));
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
        s.texts = Texts{};
    }
    // These values repeat the initialisers in AppState and must be changed together with them.
    s.targetFrameRate.store(30);
    s.sleepTimeout.store(-2);
    s.quit.store(false);
}

}  // namespace engine
