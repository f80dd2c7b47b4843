// StorageData: the player's local settings and start-up markers, kept in the engine's key-value
// settings store so they survive restarts.
//
// Every setting is read once into a cache when the instance is made (Init); a getter reads the
// cache, a setter writes the cache and the store and saves the store at once, so a setting is never
// lost when the application is killed afterwards. A missing key reads as its default:
//
//   PlayMusic     "play_music"     int     1      music on (1) / off (0)
//   PlaySound     "play_sound"     int     1      sound effects on (1) / off (0)
//   Language      "language"       text    "ch"   interface language
//   ShowMuFollow  "show_mufollow"  int     0      follow list limited to mutual follows (1)
//   IsFirstOpen   "isfirst"        int     0      1 once the packaged assets are unpacked
//   PraiseDate    "praise_date"    text    ""     the day ListPraise belongs to, "yyyy-MM-dd"
//   ListPraise    "list_praise"    text    ""     uids liked on that day, joined by ","
//   Version       "version"        text    ""     the application version that last ran
//
// A corrupt settings file reads as empty (the store moves it aside and logs it), so every setting
// then has its default. Save failures are logged by the store and not reported further.
//
// Thread: main thread only. Lifetime: GetInstance() lives for the run, over the process-wide store
// (engine::PlayerPrefs); an instance made over a given store (tests) must not outlive it.
#pragma once

#include <cstdint>
#include <string>

namespace engine {
class PrefsStore;
}

class StorageData {
public:
    // The one instance, made (and Init run) on the first call.
    static StorageData& GetInstance();

    // Over the process-wide store (nullptr) or over the given one.
    explicit StorageData(engine::PrefsStore* store = nullptr);

    // Reads all eight keys into the cache, each with its default.
    void Init();
    // Saves the store to persistent storage.
    void Save();

    std::int32_t PlayMusic() const { return playmusic; }
    void SetPlayMusic(std::int32_t value);
    std::int32_t PlaySound() const { return playsound; }
    void SetPlaySound(std::int32_t value);
    const std::string& Language() const { return language; }
    void SetLanguage(std::string value);
    std::int32_t ShowMuFollow() const { return showMuFollow; }
    void SetShowMuFollow(std::int32_t value);
    std::int32_t IsFirstOpen() const { return isFirstOpen; }
    void SetIsFirstOpen(std::int32_t value);
    const std::string& PraiseDate() const { return praiseDate; }
    void SetPraiseDate(std::string value);
    const std::string& ListPraise() const { return listPraise; }
    void SetListPraise(std::string value);
    const std::string& Version() const { return version; }
    void SetVersion(std::string value);

    // Any key, read straight from the store (not the cache); defVal when absent.
    std::int32_t GetIntByKey(const std::string& strKey, std::int32_t defVal) const;
    std::string GetStrByKey(const std::string& strKey, const std::string& defVal) const;
    float GetFloatByKey(const std::string& strKey, float defVal) const;
    // Any key, written and saved at once. (The cache is not touched: use the properties for the
    // eight settings.)
    void SetIntByKey(const std::string& strKey, std::int32_t val);
    void SetStrByKey(const std::string& strKey, const std::string& strVal);
    void SetFloatByKey(const std::string& strKey, float val);

    // Removes "list_praise" from the store without saving and without touching the cache.
    void DeleteListPraise();

private:
    engine::PrefsStore& Store() const;

    engine::PrefsStore* m_Store;
    std::int32_t playmusic = 1;
    std::int32_t playsound = 1;
    std::string language = "ch";
    std::int32_t showMuFollow = 0;
    std::int32_t isFirstOpen = 0;
    std::string praiseDate;
    std::string listPraise;
    std::string version;
};
