// Reads arbitrary bytes as a downloaded checksum list and version file, compares the list with
// itself and checks that no accepted name could lead out of a folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SafePath.h"

#include "foundation/MD5Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::Log::SetConsoleOutput(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto list = MD5Utils::ParseMD5Json(text)) {
        for (const auto& name : list->names) {
            if (!engine::IsSafeEntryName(name) || !list->Md5Of(name))
                std::abort();
        }
        if (!MD5Utils::GetDownloadList(*list, *list).empty())
            std::abort();
        MD5Dic empty;
        if (MD5Utils::GetDownloadList(*list, empty).size() != list->size())
            std::abort();
        if (MD5Utils::ParseMD5Json(MD5Utils::ToJson(*list))->names != list->names)
            std::abort();
    }
    VersionFile::ParseVersion(text);
    return 0;
}
