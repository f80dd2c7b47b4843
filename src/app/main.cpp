// The desktop launcher: sets up the folders, creates the engine, opens the window (or runs headless
// with the null renderer), loads the start scene and runs the frame loop at the application's
// frame-rate target, sleeping between frames. It leaves after --frames frames, on SIGINT / SIGTERM
// or when the window is closed; then it writes the --screenshot, shuts the engine down (the
// components' OnApplicationQuit) and saves the settings.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Capture.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIInputBridge.h"
#include "engine/ui/UIRegistration.h"
#include "platform/http/HttpClient.h"

#include "LaunchOptions.h"
#include "StartScene.h"
#include "battle/BattleServices.h"
#include "data/DataServices.h"
#include "data/FileUtilsLookups.h"
#include "data/HotFixBindings.h"
#include "net/NetServices.h"
#include "shop/ShopServices.h"
#include "social/ChatUI.h"
#include "social/SocialServices.h"
#include "ui/ScreenServices.h"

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

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

// The window's renderer, or the null renderer when headless or when no window opens.
std::unique_ptr<engine::RenderDevice> OpenOutput(const LaunchOptions& options, bool& windowed) {
    windowed = false;
    if (!options.headless) {
        if (!HasDisplay()) {
            engine::Log::Info("client: no display, running headless");
        } else {
            std::string error;
            engine::WindowOptions window;
            window.title = "Arena";
            if (auto device = engine::SdlRenderDevice::OpenWindow(window, &error)) {
                // Text entry follows the input fields instead of being on all the time.
                SDL_StopTextInput();
                engine::Input::SetTextInputHook(
                    [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); });
                windowed = true;
                return device;
            }
            engine::Log::Warning(fmt::format("client: {}; running headless", error));
        }
    }
    return std::make_unique<engine::NullRenderDevice>(1280, 720);
}

// Writes the last frame: the window's pixels when they were kept, else the scene drawn offscreen.
bool WriteScreenshot(engine::RenderSystem& render, const std::string& file) {
    std::string error;
    std::optional<engine::RgbPicture> picture = render.TakeReadBack();
    if (!picture)
        picture = engine::CaptureScreen(&error);
    if (!picture || !engine::SavePng(*picture, file, &error)) {
        engine::Log::Error(fmt::format("client: cannot write the screenshot {}: {}", file, error));
        return false;
    }
    engine::Log::Info(fmt::format("client: screenshot {} ({}x{})", file, picture->width, picture->height));
    return true;
}

// Each game layer installs what the layers below it call of it (foundation/ServiceSlot.h).
void InstallServices() {
    InstallDataServices();
    InstallNetServices();
    InstallScreenServices();
    InstallBattleServices();
    InstallSocialServices();
    RegisterChatScreens();
    InstallShopServices();
}

bool ShouldStop(const LaunchOptions& options, std::int64_t frames) {
    if (g_Interrupted.load() || engine::Application::QuitRequested())
        return true;
    return options.frames && frames >= *options.frames;
}

// Runs frames paced at the frame-rate target until a stop condition; returns the frames run.
std::int64_t RunLoop(engine::Engine& engine, engine::RenderSystem& render, const LaunchOptions& options) {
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
        engine::PumpSdlEvents();
        if (!options.screenshot.empty() && options.frames && frames + 1 == *options.frames &&
            std::string_view(render.Device().Name()) != "null")
            render.RequestReadBack();  // the window's pixels of the last frame, before they are shown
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
    InstallServices();

    engine::RegisterUIComponents();
    engine::Engine engine;
    // The engine's components that templates and scenes name.
    engine::RegisterRenderComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimComponents();
    bool windowed = false;
    auto render = std::make_unique<engine::RenderSystem>(engine, OpenOutput(*options, windowed));
    const bool headless = !windowed;
    InstallHotFixBindings();
    InstallFileUtilsLookups();
    // The UI root: every screen lives under it, across scene loads.
    engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
    engine::ConnectUIInput();  // the window's pointer, keys and text reach the UI
    engine::InstallUI();       // the canvases drawn over the world
    // Headless runs mix sounds silently: game code sees the same sources playing either way.
    engine::AudioDevice::Open(headless ? engine::AudioMode::Silent : engine::AudioMode::Device);
    engine::SceneManager::RegisterSceneBuilder(kStartSceneName, BuildStartScene);
    engine::SceneManager::LoadScene(kStartSceneName);

    const std::string frames =
        options->frames ? fmt::format("{} frames", *options->frames) : "until interrupted";
    engine::Log::Info(fmt::format("client: {}, running {} at {} FPS", headless ? "headless" : "in a window",
                                  frames, engine::Application::TargetFrameRate()));
    const std::int64_t ran = RunLoop(engine, *render, *options);
    if (engine::Application::QuitRequested())
        engine::Log::Info("client: quit requested");
    int status = 0;
    if (!options->screenshot.empty() && !WriteScreenshot(*render, options->screenshot))
        status = 1;
    engine.Shutdown();
    platform::http::HttpClient::Instance().Shutdown();
    if (!engine::PlayerPrefs::Save())
        status = 1;
    engine::UninstallUI();
    render.reset();
    engine::AudioDevice::Close();
    engine::Log::Info(fmt::format("client: stopped after {} frames", ran));
    return status;
}
