/*
 * Checks a list of ids, valid for one day, for which IsNoTips answers true; it is kept as a date
 * and a comma-separated text in a settings file. Each test puts a CheckTipsOfPraise over a
 * StorageData, which itself sits on a PrefsStore in the test's own folder. GlobalData::ServerTime
 * is the clock, so assigning it is enough to make a new day. Restart() rebuilds both storage
 * objects over the same file and shows what survives; whatever refers to the old storage must not
 * be used after it.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include "data/StorageData.h"
#include "foundation/GlobalData.h"
#include "social/CheckTipsOfPraise.h"

namespace {

// ms of the given UTC day at 10:00.
std::int64_t DayMs(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: 2026-12-17 goes in as 126, 11, 17.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 10;
    // timegm reads the fields as UTC whatever TZ says, so the result stays the same when a test
    // changes the zone. The widening to 64 bits comes before the multiplication.
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

class CheckTipsOfPraiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record works with local days, so the zone is fixed; tzset makes the C library take
        // over the new value.
        setenv("TZ", "UTC0", 1);
        tzset();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("like-record-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_SavedTime = GlobalData::ServerTime;
    }
    void TearDown() override {
        GlobalData::ServerTime = m_SavedTime;
        // StorageData was given a raw pointer to the store, so it goes first, and both go before
        // their folder is deleted.
        m_Storage.reset();
        m_Store.reset();
        std::filesystem::remove_all(m_Folder);
    }

    // A fresh start of the application over the same settings file.
    StorageData& Restart() {
        m_Storage.reset();
        m_Store = std::make_unique<engine::PrefsStore>(m_Folder / "prefs.json");
        m_Storage = std::make_unique<StorageData>(m_Store.get());
        return *m_Storage;
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<engine::PrefsStore> m_Store;
    std::unique_ptr<StorageData> m_Storage;
    std::int64_t m_SavedTime = 0;
    engine::LogCapture m_Log;
};

struct DayCase {
    const char* name;
    std::string storedDate;
    std::string storedList;
    std::int64_t serverTime;
    std::string wantDate;
    std::string wantList;
    // Ids for which IsNoTips must be true; tipsOn holds those for which it must be false.
    std::vector<std::int32_t> tipsOff;
    std::vector<std::int32_t> tipsOn;
};

TEST_F(CheckTipsOfPraiseTest, DayCheckAndLoadingTable) {
    const std::int64_t day = DayMs(2026, 12, 17);
    // The stored text is kept as it is on the same day, even when parts of it cannot be read. In
    // the corrupt list "abc", the empty part, "7x" and 2147483648, one more than an int32 holds,
    // are skipped, which leaves 11 and 22. Blanks after a number do no harm: "77 \n" still gives
    // 77. On a later day the list is emptied and the date moves on.
    const std::vector<DayCase> cases = {
        {"first use", "", "", day, "2026-12-17", "", {}, {11, 22, 0}},
        {"same day", "2026-12-17", "11,22", day, "2026-12-17", "11,22", {11, 22}, {33, 0}},
        {"later day", "2026-12-16", "11,22", day, "2026-12-17", "", {}, {11, 22}},
        {"time 0", "", "", 0, "1970-01-01", "", {}, {11}},
        {"negative id and trailing blanks",
         "2026-12-17",
         "-5,1024,77 \n",
         day,
         "2026-12-17",
         "-5,1024,77 \n",
         {-5, 1024, 77},
         {5}},
        {"corrupt list",
         "2026-12-17",
         "11,abc,,2147483648,7x,22",
         day,
         "2026-12-17",
         "11,abc,,2147483648,7x,22",
         {11, 22},
         {7, 0}},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        StorageData& storage = Restart();
        storage.SetPraiseDate(c.storedDate);
        storage.SetListPraise(c.storedList);
        GlobalData::ServerTime = c.serverTime;

        // The second restart makes the record read its input from the file, not from the object
        // that wrote it.
        CheckTipsOfPraise record(Restart());
        EXPECT_EQ(m_Storage->PraiseDate(), c.wantDate);
        EXPECT_EQ(m_Storage->ListPraise(), c.wantList);
        for (std::int32_t id : c.tipsOff) {
            EXPECT_TRUE(record.IsNoTips(id)) << id;
        }
        for (std::int32_t id : c.tipsOn) {
            EXPECT_FALSE(record.IsNoTips(id)) << id;
        }
    }
}

TEST_F(CheckTipsOfPraiseTest, CorruptPartsAreSkippedWithALog) {
    StorageData& storage = Restart();
    storage.SetPraiseDate("2026-12-17");
    storage.SetListPraise("11,abc,22");
    GlobalData::ServerTime = DayMs(2026, 12, 17);

    CheckTipsOfPraise record(storage);
    ASSERT_TRUE(record.ListId().has_value());
    EXPECT_EQ(*record.ListId(), (std::vector<std::int32_t>{11, 22}));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Warning, "\"abc\""));

    // Adding keeps the stored text as it was and appends.
    record.AddList(33, true);
    EXPECT_EQ(storage.ListPraise(), "11,abc,22,33");
    EXPECT_TRUE(record.IsNoTips(33));
}

TEST_F(CheckTipsOfPraiseTest, AddedIdsAreStoredInOrderAndSurviveARestart) {
    GlobalData::ServerTime = DayMs(2026, 12, 17);
    {
        CheckTipsOfPraise record(Restart());
        // With nothing stored the list has no value at all, which is not the same as an empty
        // vector.
        EXPECT_FALSE(record.ListId().has_value());
        record.AddList(1024, false);
        record.AddList(77, true);
        // An id added twice is stored twice, and the flag makes no difference to the stored text.
        record.AddList(1024, true);
        EXPECT_EQ(m_Storage->ListPraise(), "1024,77,1024");
        EXPECT_TRUE(m_Log.Contains("\n 当前点赞列表 为：1024,77,1024"));
    }
    // The first record ended with its block, because Restart destroys the storage it was built on.
    CheckTipsOfPraise record(Restart());
    EXPECT_EQ(m_Storage->PraiseDate(), "2026-12-17");
    EXPECT_TRUE(record.IsNoTips(1024));
    EXPECT_TRUE(record.IsNoTips(77));
    EXPECT_FALSE(record.IsNoTips(78));
}

TEST_F(CheckTipsOfPraiseTest, ANewDayDuringTheRunEmptiesTheList) {
    GlobalData::ServerTime = DayMs(2026, 12, 17);
    CheckTipsOfPraise record(Restart());
    record.AddList(11, false);
    record.AddList(22, false);
    ASSERT_TRUE(record.IsNoTips(11));

    GlobalData::ServerTime = DayMs(2026, 12, 18);
    // The query itself notices the new day: no record is built anew, yet the date and the list in
    // the storage change.
    EXPECT_FALSE(record.IsNoTips(11));
    EXPECT_EQ(m_Storage->PraiseDate(), "2026-12-18");
    EXPECT_EQ(m_Storage->ListPraise(), "");

    record.AddList(33, false);
    EXPECT_EQ(m_Storage->ListPraise(), "33");
    EXPECT_FALSE(record.IsNoTips(22));
    EXPECT_TRUE(record.IsNoTips(33));
}

TEST_F(CheckTipsOfPraiseTest, TheDayIsTheLocalDayOfTheServerTime) {
    // 2026-12-17 23:30 UTC is already the 18th eight hours east.
    const std::int64_t lateEvening = DayMs(2026, 12, 17) + (13 * 60 + 30) * 60 * 1000;
    EXPECT_EQ(CheckTipsOfPraise::DayOf(lateEvening), "2026-12-17");
    // POSIX zones count the other way round: "CST-8" lies eight hours east of UTC, so 23:30
    // becomes 07:30 on the 18th.
    setenv("TZ", "CST-8", 1);
    tzset();
    EXPECT_EQ(CheckTipsOfPraise::DayOf(lateEvening), "2026-12-18");
    EXPECT_EQ(CheckTipsOfPraise::DayOf(0), "1970-01-01");
    setenv("TZ", "UTC0", 1);
    tzset();

    const std::tm bad = CheckTipsOfPraise::StampToDateTime("12ab");
    // A stamp that is no number gives 1970 (70 years after 1900) along with the error in the log.
    EXPECT_EQ(bad.tm_year, 70);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Error, "12ab"));
}

}  // namespace
