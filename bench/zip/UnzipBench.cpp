// Unpacking and verifying the asset archive: a 50 MB password-protected archive of 2,000 files, as
// the start-up handles it (MD5 of the archive against its listed digest, then one entry per step
// into a folder with every entry's CRC checked). Bytes per second are the archive's size.
//
// For the comparison with Info-ZIP on the same machine, the archive is kept at
// $TMPDIR/unzip-bench/Assetbundle.zip (traditional PKWARE encryption, which unzip reads):
//   time unzip -t -qq -P 908172 /tmp/unzip-bench/Assetbundle.zip
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/zip/ZipExtractor.h"
#include "platform/zip/ZipWriter.h"

#include "foundation/MD5Utils.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "908172";
constexpr int kFiles = 2000;
constexpr std::size_t kFileBytes = 25 * 1024;  // 2,000 x 25 KiB = 50 MB

// Bundles of pictures and sounds hardly compress: random bytes after a short header, so the archive
// itself is about 50 MB.
std::vector<std::uint8_t> Content(std::mt19937& random) {
    std::vector<std::uint8_t> bytes(kFileBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < 256 ? static_cast<std::uint8_t>(i) : static_cast<std::uint8_t>(random());
    return bytes;
}

struct Fixture {
    fs::path folder = fs::temp_directory_path() / "unzip-bench";
    fs::path archive = folder / "Assetbundle.zip";
    std::string md5;

    Fixture() {
        fs::create_directories(folder);
        if (!fs::exists(archive)) {
            std::mt19937 random(20240601);
            std::vector<platform::zip::ZipInput> entries;
            for (int i = 0; i < kFiles; ++i)
                entries.push_back(
                    {"bundles/b" + std::to_string(i / 100) + "/asset" + std::to_string(i), Content(random)});
            std::string error;
            if (!platform::zip::WriteZip(archive.string(), entries, kPassword, &error,
                                         platform::zip::ZipEncryption::TraditionalPkware))
                throw std::runtime_error(error);
        }
        md5 = MD5Utils::GetFileMD5(archive.string()).value_or("");
    }
};

const Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_UnpackAndVerifyArchive(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const fs::path out = fixture.folder / "Res";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (!MD5Utils::SameDigest(MD5Utils::GetFileMD5(fixture.archive.string()).value_or(""), fixture.md5)) {
            state.SkipWithError("the archive does not match its digest");
            break;
        }
        std::string error;
        auto extractor =
            platform::zip::ZipExtractor::Open(fixture.archive.string(), kPassword, out.string(), &error);
        if (!extractor || !extractor->ExtractAll()) {
            state.SkipWithError(extractor ? extractor->Error().c_str() : error.c_str());
            break;
        }
        benchmark::DoNotOptimize(extractor->Progress());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(fixture.archive)));
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_UnpackAndVerifyArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
