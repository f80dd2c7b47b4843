/*
 * Turns lists of assets into zip archives that carry a JSON index. The manifest writer packs its
 * dependency table as a single asset and hands it to the bundle writer, which checks entry names,
 * builds the index and passes the raw entries to the zip writer. Only that last step touches the
 * disk, so a refused name leaves an existing target as it was.
 */
#include "bundler/BundleWriter.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include "engine/assets/AssetBundle.h"

namespace bundler {

namespace fs = std::filesystem;

namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

}  // namespace

bool WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
              std::string* error) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) {
        // The result in ec is not checked here; if the folder is still missing, zip_open fails and
        // reports it.
        fs::create_directories(target.parent_path(), ec);
    }
    std::string temp = path + ".tmp";
    fs::remove(temp, ec);
    int zerr = 0;
    zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!zip) {
        return Fail(error, fmt::format("cannot create {} (libzip error {})", temp, zerr));
    }
    for (const auto& [name, bytes] : entries) {
        // The final 0 keeps ownership of the bytes with the caller. libzip reads them only in
        // zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        // Without an overwrite flag, a name already in the archive makes this fail, so duplicate
        // entries end the write.
        zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful add hands the source to the archive; after a failed one it is still
            // ours to free.
            if (source) {
                zip_source_free(source);
            }
            // Copied before zip_discard, which frees the archive that owns the message.
            std::string why = zip_strerror(zip);
            zip_discard(zip);
            return Fail(error, fmt::format("cannot add {} to {}: {}", name, path, why));
        }
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), 315532800, 0);  // 1980-01-01
    }
    if (zip_close(zip) != 0) {
        std::string why = zip_strerror(zip);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(zip);
        return Fail(error, fmt::format("cannot write {}: {}", path, why));
    }
    fs::rename(temp, target, ec);
    if (ec) {
        return Fail(error, fmt::format("cannot move {} into place: {}", path, ec.message()));
    }
    return true;
}

bool WriteBundle(const std::string& path, const std::string& bundleName, bool isScene,
                 const std::vector<AssetInput>& assets, std::string* error) {
    nlohmann::json list = nlohmann::json::array();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const auto& asset : assets) {
        // The index name is reserved because the index itself is added below under that name.
        if (!engine::IsSafeEntryName(asset.entry) || asset.entry == engine::AssetBundle::kIndexEntry) {
            return Fail(error, fmt::format("entry name refused: \"{}\"", asset.entry));
        }
        list.push_back(
            {{"name", asset.name}, {"kind", engine::AssetKindName(asset.kind)}, {"entry", asset.entry}});
        entries.emplace_back(asset.entry, asset.bytes);
    }
    nlohmann::json index = {{"format", engine::AssetBundle::kFormat},
                            {"bundle", bundleName},
                            {"scene", isScene},
                            {"assets", list}};
    std::string text = index.dump(1);
    // Puts the index ahead of the assets, as the archive's first entry.
    entries.insert(entries.begin(),
                   {engine::AssetBundle::kIndexEntry, std::vector<std::uint8_t>(text.begin(), text.end())});
    return WriteZip(path, entries, error);
}

bool WriteManifest(const std::string& outDir,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& dependencies,
                   std::string* error) {
    nlohmann::json bundles = nlohmann::json::object();
    for (const auto& [name, deps] : dependencies) {
        // JSON object keys are kept sorted, so input order does not affect the text; a repeated
        // name keeps its last list.
        bundles[name] = deps;
    }
    std::string text = nlohmann::json{{"bundles", bundles}}.dump(1);
    AssetInput manifest{engine::AssetBundleManifest::kObjectName, engine::AssetKind::Manifest,
                        "assets/AssetBundleManifest.json",
                        std::vector<std::uint8_t>(text.begin(), text.end())};
    return WriteBundle((fs::path(outDir) / "AssetBundle").string(), "assetbundle", false, {manifest}, error);
}

}  // namespace bundler
