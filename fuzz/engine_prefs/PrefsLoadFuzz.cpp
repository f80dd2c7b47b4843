// The settings file as outside input: any bytes on disk load into a store (or an empty one).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process and reused by each input; the process id in the name keeps fuzzers
    // running side by side out of each other's folder.
    static const std::filesystem::path dir = [] {
        engine::Log::SetConsoleOutput(false);
        auto d = std::filesystem::temp_directory_path() / ("prefs-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const auto file = dir / "prefs.json";
    // Appends to the file name, giving prefs.json.corrupt, so nothing under that name carries over
    // from an earlier input.
    std::filesystem::remove(std::filesystem::path(file) += ".corrupt");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::PrefsStore store(file);
    store.SetInt("k", store.GetInt("k") + 1);
    (void)store.GetString("Version");
    (void)store.GetFloat("volume");
    return 0;
}
