// The desktop launcher's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
    bool headless = false;
    // Frames to run before leaving; none runs until interrupted.
    std::optional<std::int64_t> frames;
    // The persistent data folder; empty means the default per-user folder.
    std::string dataDir;
    // A PNG file to write the last frame to when the client leaves; empty for none.
    std::string screenshot;
    bool help = false;
};

// Parses argv (without the program name). On a bad argument returns nullopt and sets error.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error);

// The usage text printed by --help and after a bad argument.
const char* LaunchUsage();
