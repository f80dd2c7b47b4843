/*
 * Holds typed values in a map that is filled from a JSON file at construction and written back
 * only by Save. In a PrefsStore, m_Mutex guards the map and m_SaveMutex covers a whole save; Save
 * takes m_SaveMutex first and m_Mutex inside it. It turns the map into text under m_Mutex and
 * releases that before any disk work, so getters and setters do not wait for the disk. The
 * PlayerPrefs functions forward to one shared store, which Store opens when needed and Reset
 * drops.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes bytes to path and flushes them to the disk. Returns an error text, empty on success.
std::string WriteDurably(const fs::path& path, const std::string& bytes) {
    // O_TRUNC empties a temporary file left behind by an interrupted save, so no old bytes trail
    // the new ones.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::size_t done = 0;
    // One write may take only part of the data. If the first of 10000 bytes takes 4096, the next
    // starts at offset 4096 with 5904 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            // The text is taken before close, which may change errno.
            const std::string error = std::strerror(errno);
            ::close(fd);
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before Save renames the file; otherwise a crash could leave the
    // final name on incomplete contents.
    if (::fsync(fd) != 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        return error;
    }
    // Some file systems report a delayed write error only at close, so its result counts too.
    if (::close(fd) != 0)
        return std::strerror(errno);
    return {};
}

// Makes the rename itself durable (best effort: some file systems refuse to sync folders).
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : m_File(std::move(file)) {
    // Load takes no lock: no other thread can hold the object while it is being constructed.
    Load();
}

void PrefsStore::Load() {
    std::error_code ec;
    if (!fs::exists(m_File, ec))
        return;
    std::ifstream in(m_File, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, a parse error gives a discarded value. A file that is empty or cannot
    // be opened gives empty text and ends up the same way.
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (in.bad() || root.is_discarded() || !root.is_object()) {
        fs::path aside = m_File;
        aside += ".corrupt";
        fs::rename(m_File, aside, ec);
        Log::Warning(fmt::format("prefs: {} is not a valid settings file; starting empty (kept as {})",
                                 m_File.string(), ec ? "nothing, the move failed" : aside.string()));
        return;
    }
    for (const auto& [key, value] : root.items()) {
        // An integer outside the 32-bit range, such as 3000000000, fails here and is neither float
        // nor string, so it reaches the warning below.
        if (value.is_number_integer() && value >= INT32_MIN && value <= INT32_MAX) {
            m_Values[key] = value.get<std::int32_t>();
        } else if (value.is_number_float()) {
            // Narrowing restores the saved value: 0.1f is widened to a double for the file, and
            // that double converts back to exactly 0.1f.
            m_Values[key] = value.get<float>();
        } else if (value.is_string()) {
            m_Values[key] = value.get<std::string>();
        } else {
            Log::Warning(fmt::format("prefs: {}: key \"{}\" has an unsupported value and is skipped",
                                     m_File.string(), key));
        }
    }
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(m_Mutex);
    // Assigning replaces the whole variant, so the key's earlier type goes with its earlier value.
    m_Values.insert_or_assign(std::string(key), value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(m_Mutex);
    m_Values.insert_or_assign(std::string(key), value);
}

void PrefsStore::SetString(std::string_view key, std::string value) {
    std::lock_guard lock(m_Mutex);
    m_Values.insert_or_assign(std::string(key), std::move(value));
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        return defaultValue;
    // get_if gives null for another type and nothing is converted: after SetInt("volume", 1),
    // GetFloat("volume", 0.5f) returns 0.5.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string defaultValue) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    // The string is copied while the lock is held, so a later SetString cannot alter what the
    // caller received.
    return v ? *v : defaultValue;
}

bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(m_Mutex);
    return m_Values.find(key) != m_Values.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it != m_Values.end())
        m_Values.erase(it);
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(m_Mutex);
    m_Values.clear();
}

bool PrefsStore::Save() {
    // Taken before the values are read, so of two overlapping saves the later one also has the
    // later values, and an older state cannot replace a newer one on disk.
    std::lock_guard saving(m_SaveMutex);
    std::string bytes;
    {
        std::lock_guard lock(m_Mutex);
        // Starting from an object makes an empty store save as {}. A default json value would save
        // as null, which Load rejects as corrupt.
        nlohmann::json root = nlohmann::json::object();
        for (const auto& entry : m_Values) {
            nlohmann::json& slot = root[entry.first];
            // A whole float keeps its fraction in the text, 2.0f becoming 2.0, so Load reads it
            // back as a float and not an int.
            std::visit([&slot](const auto& v) { slot = v; }, entry.second);
        }
        // Invalid UTF-8 in a key or value is written replaced rather than failing the whole save.
        bytes = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        bytes += '\n';
    }
    // A failure to create the folder is not checked here; opening the temporary file then fails
    // and supplies the error text.
    std::error_code ec;
    const fs::path folder = m_File.parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    fs::path temp = m_File;
    temp += ".tmp";
    std::string error = WriteDurably(temp, bytes);
    if (error.empty()) {
        // The temporary file lies in the same folder and so on the same file system, which lets
        // the rename replace the old file in one step.
        fs::rename(temp, m_File, ec);
        if (ec)
            error = ec.message();
    }
    if (!error.empty()) {
        // Reusing ec is fine, as the message to report is already in error.
        fs::remove(temp, ec);
        Log::Error(fmt::format("prefs: saving {} failed: {}", m_File.string(), error));
        return false;
    }
    SyncFolder(folder);
    return true;
}

// ---- the process-wide store ---------------------------------------------------------------------

namespace {
std::mutex g_StoreMutex;
std::unique_ptr<PrefsStore> g_Store;
}  // namespace

PrefsStore& PlayerPrefs::Store() {
    // The lock makes threads that arrive together share one store instead of each opening the
    // file.
    std::lock_guard lock(g_StoreMutex);
    if (!g_Store)
        g_Store = std::make_unique<PrefsStore>(fs::path(Application::PersistentDataPath()) / "prefs.json");
    return *g_Store;
}

// Does not save: values set since the last Save are dropped, and a reference obtained earlier from
// Store() must not be used afterwards.
void PlayerPrefs::Reset() {
    std::lock_guard lock(g_StoreMutex);
    g_Store.reset();
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string value) {
    Store().SetString(key, std::move(value));
}
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string defaultValue) {
    return Store().GetString(key, std::move(defaultValue));
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Store().Save();
}

}  // namespace engine
