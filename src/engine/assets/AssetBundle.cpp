/*
 * Opens asset bundles, keeps the list of open ones and decodes their assets on demand. The load
 * functions build an archive and pass it to Open, which checks the index completely before the
 * bundle joins the list. LoadAsset then finds an entry, returns the cached object or decodes the
 * bytes, and caches the result under the entry's address. Materials can reach into other bundles
 * through ResolveReference, which only looks at bundles that are already open, so dependencies
 * have to be opened first. AssetBundleManifest supplies the dependency lists needed for that, and
 * AssetBundleCreateRequest splits opening a file into steps.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/assets/SpriteDecoder.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using nlohmann::json;

// The open bundles, in opening order. Main thread only.
std::vector<std::shared_ptr<AssetBundle>>& OpenBundles() {
    static std::vector<std::shared_ptr<AssetBundle>> bundles;
    return bundles;
}

// Callers may pass a null error when they don't want the text.
void SetError(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

// Bundle names must already be lower case. FindLoaded lowers only the name it is asked for and
// compares it directly with the stored one, so a stored capital could not be matched.
bool IsSafeBundleName(std::string_view name) {
    return IsSafeEntryName(name) && name.size() <= 256 && ToLowerAscii(name) == name;
}

// Starts from opaque white and overwrites only what is usable: [0.5, "x", 0, 1] gives 0.5, 1, 0,
// 1. Anything but an array of exactly four leaves plain white.
std::vector<float> ReadColor(const json& value) {
    std::vector<float> color{1, 1, 1, 1};
    if (value.is_array() && value.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (value[i].is_number()) {
                color[i] = value[i].get<float>();
            }
        }
    }
    return color;
}

}  // namespace

// Changes only A to Z, whatever the locale, and leaves the bytes of multi-byte UTF-8 characters
// untouched. Names that differ in the case of a non-ASCII letter therefore stay different.
std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

const char* AssetKindName(AssetKind kind) {
    // These words are part of the bundle format: AssetKindFromName compares against them, so
    // changing one makes existing indexes unreadable.
    switch (kind) {
        case AssetKind::Template:
            return "template";
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Material:
            return "material";
        case AssetKind::Text:
            return "text";
        case AssetKind::AudioClip:
            return "audio";
        case AssetKind::Scene:
            return "scene";
        case AssetKind::Manifest:
            return "manifest";
    }
    return "unknown";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    // A new kind must be added to this list as well as to the switch above, or its word won't be
    // recognized in an index.
    for (AssetKind kind : {AssetKind::Template, AssetKind::Sprite, AssetKind::Material, AssetKind::Text,
                           AssetKind::AudioClip, AssetKind::Scene, AssetKind::Manifest}) {
        if (name == AssetKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::string why;
    auto archive = BundleArchive::OpenFile(path, &why);
    if (!archive) {
        SetError(error, fmt::format("{}: {}", path, why));
        return nullptr;
    }
    // Opening the archive and reading its index fail separately, and both errors get the path in
    // front.
    auto bundle = Open(std::move(archive), &why);
    if (!bundle) {
        SetError(error, fmt::format("{}: {}", path, why));
    }
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                         std::string* error) {
    auto archive = BundleArchive::OpenMemory(std::move(bytes), error);
    return archive ? Open(std::move(archive), error) : nullptr;
}

// Takes over the archive and builds a bundle from its index. A bundle that fails a check is
// dropped before it is registered, so the list of open bundles stays as it was.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<BundleArchive> archive, std::string* error) {
    auto indexBytes = archive->Read(kIndexEntry, error);
    if (!indexBytes) {
        return nullptr;
    }
    // Parsing with exceptions off turns bad JSON into a discarded value, which is_object()
    // rejects. That test has to come first, because value() throws on anything that isn't an
    // object.
    json index = json::parse(indexBytes->begin(), indexBytes->end(), nullptr, false);
    if (!index.is_object() || index.value("format", 0) != kFormat || !index.contains("bundle") ||
        !index["bundle"].is_string() || !index.contains("assets") || !index["assets"].is_array()) {
        SetError(error, "bundle index is malformed");
        return nullptr;
    }
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->m_Name = index["bundle"].get<std::string>();
    if (!IsSafeBundleName(bundle->m_Name)) {
        SetError(error, fmt::format("bundle name refused: \"{}\"", bundle->m_Name));
        return nullptr;
    }
    bundle->m_IsScene = index.value("scene", false);
    for (const json& item : index["assets"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("kind") || !item["kind"].is_string() || !item.contains("entry") ||
            !item["entry"].is_string()) {
            SetError(error, "bundle index lists a malformed asset");
            return nullptr;
        }
        auto kind = AssetKindFromName(item["kind"].get<std::string>());
        std::string entry = item["entry"].get<std::string>();
        // Checking each entry against the archive now means a missing one refuses the whole bundle
        // at opening instead of failing at some later load. The index itself can't be listed as an
        // asset.
        if (!kind || !archive->Has(entry) || entry == kIndexEntry) {
            SetError(error, fmt::format("bundle index lists a bad asset entry \"{}\"", entry));
            return nullptr;
        }
        // Works in both directions: a scene bundle refuses other kinds, and an ordinary bundle
        // refuses scenes. FindScene relies on this when it skips bundles without the scene flag.
        if (bundle->m_IsScene != (*kind == AssetKind::Scene)) {
            SetError(error, "a scene bundle holds scenes only");
            return nullptr;
        }
        bundle->m_Entries.push_back({item["name"].get<std::string>(), *kind, std::move(entry)});
    }
    // Names are unique among open bundles, as FindLoaded returns the first match and a second
    // bundle of the same name could not be reached through it.
    if (FindLoaded(bundle->m_Name)) {
        SetError(error, fmt::format("bundle \"{}\" is already open", bundle->m_Name));
        return nullptr;
    }
    bundle->m_Archive = std::move(archive);
    OpenBundles().push_back(bundle);
    return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    // Returns a copy, so a caller can unload bundles while walking the result.
    return OpenBundles();
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
    std::string key = ToLowerAscii(name);
    for (const auto& bundle : OpenBundles()) {
        if (bundle->m_Name == key) {
            return bundle;
        }
    }
    return nullptr;
}

// Searches scene bundles in opening order. The first one that lists the name decides: if its scene
// fails to load, the result is null and later bundles aren't tried.
std::shared_ptr<SceneAsset> AssetBundle::FindScene(std::string_view name) {
    for (const auto& bundle : OpenBundles()) {
        if (bundle->m_IsScene && bundle->Contains(name)) {
            return bundle->LoadAsset<SceneAsset>(name);
        }
    }
    return nullptr;
}

// Turns {"bundle": ..., "name": ..., "kind": ...} into an asset. Bundle and name are required;
// without a kind the first entry of that name is taken, while an unknown kind gives null rather
// than a guess.
std::shared_ptr<Asset> AssetBundle::ResolveReference(const nlohmann::json& reference) {
    if (!reference.is_object()) {
        return nullptr;
    }
    auto bundle = reference.find("bundle");
    auto name = reference.find("name");
    auto kindName = reference.find("kind");
    if (bundle == reference.end() || !bundle->is_string() || name == reference.end() || !name->is_string()) {
        return nullptr;
    }
    auto open = FindLoaded(bundle->get<std::string>());
    if (!open) {
        return nullptr;
    }
    if (kindName != reference.end() && kindName->is_string()) {
        auto kind = AssetKindFromName(kindName->get<std::string>());
        return kind ? open->LoadAsset(name->get<std::string>(), *kind) : nullptr;
    }
    return open->LoadAsset(name->get<std::string>());
}

// A use count of 1 means that only the cache holds the asset. A loaded material also holds its
// texture, so a sprite visited before its unused material survives this pass and goes in the next
// one.
std::size_t AssetBundle::UnloadUnusedAssets() {
    std::size_t count = 0;
    for (const auto& bundle : OpenBundles()) {
        for (auto it = bundle->m_Loaded.begin(); it != bundle->m_Loaded.end();) {
            if (it->second.use_count() == 1) {
                it = bundle->m_Loaded.erase(it);
                ++count;
            } else {
                ++it;
            }
        }
    }
    return count;
}

// Compares names without regard to ASCII case and returns the first match in index order. Entries
// of different kinds may share a name; passing a kind picks between them.
const BundleEntry* AssetBundle::Find(std::string_view name, std::optional<AssetKind> kind) const {
    std::string key = ToLowerAscii(name);
    for (const auto& entry : m_Entries) {
        if (ToLowerAscii(entry.name) == key && (!kind || entry.kind == *kind)) {
            return &entry;
        }
    }
    return nullptr;
}

bool AssetBundle::Contains(std::string_view name) const {
    return Find(name, std::nullopt) != nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
    const BundleEntry* entry = Find(name, std::nullopt);
    // Passes on the kind of the first match, so both overloads share the same cache entry.
    return entry ? LoadAsset(name, entry->kind) : nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, AssetKind kind) {
    // The archive is gone after Unload. Testing it first means a closed bundle hands out nothing,
    // not even assets still in its cache.
    if (!m_Archive) {
        return nullptr;
    }
    const BundleEntry* entry = Find(name, kind);
    if (!entry) {
        return nullptr;
    }
    // The key is the entry's address, so m_Entries must not grow or be reordered once the bundle
    // is open.
    if (auto it = m_Loaded.find(entry); it != m_Loaded.end()) {
        return it->second;
    }
    auto asset = Decode(*entry);
    // A failure isn't cached: the next request decodes again and logs again.
    if (asset) {
        asset->m_BundleName = m_Name;
        m_Loaded[entry] = asset;
    }
    return asset;
}

// Reads the entry's bytes and builds the object for its kind. The cases leave asset null on
// failure and put the reason in error, which is logged once at the end. Storing the result is left
// to LoadAsset.
std::shared_ptr<Asset> AssetBundle::Decode(const BundleEntry& entry) {
    std::string error;
    auto bytes = m_Archive->Read(entry.entry, &error);
    std::shared_ptr<Asset> asset;
    if (bytes) {
        switch (entry.kind) {
            case AssetKind::Text:
                asset = std::make_shared<TextAsset>(entry.name, std::move(*bytes));
                break;
            case AssetKind::Sprite:
                asset = DecodePngSprite(entry.name, *bytes, &error);
                break;
            case AssetKind::AudioClip: {
                // The format comes from the entry's path in the archive, not from the asset's
                // name: "click.OGG" gives "ogg", and a path without a dot gives an empty format.
                auto dot = entry.entry.rfind('.');
                std::string format =
                    dot == std::string::npos ? "" : ToLowerAscii(entry.entry.substr(dot + 1));
                asset = std::make_shared<AudioClip>(entry.name, std::move(format), std::move(*bytes));
                break;
            }
            case AssetKind::Template:
            case AssetKind::Scene: {
                auto root = ParseTemplateText(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
                if (root) {
                    // Templates and scenes have the same text form and differ only in their
                    // wrapper. The tree is shared as const, so holders of the asset can read it
                    // without copying it.
                    auto shared = std::make_shared<const TemplateNode>(std::move(*root));
                    if (entry.kind == AssetKind::Template) {
                        asset = std::make_shared<Template>(entry.name, std::move(shared));
                    } else {
                        asset = std::make_shared<SceneAsset>(entry.name, std::move(shared));
                    }
                }
                break;
            }
            case AssetKind::Material: {
                json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
                if (!doc.is_object()) {
                    error = "material is not a JSON object";
                    break;
                }
                // A texture that can't be found leaves this null and the material still loads.
                std::shared_ptr<const Sprite> texture;
                if (auto it = doc.find("texture"); it != doc.end()) {
                    json reference = *it;
                    // A reference to this very bundle is loaded directly and asks for a sprite.
                    // Other references go through the open bundles and may name any kind, so the
                    // cast turns everything but a sprite into null.
                    if (reference.is_object() && reference.value("bundle", "") == m_Name) {
                        texture = LoadAsset<Sprite>(reference.value("name", ""));
                    } else {
                        texture = std::dynamic_pointer_cast<const Sprite>(ResolveReference(reference));
                    }
                }
                std::string shader = doc.contains("shader") && doc["shader"].is_string()
                                         ? doc["shader"].get<std::string>()
                                         : std::string();
                json properties = doc.contains("properties") ? doc["properties"] : json::object();
                // A missing color is passed on as JSON null, which ReadColor answers with white.
                asset = std::make_shared<Material>(entry.name, std::move(shader),
                                                   ReadColor(doc.value("color", json())),
                                                   std::move(properties), std::move(texture));
                break;
            }
            case AssetKind::Manifest:
                asset = AssetBundleManifest::Parse(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
                break;
        }
    }
    if (!asset) {
        Log::Error(fmt::format("bundle {}: cannot load {} \"{}\": {}", m_Name, AssetKindName(entry.kind),
                               entry.name, error));
    }
    return asset;
}

// Closes the bundle: it leaves the list, so its name can be opened again, and its archive is
// released. With the flag set, the cache lets go too, but assets held elsewhere live on through
// their own references. Without it, the cache keeps its assets as long as the bundle object
// exists.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    auto& open = OpenBundles();
    std::shared_ptr<AssetBundle> self;  // the list may hold the last reference: keep this alive
    for (const auto& b : open) {
        if (b.get() == this) {
            self = b;
        }
    }
    open.erase(std::remove_if(open.begin(), open.end(), [this](const auto& b) { return b.get() == this; }),
               open.end());
    m_Archive.reset();
    if (unloadAllLoadedObjects) {
        m_Loaded.clear();
    }
}

// Does one step per call: step 0 reads the file, step 1 opens the bundle from the bytes, and 2
// marks the end. The return after a good read puts the two costs in separate calls. A failure in
// either step is logged and also ends at 2, leaving m_Bundle null.
void AssetBundleCreateRequest::Advance() {
    if (IsDone()) {
        return;
    }
    std::string error;
    if (m_Step == 0) {
        auto bytes = ReadWholeFile(m_Path, BundleLimits::kMaxFileBytes, &error);
        if (bytes) {
            m_Bytes = std::move(*bytes);
            m_Step = 1;
            return;
        }
    } else {
        m_Bundle = AssetBundle::LoadFromMemory(std::move(m_Bytes), &error);
        // The moved-from vector is in an unspecified state, so it is cleared explicitly.
        m_Bytes.clear();
    }
    if (!m_Bundle) {
        Log::Error(fmt::format("cannot open bundle {}: {}", m_Path, error));
    }
    m_Step = 2;
}

std::shared_ptr<AssetBundleCreateRequest> LoadAssetBundleFromFileAsync(const std::string& path) {
    return std::make_shared<AssetBundleCreateRequest>(path);
}

// Reads {"bundles": {name: [dependencies]}}. One bad name or dependency refuses the whole
// manifest, so a caller doesn't work with a partial list.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view text, std::string* error) {
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object()) {
        SetError(error, "manifest is malformed");
        return nullptr;
    }
    auto manifest = std::shared_ptr<AssetBundleManifest>(new AssetBundleManifest());
    std::unordered_set<std::string> names;
    for (const auto& [name, deps] : doc["bundles"].items()) {
        std::string key = ToLowerAscii(name);
        // Uniqueness is checked after lowering: "UI/main" and "ui/main" are distinct JSON keys but
        // name the same bundle, so the second one is refused.
        if (!IsSafeBundleName(key) || !deps.is_array() || !names.insert(key).second) {
            SetError(error, fmt::format("manifest entry \"{}\" is malformed", name));
            return nullptr;
        }
        std::vector<std::string> list;
        for (const json& dep : deps) {
            if (!dep.is_string() || !IsSafeBundleName(ToLowerAscii(dep.get<std::string>()))) {
                SetError(error, fmt::format("manifest entry \"{}\" lists a malformed dependency", name));
                return nullptr;
            }
            list.push_back(ToLowerAscii(dep.get<std::string>()));
        }
        manifest->m_Bundles.emplace_back(std::move(key), std::move(list));
    }
    return manifest;
}

// Returns the list as the manifest gives it, without following the dependencies of dependencies. A
// bundle that isn't listed gives an empty list, just like one that has no dependencies.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::string key = ToLowerAscii(bundle);
    for (const auto& [name, deps] : m_Bundles) {
        if (name == key) {
            return deps;
        }
    }
    return {};
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& [name, deps] : m_Bundles) {
        out.push_back(name);
    }
    return out;
}

}  // namespace engine
