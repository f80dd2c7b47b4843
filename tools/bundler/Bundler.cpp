/*
 * Turns a content folder and its description into bundle files and a manifest. BuildBundles places
 * each listed file in a bundle, prepares its content, merges declared dependencies with those
 * found in the documents, and resolves them into full lists. The steps share one Build: byPath
 * must be complete before Prepare looks references up in it, and Prepare must have run on every
 * asset before found is read. Errors gather in one list, so a run can report many, and writing
 * starts only if it is empty.
 */
#include "bundler/Bundler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/SpriteDecoder.h"
#include "engine/assets/Template.h"

#include "bundler/BundleWriter.h"

namespace bundler {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::ToLowerAscii;
using nlohmann::json;

namespace {

// Cuts at the last dot only if it stands in the file name: "Scene/Start.scene" gives
// "Scene/Start", while "v1.2/readme" stays whole because its dot (index 2) comes before its slash
// (index 4).
std::string WithoutExtension(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path;
    }
    return path.substr(0, dot);
}

std::string FileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension is whatever WithoutExtension cuts, dot included, and is lowered first, so "Ok.PNG"
// counts as a sprite. A path without one yields an empty string and falls through to Text.
AssetKind KindOf(const std::string& path) {
    std::string ext = ToLowerAscii(path.substr(std::min(path.size(), WithoutExtension(path).size())));
    if (ext == ".prefab")
        return AssetKind::Template;
    if (ext == ".png")
        return AssetKind::Sprite;
    if (ext == ".mat")
        return AssetKind::Material;
    if (ext == ".scene")
        return AssetKind::Scene;
    if (ext == ".mp3" || ext == ".ogg" || ext == ".wav")
        return AssetKind::AudioClip;
    return AssetKind::Text;
}

std::string Trim(std::string path) {
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// One content file placed in a bundle.
struct Placed {
    std::string path;    // relative to the content folder, case kept
    std::string bundle;  // lower case
    std::string name;    // asset name
    AssetKind kind;
};

// Working state of one BuildBundles call. content and result are references, so both must outlive
// it, and Error writes straight into the caller's result. bundles points into byPath's values; a
// std::map never moves its nodes, so those pointers hold as long as no entry is erased.
struct Build {
    const std::string& content;
    BuildResult& result;
    std::map<std::string, Placed> byPath;                       // lower-case content path -> placement
    std::map<std::string, std::vector<const Placed*>> bundles;  // bundle -> its assets
    std::map<std::string, std::set<std::string>> found;         // bundle -> bundles it references

    void Error(std::string text) { result.errors.push_back(std::move(text)); }

    // Expects bundle in lower case already. The first placement of a path wins; a second one, even
    // in other letter case or for another bundle, is only reported.
    void Place(const std::string& path, const std::string& bundle) {
        std::string key = ToLowerAscii(path);
        if (byPath.count(key)) {
            Error(fmt::format("\"{}\" is listed twice (paths ignore case)", path));
            return;
        }
        Placed placed{path, bundle, WithoutExtension(FileName(path)), KindOf(path)};
        byPath.emplace(key, placed);
    }

    // Rewrites {"$asset": "<content path>"} objects in place; records the bundles named.
    void RewriteReferences(json& value, const Placed& owner) {
        if (value.is_object()) {
            auto it = value.find("$asset");
            // Only an object whose sole member is a string "$asset" counts as a reference; with a
            // second member beside it, the object is walked like any other.
            if (it != value.end() && it->is_string() && value.size() == 1) {
                RewriteOne(*it, owner);
                return;
            }
            for (auto& [key, child] : value.items()) {
                RewriteReferences(child, owner);
            }
        } else if (value.is_array()) {
            for (auto& child : value) {
                RewriteReferences(child, owner);
            }
        }
    }

    // Overwrites the path string with an object. In a template of "prefabs/ui/mainui",
    // "Atlas/Common/ok.png" from folder bundle "atlas/common" becomes that bundle, the name "ok"
    // and its kind. An unknown target leaves the string as it was and records an error.
    void RewriteOne(json& reference, const Placed& owner) {
        std::string target = reference.get<std::string>();
        auto it = byPath.find(ToLowerAscii(target));
        if (it == byPath.end()) {
            Error(fmt::format("{}: reference to \"{}\", which is in no bundle", owner.path, target));
            return;
        }
        const Placed& placed = it->second;
        reference = {
            {"bundle", placed.bundle}, {"name", placed.name}, {"kind", engine::AssetKindName(placed.kind)}};
        // A reference within the owner's own bundle is no dependency; if recorded, it would make
        // the bundle depend on itself and be reported as a cycle.
        if (placed.bundle != owner.bundle) {
            found[owner.bundle].insert(placed.bundle);
        }
    }

    // Object references of a template must name objects of the same template.
    void CheckObjectReferences(const json& value, const engine::TemplateNode& root, const Placed& owner) {
        if (value.is_object()) {
            auto it = value.find("$ref");
            if (it != value.end() && value.size() == 1) {
                if (!it->is_string() || !engine::FindTemplateNode(root, it->get<std::string>())) {
                    Error(fmt::format("{}: object reference {} names no object of the template", owner.path,
                                      it->dump()));
                }
                return;
            }
            for (const auto& [key, child] : value.items()) {
                CheckObjectReferences(child, root, owner);
            }
        } else if (value.is_array()) {
            for (const auto& child : value) {
                CheckObjectReferences(child, root, owner);
            }
        }
    }

    // node moves down the tree while root stays the whole template, so a nested object's handler
    // target is looked up from the top, not just below that object.
    void CheckHandlers(const engine::TemplateNode& node, const engine::TemplateNode& root,
                       const Placed& owner) {
        for (const auto& component : node.components) {
            for (const auto& handler : component.handlers) {
                if (!engine::FindTemplateNode(root, handler.target)) {
                    Error(fmt::format("{}: handler {} names no object \"{}\"", owner.path, handler.method,
                                      handler.target));
                }
            }
        }
        for (const auto& child : node.children) {
            CheckHandlers(child, root, owner);
        }
    }

    // Returns the bytes to pack, or nothing after recording an error. Text and audio pass through
    // as read, a sprite is decoded only as a test and keeps its file bytes, and the JSON kinds are
    // serialised again after their references are rewritten.
    std::optional<std::vector<std::uint8_t>> Prepare(const Placed& placed) {
        std::string error;
        auto bytes = engine::ReadWholeFile((fs::path(content) / placed.path).string(),
                                           engine::BundleLimits::kMaxEntryBytes, &error);
        if (!bytes) {
            Error(error);
            return std::nullopt;
        }
        if (placed.kind == AssetKind::Sprite) {
            // The client decodes it the same way when the bundle loads: refuse it here instead.
            if (!engine::DecodePngSprite(placed.name, *bytes, &error)) {
                Error(fmt::format("{}: not a PNG the client can read: {}", placed.path, error));
                return std::nullopt;
            }
            return bytes;
        }
        if (placed.kind != AssetKind::Template && placed.kind != AssetKind::Scene &&
            placed.kind != AssetKind::Material) {
            return bytes;
        }
        // With exceptions turned off, a syntax error yields a discarded value, which is not an
        // object either, so one test covers both bad JSON and a document such as a plain list.
        json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (!doc.is_object()) {
            Error(fmt::format("{}: not a JSON object", placed.path));
            return std::nullopt;
        }
        if (placed.kind == AssetKind::Material) {
            if (auto it = doc.find("texture"); it != doc.end() && it->is_string()) {
                RewriteOne(*it, placed);
            }
        } else {
            // Parsed (and so its depth bounded) before anything walks the document.
            auto root = engine::ParseTemplate(doc, &error);
            if (!root) {
                Error(fmt::format("{}: {}", placed.path, error));
                return std::nullopt;
            }
            // Bad references found by these three calls do not end Prepare: they are recorded, and
            // the error list later keeps the bundles from being written.
            RewriteReferences(doc, placed);
            CheckObjectReferences(doc, *root, placed);
            CheckHandlers(*root, *root, placed);
        }
        std::string text = doc.dump(1);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
};

// Every file below root, relative, '/'-separated, sorted (so builds do not depend on listing order).
std::vector<std::string> ListFiles(const fs::path& root, const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // Not recursive: a file in a subfolder is packed only if that subfolder, or the file itself,
    // is listed too.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.' || name.ends_with(".meta")) {
                continue;
            }
            out.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Depth-first walk that appends a dependency once its own are in out: if a needs b and c, and both
// need d, visiting a yields d, b, c. The caller must seed stack with the start; done holds what is
// already in out, so d is added once.
void Visit(const std::string& node, const std::map<std::string, std::vector<std::string>>& direct,
           std::vector<std::string>& stack, std::set<std::string>& done, std::vector<std::string>& out,
           std::vector<std::string>* errors) {
    auto it = direct.find(node);
    if (it == direct.end()) {
        return;
    }
    for (const auto& dep : it->second) {
        auto onStack = std::find(stack.begin(), stack.end(), dep);
        // A dependency still on the stack closes a cycle: with a and b needing each other, the
        // stack is a, b and the text "a -> b -> a". Skipping it ends the recursion; done cannot,
        // as names enter it only after their visit.
        if (onStack != stack.end()) {
            std::string cycle;
            for (auto p = onStack; p != stack.end(); ++p) {
                cycle += *p + " -> ";
            }
            if (errors) {
                errors->push_back("dependency cycle: " + cycle + dep);
            }
            continue;
        }
        if (done.count(dep)) {
            continue;
        }
        stack.push_back(dep);
        Visit(dep, direct, stack, done, out, errors);
        stack.pop_back();
        done.insert(dep);
        out.push_back(dep);
    }
}

}  // namespace

std::optional<Description> ReadDescription(const std::string& path, std::string* error) {
    std::ifstream in(path);
    json doc = in ? json::parse(in, nullptr, false) : json();
    auto fail = [&](std::string text) -> std::optional<Description> {
        if (error) {
            *error = fmt::format("{}: {}", path, text);
        }
        return std::nullopt;
    };
    if (!in) {
        return fail("cannot read the description");
    }
    if (!doc.is_object()) {
        return fail("the description is not a JSON object");
    }
    Description description;
    for (const char* key : {"folders", "files"}) {
        auto& target = std::string_view(key) == "folders" ? description.folders : description.files;
        if (!doc.contains(key)) {
            continue;
        }
        if (!doc[key].is_array()) {
            return fail(fmt::format("\"{}\" must be a list of paths", key));
        }
        for (const json& item : doc[key]) {
            // The string test comes first because get throws on another type. The path is checked
            // in its trimmed form, the one stored below, so "Json/" is judged as "Json".
            if (!item.is_string() || !engine::IsSafeEntryName(Trim(item.get<std::string>()))) {
                return fail(fmt::format("\"{}\" holds a bad path {}", key, item.dump()));
            }
            target.push_back(Trim(item.get<std::string>()));
        }
    }
    if (doc.contains("dependencies")) {
        if (!doc["dependencies"].is_object()) {
            return fail("\"dependencies\" must map bundle names to lists");
        }
        for (const auto& [name, deps] : doc["dependencies"].items()) {
            if (!deps.is_array()) {
                return fail(fmt::format("dependencies of \"{}\" must be a list", name));
            }
            // Keys that differ only in case share one list: "UI" and "ui" both append to "ui", the
            // form in which bundles are named.
            auto& list = description.dependencies[ToLowerAscii(name)];
            for (const json& dep : deps) {
                if (!dep.is_string()) {
                    return fail(fmt::format("dependencies of \"{}\" must be names", name));
                }
                list.push_back(ToLowerAscii(dep.get<std::string>()));
            }
        }
    }
    return description;
}

std::vector<std::pair<std::string, std::vector<std::string>>> ResolveDependencies(
    const std::map<std::string, std::vector<std::string>>& direct, std::vector<std::string>* errors) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    std::set<std::string> reported;
    for (const auto& [name, deps] : direct) {
        std::vector<std::string> stack{name};
        std::set<std::string> done;
        std::vector<std::string> list;
        std::vector<std::string> cycles;
        Visit(name, direct, stack, done, list, &cycles);
        // One cycle can be met from several starts. If c needs a, and a and b need each other, the
        // walks from a and c both give "a -> b -> a", kept once; the walk from b gives "b -> a ->
        // b", a separate entry.
        for (auto& cycle : cycles) {
            if (errors && reported.insert(cycle).second) {
                errors->push_back(cycle);
            }
        }
        list.erase(std::remove(list.begin(), list.end(), name), list.end());
        out.emplace_back(name, std::move(list));
    }
    return out;
}

BuildResult BuildBundles(const std::string& contentDir, const std::string& outDir,
                         const std::string& descriptionPath) {
    std::string error;
    std::string path =
        descriptionPath.empty() ? (fs::path(contentDir) / "bundles.json").string() : descriptionPath;
    auto description = ReadDescription(path, &error);
    if (!description) {
        BuildResult result;
        result.errors.push_back(error);
        return result;
    }
    return BuildBundles(contentDir, outDir, *description);
}

BuildResult BuildBundles(const std::string& contentDir, const std::string& outDir,
                         const Description& description) {
    BuildResult result;
    Build build{contentDir, result, {}, {}, {}};
    const fs::path root(contentDir);
    std::set<std::string> ownFiles;
    // Single files go first: ownFiles must be full before the folders are listed, so that a file
    // inside a listed folder goes to its own bundle and is not placed twice.
    for (const auto& file : description.files) {
        if (!fs::is_regular_file(root / file)) {
            build.Error(fmt::format("listed file \"{}\" does not exist", file));
            continue;
        }
        ownFiles.insert(ToLowerAscii(file));
        build.Place(file, ToLowerAscii(WithoutExtension(file)));
    }
    for (const auto& folder : description.folders) {
        if (!fs::is_directory(root / folder)) {
            build.Error(fmt::format("listed folder \"{}\" does not exist", folder));
            continue;
        }
        for (const auto& file : ListFiles(root, root / folder)) {
            if (!ownFiles.count(ToLowerAscii(file))) {
                build.Place(file, ToLowerAscii(folder));
            }
        }
    }
    // Runs after the last Place, when byPath is final. Its order by lower-case path gives each
    // bundle's assets a fixed order.
    for (const auto& [key, placed] : build.byPath) {
        build.bundles[placed.bundle].push_back(&placed);
    }
    // A bundle name that is also a folder of another bundle's path cannot be written.
    for (const auto& [name, assets] : build.bundles) {
        auto next = build.bundles.upper_bound(name);
        if (next != build.bundles.end() && next->first.starts_with(name + "/")) {
            build.Error(fmt::format("bundle \"{}\" would be a folder of bundle \"{}\"", name, next->first));
        }
        // Names are in lower case here, while the manifest is written as AssetBundle; on a file
        // system that ignores case the two would be one file.
        if (name == "assetbundle") {
            build.Error("the bundle name \"assetbundle\" is the manifest's");
        }
    }

    std::map<std::string, std::vector<AssetInput>> inputs;
    std::map<std::string, bool> isScene;
    for (const auto& [name, assets] : build.bundles) {
        std::set<std::pair<std::string, AssetKind>> seen;
        std::size_t scenes = 0;
        for (const Placed* placed : assets) {
            // Names clash only within a kind: ok.png and ok.mat may share a bundle, but ok.mp3 and
            // ok.ogg are both audio clips named "ok" and are refused.
            if (!seen.insert({ToLowerAscii(placed->name), placed->kind}).second) {
                build.Error(fmt::format("bundle \"{}\" holds two {} assets named \"{}\"", name,
                                        engine::AssetKindName(placed->kind), placed->name));
            }
            scenes += placed->kind == AssetKind::Scene;
            auto bytes = build.Prepare(*placed);
            if (bytes) {
                inputs[name].push_back(
                    {placed->name, placed->kind, "assets/" + FileName(placed->path), std::move(*bytes)});
            }
        }
        // A bundle is all scenes or has none, so one flag can describe it: 0 or 3 scenes among 3
        // assets pass, 1 does not.
        if (scenes != 0 && scenes != assets.size()) {
            build.Error(fmt::format("bundle \"{}\" mixes scenes with other assets", name));
        }
        isScene[name] = scenes != 0;
    }

    std::map<std::string, std::vector<std::string>> direct;
    for (const auto& [name, assets] : build.bundles) {
        // Creates an entry even for a bundle with no dependencies, so the manifest lists every
        // built bundle. Declared names come first, then found ones not declared already.
        auto& list = direct[name];
        if (auto it = description.dependencies.find(name); it != description.dependencies.end()) {
            list = it->second;
        }
        for (const auto& dep : build.found[name]) {
            if (std::find(list.begin(), list.end(), dep) == list.end()) {
                list.push_back(dep);
            }
        }
        for (const auto& dep : list) {
            if (!build.bundles.count(dep)) {
                build.Error(fmt::format("bundle \"{}\" depends on \"{}\", which is not built", name, dep));
            }
        }
    }
    for (const auto& [name, deps] : description.dependencies) {
        if (!build.bundles.count(name)) {
            build.result.warnings.push_back(
                fmt::format("dependencies given for unknown bundle \"{}\"", name));
        }
    }
    // Must come before the error test, because cycles are added to the same list here.
    result.manifest = ResolveDependencies(direct, &result.errors);
    // The last gate before any file is written. Past it each Prepare has succeeded, so inputs has
    // an entry for every bundle.
    if (!result.errors.empty()) {
        return result;
    }
    std::string error;
    for (auto& [name, assets] : inputs) {
        if (!WriteBundle((fs::path(outDir) / name).string(), name, isScene[name], assets, &error)) {
            build.Error(error);
            return result;
        }
    }
    // The manifest goes last, so it is not written for a set in which a bundle failed to write.
    if (!WriteManifest(outDir, result.manifest, &error)) {
        build.Error(error);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace bundler
