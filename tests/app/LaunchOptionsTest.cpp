/*
 * Tests the launcher's command line at two levels. A table feeds argument lists straight to
 * ParseLaunchOptions, while RunClient starts the built program through a shell, so those tests see
 * only its exit status, its printed text and the files it leaves. The statuses expected are 0 for
 * a finished run, 1 for a screenshot that cannot be written and 2 for a refused command line.
 * Tests that write files use a temporary folder named with the process id and empty it first, so
 * an older run's files cannot satisfy a check.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/render/Capture.h"

#include "LaunchOptions.h"

namespace fs = std::filesystem;

namespace {

TEST(LaunchOptionsTest, ParsesTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool headless;
        std::optional<std::int64_t> frames;
        std::string dataDir;
        std::string error;  // part of the error text when !ok
        std::string screenshot = {};
    };
    // An absent --frames gives nullopt while "--frames 0" gives 0, so the two must stay distinct.
    // Rows without a last field expect an empty screenshot path.
    const Case cases[] = {
        {{}, true, false, std::nullopt, "", ""},
        {{"--headless", "--frames", "90", "--data-dir", "/tmp/x"}, true, true, 90, "/tmp/x", ""},
        {{"--frames", "0"}, true, false, 0, "", ""},
        {{"--data-dir", "a b", "--headless"}, true, true, std::nullopt, "a b", ""},
        {{"--frames"}, false, false, std::nullopt, "", "--frames needs a value"},
        {{"--frames", "-1"}, false, false, std::nullopt, "", "whole number"},
        {{"--frames", "12x"}, false, false, std::nullopt, "", "whole number"},
        {{"--frames", ""}, false, false, std::nullopt, "", "whole number"},
        {{"--data-dir"}, false, false, std::nullopt, "", "--data-dir needs a value"},
        {{"--data-dir", ""}, false, false, std::nullopt, "", "needs a folder"},
        {{"--window"}, false, false, std::nullopt, "", "unknown argument \"--window\""},
        {{"--screenshot", "a.png", "--frames", "3"}, true, false, 3, "", "", "a.png"},
        {{"--screenshot"}, false, false, std::nullopt, "", "--screenshot needs a value"},
        {{"--screenshot", ""}, false, false, std::nullopt, "", "--screenshot needs a file"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ParseLaunchOptions(c.args, error);
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        // Stops the test on a mismatch, since the checks below dereference options.
        ASSERT_EQ(options.has_value(), c.ok) << label << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            continue;
        }
        EXPECT_EQ(options->headless, c.headless) << label;
        EXPECT_EQ(options->frames, c.frames) << label;
        EXPECT_EQ(options->dataDir, c.dataDir) << label;
        EXPECT_EQ(options->screenshot, c.screenshot) << label;
    }
}

// Runs the launcher with args; returns its exit status and fills output (stdout and stderr).
// env: variable settings put before the command ("A=1 B=").
int RunClient(const std::string& args, std::string& output, const std::string& env = "") {
    // The settings before the command apply to that one child only, and "A=" makes a variable
    // empty rather than unset. popen reads only stdout, hence 2>&1. The shell splits args, so
    // callers quote paths themselves.
    const std::string command = env + " " + std::string(CLIENT_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    // Reads to end of file before pclose, so a child with much output is not cut off. Text is
    // appended to what output already holds.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // -1 marks a run without a normal exit status, which cannot match the 0, 1 or 2 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LaunchOptionsTest, TheLauncherRunsHeadlessForTheGivenFramesInTheGivenFolder) {
    // Neither "data" nor its parent exists when the launcher starts, so finding the folder
    // afterwards shows the launcher made both.
    const fs::path dir = fs::temp_directory_path() / ("client-launch-" + std::to_string(::getpid())) / "data";
    fs::remove_all(dir.parent_path());
    std::string output;
    EXPECT_EQ(RunClient("--headless --frames 5 --data-dir '" + dir.string() + "'", output), 0) << output;
    EXPECT_TRUE(fs::is_directory(dir)) << "the data folder is made";
    EXPECT_NE(output.find("persistent data " + dir.string()), std::string::npos) << output;
    EXPECT_NE(output.find("headless"), std::string::npos) << output;
    EXPECT_NE(output.find("stopped after 5 frames"), std::string::npos) << output;
    fs::remove_all(dir.parent_path());
}

TEST(LaunchOptionsTest, AHeadlessRunWritesItsLastFrameAndSavesTheSettings) {
    const fs::path dir = fs::temp_directory_path() / ("client-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path shot = dir / "shot.png";
    std::string output;
    // No display at all: the launcher runs headless by itself.
    EXPECT_EQ(RunClient("--frames 2 --data-dir '" + (dir / "data").string() + "' --screenshot '" +
                            shot.string() + "'",
                        output, "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER="),
              0)
        << output;
    EXPECT_NE(output.find("no display, running headless"), std::string::npos) << output;
    std::string error;
    const auto picture = engine::LoadPng(shot.string(), &error);
    ASSERT_TRUE(picture) << error << "\n" << output;
    EXPECT_EQ(picture->width, 1280);
    EXPECT_EQ(picture->height, 720);
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json")) << "settings saved on the way out";

    // RunClient appends, so the first run's text has to go before the second is checked.
    output.clear();
    // Nothing creates "no-folder", so the picture has nowhere to go: the run fails with 1, not the
    // 2 of a bad command line.
    EXPECT_EQ(RunClient("--headless --frames 1 --data-dir '" + (dir / "data").string() + "' --screenshot '" +
                            (dir / "no-folder" / "x.png").string() + "'",
                        output),
              1)
        << output;
    EXPECT_NE(output.find("cannot write the screenshot"), std::string::npos) << output;
    fs::remove_all(dir);
}

TEST(LaunchOptionsTest, TheLauncherRefusesABadCommandLineWithItsUsage) {
    // One case each for a value that is not a number, a missing value and an unknown option.
    const char* cases[] = {"--frames many", "--data-dir", "--nonsense"};
    for (const char* args : cases) {
        std::string output;
        EXPECT_EQ(RunClient(args, output), 2) << args;
        EXPECT_NE(output.find("usage: client"), std::string::npos) << args << ": " << output;
        EXPECT_EQ(output.find("starting"), std::string::npos) << args << ": nothing starts";
    }
}

}  // namespace
