// What the foundation uses of the game data: the start-up markers of the stored settings, the table
// decoding at start-up (Drive), the player's ids and balance and a real-money product's fields for
// the channel pay orders (PlatformUtils).
//
// The game data installs its implementation at start-up (data/DataServices.h,
// InstallDataServices()). While nothing is installed the fallback answers with the defaults (an
// empty version, not first opened, no player, an empty product), decodes nothing (its task ends at
// once and calls `done`), and logs its first call of each operation once.
//
// Thread: main thread only. Lifetime: see ServiceSlot.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ServiceSlot.h"

class PayData;

class IDataService {
public:
    virtual ~IDataService() = default;

    // StorageData's "version" and "isfirst" settings (every write is saved at once).
    virtual std::string Version() const = 0;
    virtual void SetVersion(std::string version) = 0;
    virtual std::int32_t IsFirstOpen() const = 0;
    virtual void SetIsFirstOpen(std::int32_t value) = 0;

    // GameConfigManager.DecodeData: the step that decodes the table file into the tables, one table
    // per call (run it once per frame until it returns false); `done` runs when decoding ends,
    // `progress` gets the fraction of bytes consumed after every table.
    virtual std::function<bool()> DecodeData(std::vector<std::uint8_t> bytes, std::function<void()> done,
                                             std::function<void(float)> progress) = 0;

    // UserData: the player's uid, name ("" when none), sex (true is male), diamonds and channel user
    // id.
    virtual std::int64_t Uid() const = 0;
    virtual std::string Name() const = 0;
    virtual bool Sex() const = 0;
    virtual std::int64_t Diamond() const = 0;
    virtual std::string PlatformUserId() const = 0;

    // A real-money product's fields (PayData).
    struct PayFields {
        std::int32_t Id = 0;
        std::int32_t Num = 0;
        std::int32_t Money = 0;
        std::string Descript;
    };
    virtual PayFields FieldsOf(const PayData& product) const = 0;

    // The answer while nothing is installed (see above).
    static IDataService& Fallback();
};

using DataService = ServiceSlot<IDataService>;
