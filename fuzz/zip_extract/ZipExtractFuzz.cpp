// Unpacks arbitrary bytes as a password-protected archive into a scratch folder, entry by entry,
// and checks that nothing lands outside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/zip/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root = fs::temp_directory_path() / ("zip-fuzz-" + std::to_string(::getpid()));
    const fs::path archive = root / "input.zip";
    const fs::path target = root / "out/Res";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    if (std::FILE* out = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    platform::zip::ZipLimits limits;
    limits.MaxEntryBytes = 1 << 20;
    limits.MaxTotalBytes = 4 << 20;
    std::string error;
    if (auto extractor =
            platform::zip::ZipExtractor::Open(archive.string(), "908172", target.string(), &error, limits)) {
        float last = 0.0f;
        while (extractor->Step() == platform::zip::ZipExtractor::StepResult::More) {
            if (extractor->Progress() < last || extractor->Progress() > 1.0f)
                std::abort();
            last = extractor->Progress();
        }
    }
    // Only the archive and the target folder may exist under the scratch root.
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        if (entry.path() != archive && entry.path() != root / "out")
            std::abort();
    }
    for (const auto& entry : fs::directory_iterator(root / "out", ec)) {
        if (entry.path() != target)
            std::abort();
    }
    return 0;
}
