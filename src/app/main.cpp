// The desktop launcher: sets up the folders, creates the engine, loads the start scene and runs
// the frame loop at the application's frame-rate target.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include "LaunchOptions.h"
#include "StartScene.h"

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_Interrupted{false};

void OnSignal(int) {
    g_Interrupted.store(true);
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "arena-client";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/arena-client";
    return fs::current_path() / "arena-client-data";
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Sets the application folders; returns false when the data folder cannot be made.
bool SetUpFolders(const LaunchOptions& options) {
    std::error_code ec;
    fs::path data = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    fs::create_directories(data, ec);
    if (ec) {
        engine::Log::Error(
            fmt::format("client: cannot create the data folder {}: {}", data.string(), ec.message()));
        return false;
    }
    data = fs::absolute(data, ec);
    const fs::path app = ExecutableDir();
    engine::Application::SetPersistentDataPath(data.string());
    engine::Application::SetDataPath(app.string());
    engine::Application::SetStreamingAssetsPath((app / "StreamingAssets").string());
    engine::Log::Info(
        fmt::format("client: persistent data {}, application data {}", data.string(), app.string()));
    return true;
}

bool ShouldStop(const LaunchOptions& options, std::int64_t frames) {
    if (g_Interrupted.load() || engine::Application::QuitRequested())
        return true;
    return options.frames && frames >= *options.frames;
}

// Runs frames paced at the frame-rate target until a stop condition; returns the frames run.
std::int64_t RunLoop(engine::Engine& engine, const LaunchOptions& options) {
    using Clock = std::chrono::steady_clock;
    std::int64_t frames = 0;
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    while (!ShouldStop(options, frames)) {
        const int fps = engine::Application::TargetFrameRate();
        const auto period =
            fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                    : Clock::duration::zero();
        const Clock::time_point now = Clock::now();
        float seconds = std::chrono::duration<float>(now - last).count();
        if (frames == 0 && period > Clock::duration::zero())
            seconds = std::chrono::duration<float>(period).count();
        seconds = std::min(seconds, 1.0f / 3.0f);  // a stall (debugger, suspend) counts as one long frame
        last = now;
        engine.Tick(seconds);
        ++frames;
        next += period;
        if (next < Clock::now())
            next = Clock::now();  // behind: do not try to catch up
        std::this_thread::sleep_until(next);
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<LaunchOptions> options = ParseLaunchOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "client: %s\n%s", error.c_str(), LaunchUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::Log::Info("client: starting");
    if (!SetUpFolders(*options))
        return 1;
    engine::Application::SetTargetFrameRate(30);

    engine::Engine engine;
    // Headless runs mix sounds silently: game code sees the same sources playing either way.
    engine::AudioDevice::Open(options->headless ? engine::AudioMode::Silent : engine::AudioMode::Device);
    engine::SceneManager::RegisterSceneBuilder(kStartSceneName, BuildStartScene);
    engine::SceneManager::LoadScene(kStartSceneName);

    const std::string frames =
        options->frames ? fmt::format("{} frames", *options->frames) : "until interrupted";
    if (options->headless) {
        engine::Log::Info(fmt::format("client: headless, running {} at {} FPS", frames,
                                      engine::Application::TargetFrameRate()));
    } else {
        engine::Log::Info(fmt::format("client: no window backend yet; running the frame loop {} at {} FPS",
                                      frames, engine::Application::TargetFrameRate()));
    }
    const std::int64_t ran = RunLoop(engine, *options);
    engine.Shutdown();
    engine::AudioDevice::Close();
    engine::Log::Info(fmt::format("client: stopped after {} frames", ran));
    return 0;
}
