// The sensitive-word filter: the list from the word file, the first-word check, masking in list
// order on the changed text, and the Chinese-character check.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "AssetLoaderFixture.h"
#include "foundation/WordCheck.h"
#include "support/WordsInTurn.h"

namespace {

WordCheck Loaded(const std::string& file) {
    WordCheck check;
    check.SetWordFile(file);
    return check;
}

TEST(WordCheck, FileIsSplitAtCommasAndEmptyItemsDropped) {
    WordCheck check = Loaded("ab,,cd,\n中文 ,ab,");
    ASSERT_TRUE(check.WordList());
    EXPECT_EQ(*check.WordList(), (std::vector<std::string>{"ab", "cd", "\n中文 ", "ab"}));
}

TEST(WordCheck, IsIllegalFindsTheFirstWordInListOrder) {
    struct Case {
        const char* file;
        const char* input;
        bool illegal;
        const char* logged;  // the word the log line names
    };
    const std::vector<Case> cases = {
        {"ab,,cd", "xxcdxx", true, "cd"}, {"ab,,cd", "AB", false, ""},
        {"zz,b,a", "ab", true, "b"},      {"她,坏人", "他是坏人吗", true, "坏人"},
        {"abc,bc,c", "xbcx", true, "bc"}, {"abc", "ab", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.input);
        WordCheck check = Loaded(c.file);
        engine::LogCapture log;
        EXPECT_EQ(check.IsIllegal(c.input), c.illegal);
        if (c.illegal) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].second,
                      std::string("\n IsIllegal 非法字符：") + c.logged + ", 输入字符：" + c.input);
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST(WordCheck, ReplIllegalStrMasksEachWordInTurnOnTheChangedText) {
    struct Case {
        const char* file;
        const char* input;
        const char* output;
    };
    const std::vector<Case> cases = {
        {"ab,,cd", "abab cd", "****** ***"},
        {"abc,b", "abc b", "*** ***"},
        {"b,abc", "abc", "a***c"},  // the longer word no longer occurs
        {"b,a**", "ab", "****"},    // a mask completes a later word
        {"坏人,人", "坏人好人", "***好***"},
        {"ab", "AB", "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.input);
        EXPECT_EQ(Loaded(c.file).ReplIllegalStr(c.input), c.output);
    }
}

TEST(WordCheck, ReplIllegalStrLogsEachWordFoundWithTheTextSoFar) {
    WordCheck check = Loaded("ab,cd");
    engine::LogCapture log;
    EXPECT_EQ(check.ReplIllegalStr("ab cd"), "*** ***");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].second, "\n 非法字符：ab, 输入字符：ab cd");
    EXPECT_EQ(log.Lines()[1].second, "\n 非法字符：cd, 输入字符：*** cd");
}

// Random lists and texts over a small alphabet (so that words overlap, nest and meet masks) give
// what replacing the words one after the other gives.
TEST(WordCheck, MatchesReplacingTheWordsInTurnOnRandomCases) {
    const std::vector<std::string> alphabet = {"a", "b", "*", "中"};
    std::mt19937 random(20240611);
    auto pick = [&](int maxLength) {
        std::string s;
        const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(maxLength));
        for (int i = 0; i < length; ++i) {
            s += alphabet[random() % alphabet.size()];
        }
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> words;
        std::string file;
        for (int w = 0; w < 1 + static_cast<int>(random() % 6); ++w) {
            words.push_back(pick(3));
            file += (file.empty() ? "" : ",") + words.back();
        }
        const std::string text = pick(12);
        SCOPED_TRACE(file + " / " + text);
        WordCheck check = Loaded(file);
        engine::LogCapture quiet;
        EXPECT_EQ(check.ReplIllegalStr(text), ReplaceInTurn(text, words));
        bool any = false;
        for (const std::string& word : words) {
            any = any || text.find(word) != std::string::npos;
        }
        EXPECT_EQ(check.IsIllegal(text), any);
    }
}

TEST(WordCheck, BeforeTheListOrWithoutTheFileNothingIsIllegal) {
    WordCheck check;
    engine::LogCapture log;
    EXPECT_FALSE(check.IsIllegal("anything"));
    EXPECT_EQ(check.ReplIllegalStr("anything"), "anything");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "said once";

    check.SetWordFile(std::nullopt);
    EXPECT_FALSE(check.WordList());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(log.Lines().back().second.find("敏感词库 读取为空!!!"), std::string::npos);
    EXPECT_FALSE(check.IsIllegal("anything"));
}

TEST(IsChineseCheck, CountsU4E00ToU9FA5) {
    const IsChineseCheck& check = IsChineseCheck::GetInstance();
    EXPECT_FALSE(check.checkString("Latin letters only"));
    EXPECT_FALSE(check.checkString(""));
    EXPECT_TRUE(check.checkString("x\u4E2Dy"));
    EXPECT_TRUE(check.checkString("\u4E00"));
    EXPECT_TRUE(check.checkString("\u9FA5"));
    EXPECT_FALSE(check.checkString("\u9FA6"));
    EXPECT_FALSE(check.checkString("\u4DFF\U00020000"));
    EXPECT_TRUE(check.isChinese(u'\u4E2D'));
    EXPECT_FALSE(check.isChinese(u'A'));
}

// The word file the client ships: one line of words (a line break would become part of the last
// word), each of which a chat line gets masked and a name refused for.
TEST(WordCheck, TheShippedWordFileMasksItsWords) {
    std::ifstream file(std::filesystem::path(CLIENT_ASSETS_DIR) / "Text/word.txt", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    WordCheck check = Loaded(text);
    ASSERT_TRUE(check.WordList());
    ASSERT_FALSE(check.WordList()->empty());
    for (const std::string& word : *check.WordList()) {
        EXPECT_EQ(word.find_first_of(" \t\r\n"), std::string::npos) << "[" << word << "]";
        EXPECT_TRUE(check.IsIllegal("name" + word)) << word;
        EXPECT_EQ(check.ReplIllegalStr("你好" + word + "!"), "你好***!") << word;
    }
    EXPECT_FALSE(check.IsIllegal("小明"));
    EXPECT_EQ(check.ReplIllegalStr("一起来玩吧"), "一起来玩吧");
}

// The one instance asks the asset loader for "Text/word.txt" on first use; checks made before the
// bundle has opened pass, later ones see the list.
class WordCheckLoadTest : public AssetLoaderFixture {};

TEST_F(WordCheckLoadTest, TheInstanceLoadsTheWordFileThroughTheLoader) {
    testsupport::WriteFile(m_Content.Path() / "Text/word.txt", "坏人,bad");
    testsupport::Bundle(m_Content.Path(), Res(), R"({"folders": ["Text"]})");
    WordCheck& check = WordCheck::GetInstance();
    EXPECT_FALSE(check.WordList()) << "the bundle opens in a later frame";
    EXPECT_FALSE(check.IsIllegal("a bad name"));
    ASSERT_TRUE(FramesUntil([&] { return check.WordList().has_value(); }));
    EXPECT_TRUE(check.IsIllegal("a bad name"));
    EXPECT_EQ(check.ReplIllegalStr("坏人"), "***");
    EXPECT_EQ(&WordCheck::GetInstance(), &check);
}

}  // namespace
