// The bundler: turns a content folder into bundle files and the manifest bundle.
//
// The description (by default <content>/bundles.json) says which folders become one bundle each (the
// files directly inside the folder) and which files are bundles of their own:
//
//   {"folders": ["Json", "Prefabs/UI/Common"],
//    "files": ["Scene/Start.scene", "Prefabs/UI/MainUI.prefab"],
//    "dependencies": {"prefabs/ui/mainui": ["atlas/common"]}}
//
// Bundle names are the folder path, or the file path without extension, in lower case; each bundle
// is written to <out>/<name> (no extension) and the manifest to <out>/AssetBundle. Asset kinds come
// from the file extension (.prefab template, .png sprite, .mat material, .scene scene, .mp3/.ogg/.wav
// audio clip, anything else text); an asset's name is its file name without the last extension.
//
// Templates, scenes and materials name other assets by content path ({"$asset": "Atlas/Common/ok.png"},
// a material's "texture": "..."); the bundler rewrites each into {"bundle", "name", "kind"} and adds
// the bundle holding it to the dependencies. The manifest lists each bundle's full dependency list
// (the bundles it needs directly or through others, each after its own dependencies). A cycle is
// reported as an error, never followed round.
//
// Thread: any thread (a build reads and writes only its own folders); not for two builds into one
// folder at once.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bundler {

struct Description {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::map<std::string, std::vector<std::string>> dependencies;  // declared, lower-case names
};

// Reads a description file. None (and *error) when it is missing or malformed.
std::optional<Description> ReadDescription(const std::string& path, std::string* error);

struct BuildResult {
    bool ok = false;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // Bundle name -> full dependency list, in bundle-name order (what the manifest holds).
    std::vector<std::pair<std::string, std::vector<std::string>>> manifest;
};

// Builds every bundle of the description from contentDir into outDir. Nothing is written when an
// error is found (a missing listed file or folder, an unknown reference, a damaged template, a
// repeated asset, a dependency cycle).
BuildResult BuildBundles(const std::string& contentDir, const std::string& outDir,
                         const Description& description);
// The same with the description read from descriptionPath (default <contentDir>/bundles.json).
BuildResult BuildBundles(const std::string& contentDir, const std::string& outDir,
                         const std::string& descriptionPath = {});

// Full dependency lists from direct ones. Each list holds a bundle's dependencies after their own,
// without the bundle itself; every cycle met is appended to *errors as "a -> b -> a".
std::vector<std::pair<std::string, std::vector<std::string>>> ResolveDependencies(
    const std::map<std::string, std::vector<std::string>>& direct, std::vector<std::string>* errors);

}  // namespace bundler
