/*
 * Reads the command line in one pass from left to right and supplies the usage text. The first bad
 * argument ends the pass with a message in error, which main prints together with the usage before
 * it exits with status 2. When an option is repeated, the last value wins.
 */
#include "LaunchOptions.h"

#include <charconv>

std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value, so the loop's own step then passes it. The value is taken
        // whatever it looks like: "--data-dir --headless" names a folder called "--headless".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // The pass goes on after this, so "--help --frames" still fails for want of a value.
            options.help = true;
        } else if (arg == "--frames") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            std::int64_t n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // Parsing stops at the first character that doesn't fit, so the end check is what
            // refuses "12x". Empty or too large numbers set ec; 0 is accepted and runs no frames.
            if (ec != std::errc() || end != v->data() + v->size() || n < 0) {
                error = "--frames needs a whole number of frames, not \"" + *v + "\"";
                return std::nullopt;
            }
            options.frames = n;
        } else if (arg == "--data-dir") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            // An empty dataDir stands for the default folder, so an explicit empty value is
            // refused.
            if (v->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            options.dataDir = *v;
        } else if (arg == "--screenshot") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file";
                return std::nullopt;
            }
            options.screenshot = *v;
        } else {
            error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return options;
}

const char* LaunchUsage() {
    return "usage: client [--headless] [--frames N] [--data-dir DIR] [--screenshot FILE]\n"
           "  --headless         run without a window (also when there is no display)\n"
           "  --frames N         leave after N frames (default: run until the window is closed or "
           "interrupted)\n"
           "  --data-dir DIR     the persistent data folder (default: ~/.local/share/arena-client)\n"
           "  --screenshot FILE  write the last frame to FILE as PNG when leaving\n";
}
