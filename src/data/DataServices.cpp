#include "data/DataServices.h"

#include "data/StorageData.h"
#include "foundation/SoundSettings.h"

namespace {

class StoredSoundSettings final : public ISoundSettings {
public:
    bool MusicOn() const override { return StorageData::GetInstance().PlayMusic() == 1; }
    bool SoundOn() const override { return StorageData::GetInstance().PlaySound() == 1; }
};

}  // namespace

void InstallDataServices() {
    static StoredSoundSettings sound;
    SoundSettings::Install(&sound);
}
