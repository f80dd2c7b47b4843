// The asset folders and the asset server's addresses.
//
// Folders come from the engine's application folders (engine::Application) and are worked out on
// first read and kept; the asset server root is the build setting CLIENT_ASSET_URL (ends in "/Asset").
//
// Thread: main thread only. Lifetime: one instance for the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class AssetsPath {
public:
    static AssetsPath& Instance();

    // Persistent data folder + "/Res": the bundles, the manifest bundle "AssetBundle" and the live
    // "VersionFile.json" and "MD5File.json".
    const std::string& SaveResPath();
    // Persistent data folder + "/Download": the staging folder of an update.
    const std::string& DownLoadResPath();
    // The packaged read-only folder (the engine's streaming-assets folder) holding "Assetbundle.zip".
    const std::string& OrginResPath();
    // The asset server root and its two lists.
    const std::string& ResUrl() const { return m_ResUrl; }
    const std::string& VersionUrl() const { return m_VersionUrl; }
    const std::string& Md5Url() const { return m_Md5Url; }

    // The path with the extension of its last component (from its last '.') cut off; a path whose
    // last component has no '.' is returned unchanged.
    static std::string GetPathWithoutExtension(std::string_view path);

    // Points the asset server root (and the two list URLs) elsewhere (tests with a loopback server
    // on a free port).
    void SetResUrl(std::string url);

    // Forgets the folders worked out so far, so the next read takes the engine's current folders
    // (tests that change the persistent folder).
    void Reset();

private:
    AssetsPath();
    std::optional<std::string> m_SaveResPath;
    std::optional<std::string> m_DownLoadResPath;
    std::optional<std::string> m_OrginResPath;
    std::string m_ResUrl;
    std::string m_VersionUrl;
    std::string m_Md5Url;
};
