/*
 * Checks the saved settings over a real preferences file: defaults, saving by each setter, access
 * by key and recovery from a broken file. The fixture owns both the store and the settings object
 * that points to it. Restart replaces the two over the same file, so what a test reads afterwards
 * has come from disk and not from memory.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include "data/StorageData.h"

namespace {

class StorageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("storage-data-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    // A fresh start of the application: a new store and a new instance over the same file.
    StorageData& Restart() {
        // The settings object points to the store, so it goes before the store is replaced.
        // References returned by an earlier Restart are dead from here on.
        m_Data.reset();
        m_Store = std::make_unique<engine::PrefsStore>(m_Folder / "prefs.json");
        m_Data = std::make_unique<StorageData>(m_Store.get());
        return *m_Data;
    }

    static void ExpectDefaults(const StorageData& data) {
        EXPECT_EQ(data.PlayMusic(), 1);
        EXPECT_EQ(data.PlaySound(), 1);
        EXPECT_EQ(data.Language(), "ch");
        EXPECT_EQ(data.ShowMuFollow(), 0);
        EXPECT_EQ(data.IsFirstOpen(), 0);
        EXPECT_EQ(data.PraiseDate(), "");
        EXPECT_EQ(data.ListPraise(), "");
        EXPECT_EQ(data.Version(), "");
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<engine::PrefsStore> m_Store;
    // Declared after the store, so that it is destroyed before the store it points to.
    std::unique_ptr<StorageData> m_Data;
};

TEST_F(StorageDataTest, FirstStartGivesDefaults) {
    ExpectDefaults(Restart());
}

TEST_F(StorageDataTest, EverySettingSurvivesARestart) {
    StorageData& first = Restart();
    // Each value differs from its default, so a setter that did not save would show up after the
    // restart.
    first.SetPlayMusic(0);
    first.SetPlaySound(0);
    first.SetLanguage("Chinese");
    first.SetShowMuFollow(1);
    first.SetIsFirstOpen(1);
    first.SetPraiseDate("2018-01-15");
    first.SetListPraise("101,202");
    first.SetVersion("1.0.3");
    // Nothing else saves: each setter has saved by itself.
    StorageData& second = Restart();
    EXPECT_EQ(second.PlayMusic(), 0);
    EXPECT_EQ(second.PlaySound(), 0);
    EXPECT_EQ(second.Language(), "Chinese");
    EXPECT_EQ(second.ShowMuFollow(), 1);
    EXPECT_EQ(second.IsFirstOpen(), 1);
    EXPECT_EQ(second.PraiseDate(), "2018-01-15");
    EXPECT_EQ(second.ListPraise(), "101,202");
    EXPECT_EQ(second.Version(), "1.0.3");

    // Going back to the default has to be written as well, otherwise the 1 saved earlier would
    // return.
    second.SetIsFirstOpen(0);
    EXPECT_EQ(Restart().IsFirstOpen(), 0);
}

TEST_F(StorageDataTest, ByKeyOperationsReadTheStore) {
    StorageData& data = Restart();
    data.SetPlayMusic(0);
    // A stored 0 counts as present and wins over the fallback 5, which is used only when the key
    // is absent.
    EXPECT_EQ(data.GetIntByKey("play_music", 5), 0);
    EXPECT_EQ(data.GetIntByKey("absent", 5), 5);
    data.SetStrByKey("k", "v");
    data.SetFloatByKey("f", 0.25f);
    data.SetIntByKey("i", -3);
    StorageData& again = Restart();
    EXPECT_EQ(again.GetStrByKey("k", "d"), "v");
    EXPECT_FLOAT_EQ(again.GetFloatByKey("f", 1.0f), 0.25f);
    EXPECT_EQ(again.GetIntByKey("i", 0), -3);

    // Removing the praise list touches neither the cache nor the file until something saves.
    again.SetListPraise("7");
    again.DeleteListPraise();
    EXPECT_EQ(again.ListPraise(), "7");
    // The store in memory has already dropped the key and gives the fallback, while the file still
    // holds the 7 that SetListPraise saved.
    EXPECT_EQ(again.GetStrByKey("list_praise", "none"), "none");
    EXPECT_EQ(Restart().ListPraise(), "7");
}

TEST_F(StorageDataTest, CorruptFileGivesDefaults) {
    {
        // The enclosing block closes the stream, so the text is on disk before Restart reads it.
        // It breaks off inside the language, and even the complete play_music entry before that is
        // not used.
        std::ofstream out(m_Folder / "prefs.json");
        out << "{\"play_music\": 0, \"language\": \"Chin";
    }
    engine::LogCapture log;
    StorageData& data = Restart();
    ExpectDefaults(data);
    EXPECT_GE(log.Count(engine::LogLevel::Warning), 1u);
    // The store works again from there on.
    data.SetPlaySound(0);
    EXPECT_EQ(Restart().PlaySound(), 0);
}

}  // namespace
