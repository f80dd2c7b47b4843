// The six completion tables: rows joined with their completion file, strict element types, and the
// handling of missing, unparsable or wrongly shaped completion files.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "data/TableFileBuilder.h"

namespace {

// Completion texts by resource path, answered inside the request (a loaded bundle) or, when
// deferred, only when Flush is called (a bundle opened in a later frame).
class CompletionTexts {
public:
    // A path with no entry is answered with nullopt, which is how a missing file looks to the
    // config.
    std::map<std::string, std::string> texts;
    bool deferred = false;

    // The loader keeps a pointer to this object, so the object has to stay alive as long as the
    // config may ask for texts.
    void Install(GameConfigManager& config) {
        config.SetTextLoader([this](const std::string& path, GameConfigManager::TextAnswer answer) {
            requests.push_back(path);
            // The path is copied because the reference may be gone when Flush runs the reply. The
            // lookup happens inside the reply, so a deferred answer sees the texts as they are at
            // Flush time.
            auto reply = [this, path, answer = std::move(answer)] {
                auto it = texts.find(path);
                answer(it == texts.end() ? std::nullopt : std::optional<std::string>(it->second));
            };
            if (deferred) {
                m_Pending.push_back(std::move(reply));
            } else {
                reply();
            }
        });
    }
    void Flush() {
        // The list is moved out before the loop, so a request made from within an answer lands in
        // the emptied list and waits for the next Flush; it cannot disturb the vector being
        // walked.
        auto pending = std::move(m_Pending);
        for (auto& reply : pending) {
            reply();
        }
    }
    // Paths in the order they were asked for, including those that had no text.
    std::vector<std::string> requests;

private:
    std::vector<std::function<void()>> m_Pending;
};

// Builds a weapon block with only the five int columns that a row needs from the table file; the
// other values come from the JSON. Ids run upwards from 701, so a test can tell which rows have
// survived.
std::vector<std::uint8_t> WeaponFile(std::int32_t rows) {
    TableFileBuilder file;
    std::vector<TableFileBuilder::Cell> cells;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c : {701 + r, 30, 0, 8, 6}) {
            cells.emplace_back(c);
        }
    }
    file.Block("weapon", rows, 5, cells);
    return file.Bytes();
}

// Steps the task to its end without waiting for frames. No completion callback is given, which
// DecodeInto accepts.
void Decode(GameConfigManager& config, std::vector<std::uint8_t> bytes) {
    TableDecodeTask task = config.DecodeInto(std::move(bytes), nullptr, [](float) {});
    while (task.MoveNext()) {
    }
}

TEST(TableCompletion, WeaponRowsJoinTheirCompletionRows) {
    GameConfigManager config;
    CompletionTexts json;
    // Rows are joined by position: the first array belongs to id 701, the second to 702. The first
    // element is not checked, so null and even an object pass there. 1e1 is written as a floating
    // value and reads as 10.
    json.texts["Json/weapon.json"] = R"([
        [null, 1, 2, 0.25, "bomb", "bomb", "boom_1", "普通炸弹", "Bomb"],
        [{"any": "thing"}, 3, 4, 1e1, "ice", "ice_t", "boom_2", "冰冻炸弹", "Ice"],
        ["surplus rows are ignored"]
    ])";
    json.Install(config);
    Decode(config, WeaponFile(2));
    ASSERT_EQ(config.GetWeaponData().size(), 2u);
    const WeaponData& first = *config.GetWeaponData()[0];
    EXPECT_EQ(first.Id(), 701);
    EXPECT_EQ(first.Hurt(), 30);
    EXPECT_EQ(first.Range(), 6);
    EXPECT_EQ(first.Trajectory(), 1);
    EXPECT_EQ(first.Explosiontype(), 2);
    EXPECT_EQ(first.Explosionvalue(), 0.25f);
    EXPECT_EQ(first.Bullet(), "bomb");
    EXPECT_EQ(first.Cn_des(), "普通炸弹");
    EXPECT_EQ(config.GetWeaponDataByType(702)->Explosionvalue(), 10.0f);
    EXPECT_EQ(config.GetWeaponDataByType(702)->En_des(), "Ice");
}

TEST(TableCompletion, BadCompletionRowsAreSkippedAndLoggedOnce) {
    struct Case {
        const char* what;
        const char* secondRow;
    };
    // A number must have the written form that its place asks for: 2 is no floating value and 1.0
    // is no int, and neither is converted. 4294967296 is 2 to the power of 32, which would turn
    // into 0 if it were merely cut to 32 bits.
    const std::vector<Case> cases = {
        {"integer explosion value", R"([0, 1, 2, 2, "b", "t", "e", "c", "e"])"},
        {"int above 32 bits", R"([0, 4294967296, 2, 0.5, "b", "t", "e", "c", "e"])"},
        {"integer beyond 64 bits as the floating value",
         R"([0, 1, 2, 100000000000000000000, "b", "t", "e", "c", "e"])"},
        {"integer beyond 64 bits as an int",
         R"([0, 100000000000000000000, 2, 0.5, "b", "t", "e", "c", "e"])"},
        {"int written as float", R"([0, 1.0, 2, 0.5, "b", "t", "e", "c", "e"])"},
        {"number for a text", R"([0, 1, 2, 0.5, 5, "t", "e", "c", "e"])"},
        {"missing element", R"([0, 1, 2, 0.5, "b", "t", "e", "c"])"},
        {"row not an array", R"({"a": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConfigManager config;
        CompletionTexts json;
        // The bad row stands between two good ones, so the test also shows that skipping it does
        // not shift the join: 702 is lost, and 703 still gets the third array.
        json.texts["Json/weapon.json"] = std::string(R"([[0, 1, 2, 0.5, "b", "t", "e", "c", "e"], )") +
                                         c.secondRow + R"(, [0, 1, 2, 0.5, "b", "t", "e", "c", "e"]])";
        json.Install(config);
        engine::LogCapture log;
        Decode(config, WeaponFile(3));
        ASSERT_EQ(config.GetWeaponData().size(), 2u);
        EXPECT_EQ(config.GetWeaponData()[0]->Id(), 701);
        EXPECT_EQ(config.GetWeaponData()[1]->Id(), 703);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Json/weapon.json: skipped 1 of 3 rows"));
    }
}

TEST(TableCompletion, MissingUnparsableOrShortFilesLeaveTheTableEmptyOrShort) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        std::size_t rows;
        std::size_t errors;
    };
    // A missing file leaves the table empty without an error, while a file that is there but
    // unusable logs one. In the last case the first weapon finds its array and stays, and the
    // second has none and is dropped with one error.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, 0, 0},
        {"not JSON", std::string("[[0, 1,"), 0, 1},
        {"top level not an array", std::string(R"({"rows": []})"), 0, 1},
        {"fewer rows than the table", std::string(R"([[0, 1, 2, 0.5, "b", "t", "e", "c", "e"]])"), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConfigManager config;
        CompletionTexts json;
        if (c.text) {
            json.texts["Json/weapon.json"] = *c.text;
        }
        json.Install(config);
        engine::LogCapture log;
        Decode(config, WeaponFile(2));
        EXPECT_EQ(config.GetWeaponData().size(), c.rows);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.errors);
    }
}

TEST(TableCompletion, EveryCompletionTableTakesItsOwnFile) {
    // Each block carries just the columns read from the table file. A coin row, for example, has
    // six int cells here and takes its texture and description from Json/coin.json.
    TableFileBuilder file;
    file.Block("pay", 1, 7, {11, 1, 60, 0, 600, 1, std::string("com.arena.d60")})
        .Block("coin", 1, 6, {21, 1, 1000, 0, 10, 1})
        .Block("skin", 1, 3, {613, 1, std::string("3,,3,5")})
        .Block("debris", 1, 2, {801, 702})
        .Block("packshop", 1, 3, {9, 2, 30});
    GameConfigManager config;
    CompletionTexts json;
    json.texts = {
        {"Json/pay.json", R"([[11, "d60", "60钻石"]])"},
        {"Json/coin.json", R"([[21, "gold_1", "1000金币"]])"},
        {"Json/skin.json", R"([[613, "小蓝", 3, "death_1", "xiaolan", "默认皮肤"]])"},
        {"Json/debris.json", R"([[801, "lanqiu"]])"},
        {"Json/packshop.json", R"([[9, "超值礼包"]])"},
    };
    json.Install(config);
    Decode(config, file.Bytes());
    // Each block asks for its own file once, in the order in which the blocks stand in the table
    // file.
    EXPECT_EQ(json.requests, (std::vector<std::string>{"Json/pay.json", "Json/coin.json", "Json/skin.json",
                                                       "Json/debris.json", "Json/packshop.json"}));
    ASSERT_NE(config.GetPayDataByStoreID("com.arena.d60"), nullptr);
    EXPECT_EQ(config.GetPayDataByID(11)->Descript(), "60钻石");
    EXPECT_EQ(config.GetCoinDataByID(21)->Texture(), "gold_1");
    const SkinData* skin = config.GetSkinDataByID(613);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Name(), "小蓝");
    EXPECT_EQ(skin->Star(), 3);
    EXPECT_EQ(skin->Skinname(), "xiaolan");
    // The empty part of "3,,3,5" is left out. The list keeps order and repeats, while the
    // dictionary counts them: ability 3 twice and ability 5 once.
    EXPECT_EQ(skin->AbilityList(), (std::vector<std::int32_t>{3, 3, 5}));
    EXPECT_EQ(skin->AbilityDic(), (SkinData::AbilityCounts{{3, 2}, {5, 1}}));
    EXPECT_EQ(config.GetDebrisDataByID(801)->Item_id(), 702);
    EXPECT_EQ(config.GetDebrisDataByID(801)->Texture(), "lanqiu");
    EXPECT_EQ(config.GetPackShopDataByID(9)->Descript(), "超值礼包");
}

TEST(TableCompletion, AnswerInALaterFrameAppendsAfterTheCompletionCallback) {
    GameConfigManager config;
    CompletionTexts json;
    json.deferred = true;
    json.texts["Json/weapon.json"] = R"([[0, 1, 2, 0.5, "b", "t", "e", "c", "e"]])";
    json.Install(config);
    bool done = false;
    TableDecodeTask task = config.DecodeInto(
        WeaponFile(1), [&] { done = true; }, [](float) {});
    while (task.MoveNext()) {
    }
    // Decoding does not wait for a text that arrives later. The completion callback has run while
    // the weapon table is still empty, so it does not promise that joined rows are there.
    EXPECT_TRUE(done);
    EXPECT_TRUE(config.GetWeaponData().empty());
    // The answer brings its rows in by itself; the finished task is not stepped again.
    json.Flush();
    ASSERT_EQ(config.GetWeaponData().size(), 1u);
    EXPECT_EQ(config.GetWeaponData()[0]->Id(), 701);
}

}  // namespace
