// The client in a real window: an X server of its own (Xvfb) for the test, the launcher run against it
// for a few frames with --screenshot. Skipped, with the reason, only where Xvfb cannot start.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/render/Capture.h"

#include "XWindowClose.h"
#include "support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

using testsupport::VirtualDisplay;

// Runs the command through the shell and appends its standard output and standard error to output,
// which is not cleared first. Returns the exit code, or -1 when the pipe cannot be opened or the
// shell did not exit normally.
int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    // Reads to the end before pclose, so a command that prints much cannot block on a full pipe
    // while it is being waited for.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DisplayTest, TheClientDrawsItsStartSceneInAWindowAndCapturesIt) {
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual display: " << display.Error();
    const fs::path out = fs::path(DISPLAY_OUT_DIR);
    const fs::path shot = out / "display-screenshot.png";
    fs::create_directories(out);
    // A picture left by an earlier run would otherwise satisfy the checks below even if this run
    // wrote none.
    fs::remove(shot);
    std::string output;
    // The GL and X libraries keep some memory to the end of the process: not the client's leaks.
    const int status =
        RunCommand("DISPLAY=" + display.Display() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                       CLIENT_EXE + " --frames 8 --data-dir '" + (out / "display-data").string() +
                       "' --screenshot '" + shot.string() + "'",
                   output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("in a window"), std::string::npos) << output;
    std::string error;
    const auto picture = engine::LoadPng(shot.string(), &error);
    ASSERT_TRUE(picture) << error << "\n" << output;
    EXPECT_EQ(picture->width, 1280) << "the window's size";
    EXPECT_EQ(picture->height, 720) << "the window's size";
    std::set<std::uint32_t> colours;
    // Every 7th pixel both ways is enough: at 1280 x 720 that is 183 x 103 = 18849 samples.
    for (int y = 0; y < picture->height; y += 7)
        for (int x = 0; x < picture->width; x += 7) {
            const auto p = picture->At(x, y);
            // One number per colour, alpha left out: r 200, g 140, b 0 becomes 0xC88C00.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 20u) << "the picture is not one flat colour";
    std::printf("display test screenshot: %s\n", shot.string().c_str());
}

TEST(DisplayTest, ClosingTheWindowEndsTheClientCleanlyWithItsSettingsSaved) {
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual display: " << display.Error();
    // A folder of this run's own: another run of the suite may be closing its client at the same time.
    const fs::path out = fs::path(DISPLAY_OUT_DIR) / ("close-" + std::to_string(::getpid()));
    // Process ids come round again, and an old prefs.json here would pass for settings saved by
    // this run.
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string log = (out / "client.log").string();
    // Started by fork instead of RunCommand because the test has to act while the client runs and
    // needs its pid. The child changes only its own environment, and leaves by _exit if execl
    // fails, so it never carries on as a second test runner.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.Display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // Held in a named string because execl gets a bare pointer into it. No shell is involved,
        // so the path needs no quotes here.
        const std::string data = (out / "data").string();
        ::execl(CLIENT_EXE, CLIENT_EXE, "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // SDL may replace its first window by one for its renderer right after making it, so a close
    // request can reach a window that is about to go: press again until the client leaves.
    std::string why;
    bool pressed = false;
    int status = -1;
    // Stays 0 while the client runs; waitpid makes it the pid once the client has ended and been
    // reaped.
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (done == 0 && std::chrono::steady_clock::now() < deadline) {
        // The call stands left of || so that it runs in every round; the other way round, the
        // first success would stop all further presses. One success is enough to keep pressed
        // true.
        pressed = PressCloseButton(display.Display(), "Arena", 20000, &why) || pressed;
        // Each press gets up to 3 s to take effect, polled every 20 ms. The 40 s limit is checked
        // only between rounds, so the last round may run past it.
        const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (done == 0 && std::chrono::steady_clock::now() < wait) {
            done = ::waitpid(pid, &status, WNOHANG);
            if (done == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The client is killed and reaped so that it does not outlive the test. done stays 0, which
    // makes the assertion on it below fail.
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    ASSERT_TRUE(pressed) << why << "\nclient log (" << output.str().size() << " bytes):\n" << output.str();
    ASSERT_NE(done, 0) << "the client did not leave after the close request\n" << output.str();
    // The exit code means something only after a normal exit; a client ended by a signal stops
    // here.
    ASSERT_TRUE(WIFEXITED(status)) << output.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.str();
    EXPECT_NE(output.str().find("quit requested"), std::string::npos) << output.str();
    EXPECT_NE(output.str().find("stopped after"), std::string::npos) << output.str();
    EXPECT_TRUE(fs::exists(out / "data" / "prefs.json")) << "settings saved";
    // After a failure the folder stays, with the client's log and data for inspection.
    if (!HasFailure())
        fs::remove_all(out);
}

// The content as scripts/play stages it: assets/, the compiled tables and the lobby's pictures,
// packaged by the bundler into the StreamingAssets folder beside a copy of the client.
bool StageClient(const fs::path& app, std::string& output) {
    const fs::path stage = app / "content-stage";
    fs::remove_all(app);
    fs::create_directories(stage);
    fs::copy(CLIENT_ASSETS_DIR, stage, fs::copy_options::recursive);
    fs::create_directories(stage / "Json");
    // The compiled tables win over files of the same name that came with the assets.
    fs::copy(CLIENT_TABLES_DIR, stage / "Json",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path art = fs::path(CLIENT_EXE).parent_path() / "Art";
    fs::copy(art, app / "Art", fs::copy_options::recursive);
    std::string folders;
    if (fs::exists(art / "ui")) {
        // Here the staged assets win: a picture already present is kept. The copy creates only the
        // last folder of the target, so Textures must already have come with the assets.
        fs::copy(art / "ui", stage / "Textures/ui",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        std::stringstream description;
        description << std::ifstream(stage / "bundles.json").rdbuf();
        // The quotes are part of the search, so a longer folder name with the same beginning does
        // not count as listed. Only absent folders are added, each followed by a comma and a
        // space.
        for (const char* folder : {"Textures/ui/avatar", "Textures/ui/common/small_dan",
                                   "Textures/ui/main_interface", "Textures/ui/weapon"})
            if (description.str().find(std::string("\"") + folder + "\"") == std::string::npos)
                folders += std::string("\"") + folder + "\", ";
        std::string text = description.str();
        // The searched text is 12 characters long, so the new entries go in right behind the
        // bracket and nothing is replaced. It must occur in exactly this spelling, with an entry
        // after it to follow the last comma.
        text.replace(text.find("\"folders\": [") + 12, 0, folders);
        // The temporary stream is closed at the end of this statement, so the bundler reads the
        // complete file.
        std::ofstream(stage / "bundles.json", std::ios::trunc) << text;
    }
    fs::copy_file(CLIENT_EXE, app / "client");
    return RunCommand(std::string(BUNDLER_EXE) + " --content '" + stage.string() + "' --out '" +
                          (app / "res").string() + "' --description '" + (stage / "bundles.json").string() +
                          "' --package '" + (app / "StreamingAssets").string() + "' --version 1.0",
                      output) == 0;
}

TEST(DisplayTest, TheClientReachesTheLoginScreenInAWindow) {
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual display: " << display.Error();
    const fs::path out = fs::path(DISPLAY_OUT_DIR) / ("login-" + std::to_string(::getpid()));
    std::string output;
    ASSERT_TRUE(StageClient(out / "app", output)) << output;
    // Lies outside the run's own folder, so the picture survives the clean-up at the end.
    const fs::path shot = fs::path(DISPLAY_OUT_DIR) / "display-login.png";
    fs::remove(shot);
    // RunCommand appends, and the bundler's text must not mix with the client output searched
    // below.
    output.clear();
    const int status =
        RunCommand("DISPLAY=" + display.Display() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                       (out / "app/client").string() + "' --frames 90 --data-dir '" +
                       (out / "data").string() + "' --screenshot '" + shot.string() + "'",
                   output);
    ASSERT_EQ(status, 0) << output;
    // Both checks are needed: the screen was asked for, and its template did not fail to arrive.
    EXPECT_NE(output.find("asking for the login screen"), std::string::npos) << output;
    EXPECT_EQ(output.find("no screen arrived for Prefabs/UI/Login/LoginUI.prefab"), std::string::npos)
        << output;
    std::string error;
    const auto picture = engine::LoadPng(shot.string(), &error);
    ASSERT_TRUE(picture) << error << "\n" << output;
    // The manual panel's login button, in the middle of the window below its two fields.
    const auto button = picture->At(640, 510);
    // The three limits together exclude white and grey: 230, 180, 60 passes, while 255, 255, 255
    // fails on blue.
    EXPECT_GT(button.r, 200) << "the login button's gold";
    EXPECT_GT(button.g, 140);
    EXPECT_LT(button.b, 100);
    std::printf("display test login screenshot: %s\n", shot.string().c_str());
    if (!HasFailure())
        fs::remove_all(out);
}

}  // namespace
