// testserver: the loopback game server for local play.
//
//   testserver [--lobby-port N] [--battle-port N] [--http-port N] [--asset-dir DIR] [--seconds N] [--world
//   FILE]
//              [--verbose]
//
// Listens on 127.0.0.1 (defaults 8889 and 8964, 0 picks free ports, printed at start) and runs
// until interrupted, or for N seconds. The HTTP side (default port 8890) answers the update check and
// serves DIR (a package written by the bundler) as the asset server's root "/Asset".
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "TestServer.h"
#include "UpdateServer.h"

namespace {

std::atomic<bool> g_Stop{false};

void OnSignal(int) {
    g_Stop.store(true);
}

bool ParsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// A whole number of seconds, 0 or more (at most about 31 years).
bool ParseSeconds(const char* text, long& seconds) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > 1'000'000'000)
        return false;
    seconds = value;
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: testserver [--lobby-port N] [--battle-port N] [--http-port N] [--asset-dir DIR] "
                 "[--seconds N] [--world FILE] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    testserver::Options options;
    long seconds = -1;
    std::uint16_t httpPort = 8890;
    std::string assetDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--lobby-port" && hasValue) {
            if (!ParsePort(argv[++i], options.lobbyPort))
                return Usage();
        } else if (arg == "--battle-port" && hasValue) {
            if (!ParsePort(argv[++i], options.battlePort))
                return Usage();
        } else if (arg == "--seconds" && hasValue) {
            if (!ParseSeconds(argv[++i], seconds))
                return Usage();
        } else if (arg == "--world" && hasValue) {
            options.worldFile = argv[++i];
        } else if (arg == "--http-port" && hasValue) {
            if (!ParsePort(argv[++i], httpPort))
                return Usage();
        } else if (arg == "--asset-dir" && hasValue) {
            assetDir = argv[++i];
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return Usage();
        }
    }
    testserver::TestServer server(options);
    if (!server.Start()) {
        std::fprintf(
            stderr,
            "testserver: cannot start on 127.0.0.1:%u / %u (ports taken, or the world file unreadable)\n",
            options.lobbyPort, options.battlePort);
        return 1;
    }
    testserver::UpdateServer http(assetDir);
    if (!http.Start(httpPort)) {
        std::fprintf(stderr, "testserver: cannot bind 127.0.0.1:%u (HTTP)\n", httpPort);
        server.Stop();
        return 1;
    }
    std::printf(
        "testserver: lobby ws://127.0.0.1:%u, battle udp 127.0.0.1:%u, http://127.0.0.1:%u (assets: %s)\n",
        server.LobbyPort(), server.BattlePort(), http.Port(), assetDir.empty() ? "none" : assetDir.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
    while (!g_Stop.load() && (seconds < 0 || std::chrono::steady_clock::now() < until)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    http.Stop();
    server.Stop();
    return 0;
}
