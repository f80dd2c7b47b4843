/*
 * Feeds hand-built reply records to RankManager::ParseData and reads back the rows it stored for
 * the tier, fan and score lists. The builders make single records, Records wraps them in the
 * shared vector that ParseData takes, and GetRankDataByType returns the list to check. RankManager
 * is reached through static functions and keeps its lists between tests, so the fixture clears
 * them. The last test needs no lists and covers how ClampDanTier turns a tier into a table index.
 */
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "foundation/GlobalData.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "social/DanTier.h"
#include "social/RankManager.h"

namespace {

// T has to be spelled out when the argument is a braced list, because it cannot be deduced from
// one; a named vector, as in Records(first), needs no explicit type.
template <class T>
RankManager::Records<T> Records(std::vector<std::shared_ptr<T>> items) {
    return std::make_shared<std::vector<std::shared_ptr<T>>>(std::move(items));
}

// Sex and icon are fixed at true and 5, which the mapping test expects back. With withRole false
// the uid and name are dropped and the record has no role, which is one of the cases where a tier
// row is skipped.
std::shared_ptr<SprotoType::RankRanking> Dan(std::int64_t uid, std::string name, std::int64_t rank,
                                             std::int64_t star, bool withRole = true) {
    auto record = std::make_shared<SprotoType::RankRanking>();
    if (withRole) {
        auto role = std::make_shared<SprotoType::Role>();
        role->SetUid(uid);
        role->SetSex(true);
        role->SetName(std::move(name));
        role->SetIcon(5);
        record->SetRole(role);
    }
    record->SetRank(rank);
    record->SetStar(star);
    return record;
}

std::shared_ptr<SprotoType::FollowerRank> Fan(std::int64_t uid, std::int64_t addnum, std::int64_t total) {
    auto record = std::make_shared<SprotoType::FollowerRank>();
    record->SetId(uid);
    record->SetIcon(2);
    record->SetSex(false);
    record->SetName("fan" + std::to_string(uid));
    record->SetAddnum(addnum);
    record->SetTotal(total);
    return record;
}

std::shared_ptr<SprotoType::ScoreRank> Score(std::int64_t uid, std::int64_t score) {
    auto record = std::make_shared<SprotoType::ScoreRank>();
    record->SetId(uid);
    record->SetIcon(7);
    record->SetSex(true);
    record->SetName("s");
    record->SetScore(score);
    return record;
}

// SetUp guards against rows left by code that ran earlier in the process, and TearDown keeps this
// test's rows from reaching the next. m_Log is a member, so it exists before SetUp runs and starts
// anew for each test.
class RankManagerTest : public ::testing::Test {
protected:
    void SetUp() override { RankManager::ClearAll(); }
    void TearDown() override { RankManager::ClearAll(); }
    engine::LogCapture m_Log;
};

TEST_F(RankManagerTest, EachListMapsItsRecordsAndNumbersThePlaces) {
    // The uid 5'000'000'000 and the score 3'000'000'000 are beyond a signed 32-bit integer, so a
    // narrowing step in the mapping would change them and fail the comparison.
    RankManager::ParseData(RankType::Dans, 1,
                           Records<SprotoType::RankRanking>({Dan(5'000'000'000, "a", 11, 3)}));
    RankManager::ParseData(RankType::Fans, 1, Records<SprotoType::FollowerRank>({Fan(8, -4, 120)}));
    RankManager::ParseData(RankType::Scores, 1, Records<SprotoType::ScoreRank>({Score(9, 3'000'000'000)}));

    const auto dans = RankManager::GetRankDataByType(RankType::Dans);
    ASSERT_EQ(dans->size(), 1u);
    const RankData& dan = (*dans)[0];
    EXPECT_EQ(dan.id(), 5'000'000'000);
    EXPECT_EQ(dan.ranking(), 1);
    EXPECT_EQ(dan.icon(), 5);
    EXPECT_TRUE(dan.sex());
    EXPECT_EQ(dan.name(), "a");
    EXPECT_EQ(dan.rank(), 11);
    EXPECT_EQ(dan.starnum(), 3);
    EXPECT_EQ(dan.score(), 0);
    EXPECT_EQ(dan.total(), 0);

    const auto fans = RankManager::GetRankDataByType(RankType::Fans);
    ASSERT_EQ(fans->size(), 1u);
    EXPECT_EQ((*fans)[0].id(), 8);
    EXPECT_EQ((*fans)[0].icon(), 2);
    EXPECT_EQ((*fans)[0].name(), "fan8");
    EXPECT_EQ((*fans)[0].addnum(), -4);
    EXPECT_EQ((*fans)[0].total(), 120);
    EXPECT_EQ((*fans)[0].rank(), 0);

    const auto scores = RankManager::GetRankDataByType(RankType::Scores);
    ASSERT_EQ(scores->size(), 1u);
    EXPECT_EQ((*scores)[0].score(), 3'000'000'000);
    EXPECT_EQ((*scores)[0].icon(), 7);
    EXPECT_EQ((*scores)[0].starnum(), 0);
}

TEST_F(RankManagerTest, PagesAppendAfterTheRowsThereAre) {
    // Taken while the list is empty and read after four parses, so the size check below holds only
    // if ParseData appends to this same object.
    const auto fans = RankManager::GetRankDataByType(RankType::Fans);
    std::vector<std::shared_ptr<SprotoType::FollowerRank>> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(Fan(100 + i, i, i * 10));
    }
    RankManager::ParseData(RankType::Fans, 1, Records(first));
    // The second argument is the place of the reply's first record: after rows 1 to 20 this page
    // gets 21, 22 and 23.
    RankManager::ParseData(RankType::Fans, 21,
                           Records<SprotoType::FollowerRank>({Fan(1, 0, 0), Fan(2, 0, 0), Fan(3, 0, 0)}));
    // An empty reply and a reply without the list append nothing.
    RankManager::ParseData(RankType::Fans, 24, Records<SprotoType::FollowerRank>({}));
    RankManager::ParseData(RankType::Fans, 24, RankManager::Records<SprotoType::FollowerRank>());

    EXPECT_EQ(fans, RankManager::GetRankDataByType(RankType::Fans));
    ASSERT_EQ(fans->size(), 23u);
    for (std::size_t i = 0; i < fans->size(); ++i) {
        EXPECT_EQ((*fans)[i].ranking(), static_cast<std::int64_t>(i) + 1);
    }
    EXPECT_EQ((*fans)[20].id(), 1);
    EXPECT_EQ((*fans)[22].id(), 3);
    EXPECT_TRUE(RankManager::GetRankDataByType(RankType::Dans)->empty());
}

TEST_F(RankManagerTest, ATierRowWithoutItsRoleIsSkippedAndKeepsItsPlace) {
    // Places are the start plus the position in the reply: 21 for the first record, 22 and 23 for
    // the two skipped ones, 24 for the last. Counting kept rows instead would give the last one
    // 22.
    RankManager::ParseData(RankType::Dans, 21,
                           Records<SprotoType::RankRanking>(
                               {Dan(1, "a", 2, 1), Dan(0, "", 3, 0, false), nullptr, Dan(4, "d", 0, 9)}));
    const auto dans = RankManager::GetRankDataByType(RankType::Dans);
    ASSERT_EQ(dans->size(), 2u);
    EXPECT_EQ((*dans)[0].ranking(), 21);
    EXPECT_EQ((*dans)[1].id(), 4);
    EXPECT_EQ((*dans)[1].ranking(), 24);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Warning, "tier rank row 22 has no player"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Warning, "tier rank row 23 has no player"));
}

TEST_F(RankManagerTest, RowsOfAnotherKindAddNothing) {
    RankManager::ParseData(RankType::Dans, 1, Records<SprotoType::ScoreRank>({Score(1, 1)}));
    RankManager::ParseData(RankType::Scores, 1, std::any());
    EXPECT_TRUE(RankManager::GetRankDataByType(RankType::Dans)->empty());
    EXPECT_TRUE(RankManager::GetRankDataByType(RankType::Scores)->empty());
    // One error for each call: a vector of another record type and an any that holds nothing are
    // both refused.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(RankManagerTest, ClearAllStartsNewLists) {
    RankManager::ClearAll();
    const auto before = RankManager::GetRankDataByType(RankType::Dans);
    RankManager::ParseData(RankType::Dans, 1, Records<SprotoType::RankRanking>({Dan(1, "a", 2, 1)}));
    RankManager::onAddScoresData({RankData(3, 1, true, "x", 50)});
    ASSERT_EQ(RankManager::GetRankDataByType(RankType::Scores)->size(), 1u);

    RankManager::ClearAll();
    const auto after = RankManager::GetRankDataByType(RankType::Dans);
    // Compares the pointers: clearing puts a new list object in place and does not empty the old
    // one, so a holder must fetch the list again to see later rows.
    EXPECT_NE(before, after);
    EXPECT_TRUE(after->empty());
    EXPECT_TRUE(RankManager::GetRankDataByType(RankType::Scores)->empty());
    // The old list stays readable by whoever held it.
    EXPECT_EQ(before->size(), 1u);
}

TEST(DanTierTest, EveryTierIsClampedIntoTheTables) {
    engine::LogCapture log;
    struct Case {
        std::int64_t tier;
        std::size_t index;
        bool logged;
    };
    const std::vector<Case> cases = {
        {0, 0, false},  {5, 5, false}, {11, 11, false},
        {12, 11, true}, {-1, 0, true}, {5'000'000'000, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        // Without this the warnings of earlier cases would add up and the count of 0 or 1 below
        // would fail.
        log.Clear();
        const std::size_t index = ClampDanTier(c.tier);
        EXPECT_EQ(index, c.index);
        EXPECT_LT(index, GlobalData::DanTextArray.size());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.logged ? 1u : 0u);
    }
    EXPECT_EQ(GlobalData::DanTextArray[ClampDanTier(99)], "超神");
}

}  // namespace
