// CheckTipsOfPraise: the players for whom the player switched off the repeat-flower tip of the
// profile screen, for the current day.
//
// The list is kept in memory and in two settings of StorageData: "praise_date" (the day the list
// belongs to, "yyyy-MM-dd", the local calendar day of GlobalData::ServerTime) and "list_praise" (the
// ids in decimal joined by "," in the order they were added). A new day empties the list; the day is
// checked when the record is made and again at every AddList and IsNoTips, so a run that goes on past
// midnight starts the new day with an empty list.
//
// Ids are the low 32 bits of a player's uid, taken as a signed integer. They are not de-duplicated.
// A stored part that is not a decimal 32-bit integer is skipped with a log; the other ids load.
//
// Thread: main thread only. Lifetime: GetInstance() lives for the run over StorageData's instance;
// an instance over a given store (tests) must not outlive that store.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class StorageData;

class CheckTipsOfPraise {
public:
    // The one instance, made on the first call over StorageData::GetInstance().
    static CheckTipsOfPraise& GetInstance();

    // Runs IsSameDate() and LoadPraiseData().
    explicit CheckTipsOfPraise(StorageData& storage);

    // IsSameDate() and LoadPraiseData() again.
    void Init();
    // The day check: when the stored day is empty or not today, stores today and an empty list (and
    // empties the list in memory). Logs both days; true once the stored day is today.
    bool IsSameDate();
    // Reads the stored list into memory (none when the stored list is empty).
    void LoadPraiseData();
    // The local date and time of a time stamp in milliseconds since 1970-01-01 00:00 UTC, given in
    // decimal; a text that is no such number is logged and read as 0.
    static std::tm StampToDateTime(const std::string& timeStamp);
    // The stored form of the local day of a time stamp in ms: "yyyy-MM-dd".
    static std::string DayOf(std::int64_t serverTimeMs);
    // Stores an empty list (the list in memory is kept).
    void ResetList();
    // Appends the id in memory and to the stored list, saved at once. isConfirm is not used.
    void AddList(std::int32_t m_id, bool isConfirm);
    // Whether the tip is switched off for the id today.
    bool IsNoTips(std::int32_t m_id);

    // The ids in memory; none while the stored list was empty at loading.
    const std::optional<std::vector<std::int32_t>>& ListId() const { return m_listId; }

private:
    // Runs the day check when the stored day is no longer today.
    void CheckDay();

    StorageData& m_Storage;
    std::optional<std::vector<std::int32_t>> m_listId;
};
