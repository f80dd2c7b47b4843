// The key-value settings store: typed int, float and string values kept in one JSON file.
//
// PrefsStore is one store over one file; PlayerPrefs is the process-wide store over
// Application::PersistentDataPath() + "/prefs.json", opened on first use.
//
// File: a JSON object, key to value; ints are JSON integers, floats JSON numbers with a fraction or
// exponent, strings JSON strings. Save writes a temporary file next to it ("<file>.tmp"), flushes
// it to disk and renames it over the file, so a crash leaves the old or the new file, never a torn
// one. A missing file gives an empty store; an unreadable or corrupt file gives an empty store and
// one warning in the log, and the corrupt file is moved aside to "<file>.corrupt" so nothing is
// lost. Values of other JSON types are skipped with a warning.
//
// Typing: a key holds one type at a time; setting another type replaces it; a getter of the other
// type returns its default. Nothing is written until Save.
//
// Thread: every function is thread-safe (one lock per store).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefsStore {
public:
    // Reads the file (see above); the file need not exist.
    explicit PrefsStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_File; }

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store atomically (creating the folder when missing). Returns false and logs an
    // error when the file cannot be written; the values in memory stay.
    bool Save();

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    void Load();

    std::filesystem::path m_File;
    mutable std::mutex m_Mutex;
    std::mutex m_SaveMutex;  // one save at a time: saves share the temporary file
    std::map<std::string, Value, std::less<>> m_Values;
};

class PlayerPrefs {
public:
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();

    // The store behind the static front (opened on first use from the persistent folder).
    static PrefsStore& Store();
    // Forgets the open store, so the next call reopens it from the current persistent folder
    // (tests, or the launcher after changing the folder).
    static void Reset();
};

}  // namespace engine
