/*
 * Keeps a set of cached settings in step with a key-value store. Construction fills the cache
 * through Init; afterwards each property setter updates its cached field and passes the value to
 * the by-key setter for its type, which writes the store and saves it. The by-key calls work on
 * the store alone.
 */
#include "data/StorageData.h"

#include <utility>

#include "engine/prefs/PlayerPrefs.h"

namespace {

// The stored values are found by these exact strings, so changing one orphans the value saved
// under the old key and the setting reads as its default.
constexpr const char* kPlayMusic = "play_music";
constexpr const char* kPlaySound = "play_sound";
constexpr const char* kLanguage = "language";
constexpr const char* kShowMuFollow = "show_mufollow";
constexpr const char* kIsFirstOpen = "isfirst";
constexpr const char* kPraiseDate = "praise_date";
constexpr const char* kListPraise = "list_praise";
constexpr const char* kVersion = "version";

}  // namespace

StorageData& StorageData::GetInstance() {
    // Built without an argument, so m_Store stays null and each access goes to the process-wide
    // store.
    static StorageData instance;
    return instance;
}

StorageData::StorageData(engine::PrefsStore* store) : m_Store(store) {
    Init();
}

engine::PrefsStore& StorageData::Store() const {
    // The process-wide store is asked for each time: it may have been reopened (PlayerPrefs::Reset).
    return m_Store != nullptr ? *m_Store : engine::PlayerPrefs::Store();
}

// The cache does not follow a reopened store by itself; calling Init again replaces every cached
// field with what that store holds.
void StorageData::Init() {
    engine::PrefsStore& store = Store();
    playmusic = store.GetInt(kPlayMusic, 1);
    playsound = store.GetInt(kPlaySound, 1);
    language = store.GetString(kLanguage, "ch");
    showMuFollow = store.GetInt(kShowMuFollow, 0);
    isFirstOpen = store.GetInt(kIsFirstOpen, 0);
    praiseDate = store.GetString(kPraiseDate, "");
    listPraise = store.GetString(kListPraise, "");
    version = store.GetString(kVersion, "");
}

void StorageData::Save() {
    Store().Save();
}

void StorageData::SetPlayMusic(std::int32_t value) {
    playmusic = value;
    SetIntByKey(kPlayMusic, value);
}

void StorageData::SetPlaySound(std::int32_t value) {
    playsound = value;
    SetIntByKey(kPlaySound, value);
}

void StorageData::SetLanguage(std::string value) {
    language = std::move(value);
    // The member is passed, not the parameter, which has been moved from by now.
    SetStrByKey(kLanguage, language);
}

void StorageData::SetShowMuFollow(std::int32_t value) {
    showMuFollow = value;
    SetIntByKey(kShowMuFollow, value);
}

void StorageData::SetIsFirstOpen(std::int32_t value) {
    isFirstOpen = value;
    SetIntByKey(kIsFirstOpen, value);
}

void StorageData::SetPraiseDate(std::string value) {
    praiseDate = std::move(value);
    SetStrByKey(kPraiseDate, praiseDate);
}

void StorageData::SetListPraise(std::string value) {
    listPraise = std::move(value);
    SetStrByKey(kListPraise, listPraise);
}

void StorageData::SetVersion(std::string value) {
    version = std::move(value);
    SetStrByKey(kVersion, version);
}

std::int32_t StorageData::GetIntByKey(const std::string& strKey, std::int32_t defVal) const {
    return Store().GetInt(strKey, defVal);
}

std::string StorageData::GetStrByKey(const std::string& strKey, const std::string& defVal) const {
    return Store().GetString(strKey, defVal);
}

float StorageData::GetFloatByKey(const std::string& strKey, float defVal) const {
    return Store().GetFloat(strKey, defVal);
}

void StorageData::SetIntByKey(const std::string& strKey, std::int32_t val) {
    Store().SetInt(strKey, val);
    Save();
}

void StorageData::SetStrByKey(const std::string& strKey, const std::string& strVal) {
    Store().SetString(strKey, strVal);
    Save();
}

void StorageData::SetFloatByKey(const std::string& strKey, float val) {
    Store().SetFloat(strKey, val);
    Save();
}

void StorageData::DeleteListPraise() {
    // The removal is written out by whichever Save comes next, such as the one that ends each
    // setter.
    Store().DeleteKey(kListPraise);
}
