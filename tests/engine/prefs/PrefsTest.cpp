/*
 * Exercises a preference store that holds typed values in memory and keeps them in a JSON file.
 * Building a store loads the file, setters change memory alone, and Save writes to disk, so
 * persistence is checked by opening a second store on the same path. Loading tests put raw text in
 * the file before they build the store. The last test goes through the static PlayerPrefs calls,
 * whose shared state has to be reset around it.
 */
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefsStore;

namespace {

// A fresh folder per test under the system's temporary folder.
class PrefsTest : public ::testing::Test {
protected:
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    fs::path m_Dir =
        fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Has to stay below m_Dir: members are initialised in declaration order and this one reads it.
    fs::path m_File = m_Dir / "prefs.json";

    PrefsTest() {
        // Clears what a run that died before its destructor may have left under the same name.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    ~PrefsTest() override { fs::remove_all(m_Dir); }

    void Write(const fs::path& path, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // a store opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const fs::path& path) {
        std::stringstream s;
        // An empty file inserts no characters and sets the fail bit of s, but str() still returns
        // the empty string.
        s << std::ifstream(path, std::ios::binary).rdbuf();
        return s.str();
    }
};

TEST_F(PrefsTest, ValuesSurviveASaveAndReload) {
    {
        // The block ends this store, so the values checked below can only come from the file.
        PrefsStore store(m_File);
        store.SetInt("IsFirstOpen", 1);
        store.SetInt("min", INT32_MIN);
        store.SetFloat("volume", 0.1f);
        store.SetFloat("whole", 2.0f);
        store.SetString("Version", "1.0.3");
        store.SetString("name", "玩家\"one\"");
        EXPECT_TRUE(store.Save());
    }
    PrefsStore store(m_File);
    EXPECT_EQ(store.GetInt("IsFirstOpen"), 1);
    EXPECT_EQ(store.GetInt("min"), INT32_MIN);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetFloat("whole"), 2.0f) << "a whole float stays a float";
    EXPECT_EQ(store.GetInt("whole", -1), -1);
    EXPECT_EQ(store.GetString("Version"), "1.0.3");
    EXPECT_EQ(store.GetString("name"), "玩家\"one\"");
}

TEST_F(PrefsTest, TypesHasAndDelete) {
    PrefsStore store(m_File);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k", 5), 5);
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetString("k", "dflt"), "dflt") << "a getter of another type gives its default";
    EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
    // Setting a key with another type replaces the entry: the integer 3 is gone and GetInt falls
    // back to 9.
    store.SetString("k", "now text");
    EXPECT_EQ(store.GetInt("k", 9), 9);
    EXPECT_EQ(store.GetString("k"), "now text");
    store.DeleteKey("k");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("k"));
    store.SetInt("a", 1);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(fs::exists(m_File)) << "nothing is written before Save";
}

TEST_F(PrefsTest, SaveReplacesTheFileAtomically) {
    Write(m_File, R"({"old": 1})");
    // += appends to the text of a copy, giving prefs.json.tmp and leaving m_File unchanged.
    Write(fs::path(m_File) += ".tmp", "half-written garbage from a crash");
    PrefsStore store(m_File);
    EXPECT_EQ(store.GetInt("old"), 1) << "a stale temporary file is ignored";
    store.SetInt("new", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(fs::path(m_File) += ".tmp"));
    // Parsed values are compared, not text, so key order and spacing do not matter.
    const auto saved = nlohmann::json::parse(Read(m_File));
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"old": 1, "new": 2})"));

    // a temporary file that cannot be written leaves the last saved file whole
    fs::create_directories(fs::path(m_File) += ".tmp");
    // A folder now stands at the temporary name, so it cannot be opened for writing.
    store.SetInt("lost", 3);
    {
        engine::LogCapture log;
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "saving"));
    }
    EXPECT_EQ(nlohmann::json::parse(Read(m_File)), saved);
    fs::remove_all(fs::path(m_File) += ".tmp");

    // a save that cannot happen reports it and leaves the store usable
    PrefsStore blocked(m_Dir / "prefs.json" / "inside-a-file.json");
    // The parent of this store's path is a regular file, so nothing can be created below it.
    blocked.SetInt("x", 1);
    engine::LogCapture log;
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "saving"));
    EXPECT_EQ(blocked.GetInt("x"), 1);
    EXPECT_EQ(nlohmann::json::parse(Read(m_File)), saved) << "the real file is untouched";
}

TEST_F(PrefsTest, ACorruptFileGivesAnEmptyStoreAndIsKept) {
    // Covers input that does not parse as well as valid JSON whose top level is an array, a string
    // or null instead of an object.
    const std::string cases[] = {"{\"a\": 1", "[1, 2]", "", "\x89PNG\r\n\x1a\n\x00\x01", "\"text\"", "null"};
    for (const std::string& text : cases) {
        // Removes the copy kept by the previous case, which could otherwise stand in for this
        // one's.
        fs::remove(fs::path(m_File) += ".corrupt");
        Write(m_File, text);
        engine::LogCapture log;
        PrefsStore store(m_File);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(Read(fs::path(m_File) += ".corrupt"), text) << "the bad file is moved aside, not lost";
        store.SetInt("a", 4);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(PrefsStore(m_File).GetInt("a"), 4);
    }
}

TEST_F(PrefsTest, UnsupportedValuesAreSkippedOneByOne) {
    Write(m_File, R"({"ok": 3, "list": [1], "flag": true, "big": 9999999999, "nothing": null, "f": 1.25})");
    engine::LogCapture log;
    PrefsStore store(m_File);
    EXPECT_EQ(store.GetInt("ok"), 3);
    EXPECT_EQ(store.GetFloat("f"), 1.25f);
    EXPECT_FALSE(store.HasKey("list"));
    EXPECT_FALSE(store.HasKey("big")) << "beyond 32 bits";
    // One warning for each skipped entry: list, flag, big and nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}

TEST_F(PrefsTest, SavesFromSeveralThreadsNeverTearTheFile) {
    PrefsStore store(m_File);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own key, so its last value is 24 however the 100 saves
            // interleave.
            for (int i = 0; i < 25; ++i) {
                store.SetInt("t" + std::to_string(t), i);
                if (!store.Save())
                    ++failed;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    PrefsStore reloaded(m_File);
    // If a save put an older snapshot over a newer one, a key could come back below 24.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reloaded.GetInt("t" + std::to_string(t)), 24);
}

TEST_F(PrefsTest, PlayerPrefsUsesThePersistentFolder) {
    engine::Application::SetPersistentDataPath(m_Dir.string());
    // Comes after the path is set, so that the next store is opened in the new folder.
    engine::PlayerPrefs::Reset();
    engine::PlayerPrefs::SetString("Version", "2.0");
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_EQ(engine::PlayerPrefs::Store().File(), m_File);
    // Without this the value could be answered from memory and would not prove that the file was
    // read.
    engine::PlayerPrefs::Reset();
    EXPECT_EQ(engine::PlayerPrefs::GetString("Version"), "2.0");
    // Leaves no shared state pointing at a folder that the fixture is about to delete.
    engine::PlayerPrefs::Reset();
    engine::Application::ResetForTests();
}

}  // namespace
