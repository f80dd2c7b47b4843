/*
 * Works out the three asset folders on first read and keeps each until Reset(), and derives both
 * list URLs from the one server root.
 */
#include "foundation/AssetsPath.h"

#include "engine/core/Application.h"

#include "settings/BuildSettings.h"

AssetsPath& AssetsPath::Instance() {
    static AssetsPath instance;
    return instance;
}

// The list URLs read m_ResUrl, so it must stay declared before them in the class: members are
// initialised in declaration order.
AssetsPath::AssetsPath()
    : m_ResUrl(settings::kAssetUrl),
      m_VersionUrl(m_ResUrl + "/VersionFile.json"),
      m_Md5Url(m_ResUrl + "/MD5File.json") {}

const std::string& AssetsPath::SaveResPath() {
    if (!m_SaveResPath) {
        m_SaveResPath = engine::Application::PersistentDataPath() + "/Res";
    }
    return *m_SaveResPath;
}

const std::string& AssetsPath::DownLoadResPath() {
    if (!m_DownLoadResPath) {
        m_DownLoadResPath = engine::Application::PersistentDataPath() + "/Download";
    }
    return *m_DownLoadResPath;
}

const std::string& AssetsPath::OrginResPath() {
    if (!m_OrginResPath) {
        m_OrginResPath = engine::Application::StreamingAssetsPath();
    }
    return *m_OrginResPath;
}

std::string AssetsPath::GetPathWithoutExtension(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A '.' before the last '/' belongs to a folder name: "a.b/c" comes back whole, while
    // "a/b.c.d" gives "a/b.c".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot));
}

void AssetsPath::SetResUrl(std::string url) {
    m_ResUrl = std::move(url);
    m_VersionUrl = m_ResUrl + "/VersionFile.json";
    m_Md5Url = m_ResUrl + "/MD5File.json";
}

void AssetsPath::Reset() {
    m_SaveResPath.reset();
    m_DownLoadResPath.reset();
    m_OrginResPath.reset();
}
