/*
 * Connects the foundation layer's service interfaces to the game's stored settings, player data
 * and tables. The two adapter classes keep no state: settings and player reads go to the
 * singletons at the moment of the call, so they follow later changes. InstallDataServices
 * registers one object of each class.
 */
#include "data/DataServices.h"

#include "data/GameConfigManager.h"
#include "data/PayData.h"
#include "data/StorageData.h"
#include "data/UserData.h"
#include "foundation/DataService.h"
#include "foundation/SoundSettings.h"

namespace {

class StoredSoundSettings final : public ISoundSettings {
public:
    // The stored switch is an integer, and only 1 counts as on.
    bool MusicOn() const override { return StorageData::GetInstance().PlayMusic() == 1; }
    bool SoundOn() const override { return StorageData::GetInstance().PlaySound() == 1; }
};

class Data final : public IDataService {
public:
    std::string Version() const override { return StorageData::GetInstance().Version(); }
    void SetVersion(std::string version) override {
        StorageData::GetInstance().SetVersion(std::move(version));
    }
    std::int32_t IsFirstOpen() const override { return StorageData::GetInstance().IsFirstOpen(); }
    void SetIsFirstOpen(std::int32_t value) override { StorageData::GetInstance().SetIsFirstOpen(value); }
    std::function<bool()> DecodeData(std::vector<std::uint8_t> bytes, std::function<void()> done,
                                     std::function<void(float)> progress) override {
        // AsStep gives a plain std::function<bool()>, so callers need not know the type that
        // DecodeData returns.
        return GameConfigManager::DecodeData(std::move(bytes), std::move(done), std::move(progress)).AsStep();
    }
    std::int64_t Uid() const override { return UserData::GetInstance().Uid(); }
    // A missing name becomes an empty string.
    std::string Name() const override { return UserData::GetInstance().Name().value_or(""); }
    bool Sex() const override { return UserData::GetInstance().Sex(); }
    std::int64_t Diamond() const override { return UserData::GetInstance().Diamond(); }
    std::string PlatformUserId() const override { return UserData::GetInstance().PlatformUserId(); }
    PayFields FieldsOf(const PayData& product) const override {
        return PayFields{product.Id(), product.Num(), product.Money(), product.Descript()};
    }
};

}  // namespace

void InstallDataServices() {
    // Statics, because Install receives only their addresses; a second call installs the same
    // objects again.
    static StoredSoundSettings sound;
    static Data data;
    SoundSettings::Install(&sound);
    DataService::Install(&data);
}
