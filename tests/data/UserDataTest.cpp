#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "net/protocol/SprotoType.h"

namespace {

using Entry = std::pair<std::int64_t, std::int64_t>;  // {id, num}

struct Task {
    std::int64_t id;
    std::int64_t num;
    bool recv;
    bool operator==(const Task&) const = default;
};

std::shared_ptr<const TableGrid> Grid(const std::vector<std::vector<std::int32_t>>& rows) {
    auto grid = std::make_shared<TableGrid>(static_cast<std::int32_t>(rows.size()),
                                            static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid->SetInt(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
        }
    }
    return grid;
}

std::shared_ptr<UserData::ItemList> Items(const std::vector<Entry>& entries) {
    auto list = std::make_shared<UserData::ItemList>();
    for (const auto& [id, num] : entries) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        list->push_back(item);
    }
    return list;
}

std::shared_ptr<SprotoType::DayTask> MakeTask(const Task& t) {
    auto task = std::make_shared<SprotoType::DayTask>();
    task->SetId(t.id);
    task->SetNum(t.num);
    task->SetRecv(t.recv);
    return task;
}

std::shared_ptr<UserData::DayTaskList> Tasks(const std::vector<Task>& tasks) {
    auto list = std::make_shared<UserData::DayTaskList>();
    for (const Task& t : tasks) {
        list->push_back(MakeTask(t));
    }
    return list;
}

std::shared_ptr<SprotoType::Follow> MakeFollow(std::int64_t id) {
    auto follow = std::make_shared<SprotoType::Follow>();
    follow->SetId(id);
    return follow;
}

class UserDataTest : public ::testing::Test {
protected:
    UserDataTest() {
        // item: Id, Type, Value, Up_limit, Rare, Money_id, Money
        m_Tables.AddData("item",
                         Grid({{1, 1, 0, 0, 0, 0, 0},
                               {2, 2, 0, 0, 0, 0, 0},
                               {613, 6, 0, 0, 0, 0, 0},
                               {701, 7, 0, 0, 0, 0, 0},
                               {730, 8, 0, 0, 0, 0, 0}}),
                         5);
        // rank: Rank, Levelup_stars, Increased_ranking, Decreased_ranking, Diamond. Tier 3, the
        // highest, has overlapping thresholds.
        m_Tables.AddData("rank", Grid({{0, 3, 2, 6, 0}, {1, 4, 2, 6, 0}, {2, 5, 3, 5, 0}, {3, 2, 5, 3, 0}}),
                         4);
        // event: Event_type, Sub_event_type, Target_type, Count, Pack_id
        m_Tables.AddData("event",
                         Grid({{4, 1, 0, 99, 0},  // a cumulative task row before the daily one
                               {3, 1, 0, 3, 0},
                               {3, 2, 0, 5, 0},
                               {2, 3, 0, 30, 0},
                               {1, 3, 0, 10, 0}}),
                         5);
    }

    std::vector<Entry> ItemsOf() const {
        std::vector<Entry> out;
        for (const auto& item : *m_User.UserItem()) {
            out.emplace_back(item->id(), item->num());
        }
        return out;
    }
    std::vector<Task> TasksOf() const {
        std::vector<Task> out;
        for (const auto& task : *m_User.daytask()) {
            out.push_back({task->id(), task->num(), task->recv()});
        }
        return out;
    }

    GameConfigManager m_Tables;
    UserData m_User{&m_Tables};
};

TEST_F(UserDataTest, InitialState) {
    EXPECT_EQ(m_User.Coin(), 0);
    EXPECT_EQ(m_User.Diamond(), 0);
    EXPECT_EQ(m_User.GetItemCountByID(1), 0);
    EXPECT_FALSE(m_User.IsItemExits(1));
    EXPECT_FALSE(m_User.Name().has_value());
    EXPECT_EQ(m_User.Uid(), 0);
    EXPECT_TRUE(m_User.UserItem()->empty());
    EXPECT_TRUE(m_User.UserFollow()->empty());
    // An empty name is a name: the nickname panel does not open for it.
    m_User.SetName(std::string());
    ASSERT_TRUE(m_User.Name().has_value());
    EXPECT_EQ(*m_User.Name(), "");
    m_User.SetName(std::nullopt);
    EXPECT_FALSE(m_User.Name().has_value());
}

TEST_F(UserDataTest, CurrenciesAreItemEntries) {
    m_User.SetUserItem(Items({{1, 100}, {5, 0x1'0000'0003}, {1, 7}}));
    EXPECT_EQ(m_User.Coin(), 100);
    EXPECT_EQ(m_User.GetItemCountByID(5), 3);  // the low 32 bits
    m_User.SetCoin(42);
    EXPECT_EQ(ItemsOf(), (std::vector<Entry>{{1, 42}, {5, 0x1'0000'0003}, {1, 42}}));
    m_User.SetDiamond(9);
    EXPECT_EQ(ItemsOf().size(), 3u);
    EXPECT_EQ(m_User.Diamond(), 0);

    // The list a screen holds is the model's own.
    m_User.UserItem()->front()->SetNum(1);
    EXPECT_EQ(m_User.Coin(), 1);
    m_User.SetUserItem(nullptr);
    EXPECT_EQ(m_User.Coin(), 0);
}

TEST_F(UserDataTest, AddItem) {
    struct Case {
        std::vector<Entry> before;
        std::int64_t id;
        std::int32_t num;
        std::vector<Entry> after;
    };
    const std::vector<Case> cases = {
        {{{701, 1}}, 701, 5, {{701, 1}, {701, 1}}},     // a weapon owned: a second entry
        {{}, 613, 3, {{613, 1}}},                       // a skin: one entry whatever num says
        {{{1, 100}}, 1, 50, {{1, 150}}},                // coins add up
        {{{2, 4}}, 1, 50, {{2, 4}, {1, 50}}},           // no coin entry yet: appended
        {{{9, 1}, {9, 2}}, 9, -3, {{9, -2}, {9, -1}}},  // unknown to the table: every entry changes
        {{{730, 1}}, 730, 2, {{730, 3}}},               // axes count
    };
    for (const Case& c : cases) {
        m_User.SetUserItem(Items(c.before));
        m_User.AddItem(c.id, c.num);
        EXPECT_EQ(ItemsOf(), c.after) << "AddItem(" << c.id << ", " << c.num << ")";
    }
}

TEST_F(UserDataTest, AxesAndFragments) {
    m_User.SetUserItem(Items({{731, 0}}));
    EXPECT_EQ(m_User.GetAxeValue(730, 1), 1);
    EXPECT_EQ(ItemsOf(), (std::vector<Entry>{{731, 0}}));
    EXPECT_FALSE(m_User.SetAxeRedPoint());
    EXPECT_EQ(m_User.GetAxeValue(731, 2), 2);
    EXPECT_EQ(m_User.FragmentValue(731, 3), 5);
    EXPECT_TRUE(m_User.SetAxeRedPoint());
    m_User.ItemAddValue(731, -5);
    EXPECT_FALSE(m_User.SetAxeRedPoint());
    m_User.ItemAddValue(4, 1);  // nothing to add to
    EXPECT_EQ(ItemsOf(), (std::vector<Entry>{{731, 0}}));
}

TEST_F(UserDataTest, TierMoves) {
    struct Case {
        std::int32_t rank, stars, placing, newRank, newStars;
    };
    const std::vector<Case> cases = {
        {2, 0, 8, 1, 3},  // losing at 0 stars: top star of the tier below (4 - 1)
        {0, 0, 8, 0, 0},  // losing at the bottom: unchanged
        {1, 2, 6, 1, 1},  // losing with stars: one less
        {0, 2, 1, 1, 0},  // the third star of tier 0 moves up
        {0, 1, 2, 0, 2},  // at the threshold: a star
        {1, 2, 4, 1, 2},  // between the thresholds: nothing
        {3, 1, 1, 3, 2},  // highest tier at Levelup_stars - 1: reaches it, tier stays
        {3, 2, 1, 3, 3},  // highest tier: stars keep counting
        {3, 1, 4, 3, 2},  // overlapping thresholds gain a star
        {7, 1, 1, 7, 1},  // no row for the tier: unchanged
    };
    for (const Case& c : cases) {
        m_User.SetRank(c.rank);
        m_User.SetRankstar(c.stars);
        m_User.UpdateRankStar(c.placing);
        EXPECT_EQ(m_User.Rank(), c.newRank) << c.rank << "/" << c.stars << " placing " << c.placing;
        EXPECT_EQ(m_User.Rankstar(), c.newStars) << c.rank << "/" << c.stars << " placing " << c.placing;
    }
}

TEST_F(UserDataTest, SignInView) {
    struct Case {
        std::int32_t signin;
        std::vector<std::int32_t> days;  // Monday .. Sunday
        std::int32_t count;
    };
    const std::vector<Case> cases = {
        {3, {1, 0, 0, 0, 0, 0, 1}, 2},  // Sunday and Monday
        {0, {0, 0, 0, 0, 0, 0, 0}, 0},
        {64, {0, 0, 0, 0, 0, 1, 0}, 1},  // Saturday
        {127, {1, 1, 1, 1, 1, 1, 1}, 7},
        {0x182, {1, 0, 0, 0, 0, 0, 0}, 1},  // bits above Saturday are not days
    };
    for (const Case& c : cases) {
        m_User.SetSignin(c.signin);
        EXPECT_EQ(m_User.onSignRecord(false), c.days) << "signin " << c.signin;
        EXPECT_EQ(m_User.signinCount(), c.count) << "signin " << c.signin;
    }
    m_User.SetSignin(3);
    m_User.onSignRecord(false);
    m_User.SetSignin(127);
    m_User.SetTotalsignin(5);
    EXPECT_EQ(m_User.onSignRecord(true), (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(m_User.signinCount(), 2);  // untouched by the cumulative view
}

TEST_F(UserDataTest, CumulativeSignInReward) {
    EXPECT_FALSE(m_User.onGetTotalIsRecv());  // signinCount 0 before the first view
    struct Case {
        std::int32_t signin;  // gives the count through onSignRecord(false)
        std::int32_t totalsignin;
        bool waiting;
    };
    const std::vector<Case> cases = {
        {0b0111110, 1, true},   // 5 days, the 3-day reward taken: the 5-day one waits
        {0b0111110, 3, false},  // 5 days, both taken
        {0b0000110, 0, false},  // 2 days
        {0b0001110, 0, true},   // 3 days
        {0b1111111, 3, true},   // 7 days, the 7-day reward waits
        {0b1111111, 7, false},
    };
    for (const Case& c : cases) {
        m_User.SetSignin(c.signin);
        m_User.onSignRecord(false);
        m_User.SetTotalsignin(c.totalsignin);
        EXPECT_EQ(m_User.onGetTotalIsRecv(), c.waiting)
            << "count " << m_User.signinCount() << " total " << c.totalsignin;
    }
}

TEST_F(UserDataTest, ModifySignRecord) {
    m_User.SetSignin(1);
    m_User.onModifySignRecord(2, false);
    EXPECT_EQ(m_User.signin(), 5);
    m_User.onModifySignRecord(33, false);  // modulo 32: bit 1
    EXPECT_EQ(m_User.signin(), 7);
    m_User.onModifySignRecord(1, true);
    EXPECT_EQ(m_User.totalsignin(), 2);
    m_User.onModifySignRecord(31, true);
    EXPECT_EQ(m_User.totalsignin(), static_cast<std::int32_t>(0x8000'0002u));
}

TEST_F(UserDataTest, DailyTaskBadge) {
    struct Case {
        std::vector<Task> tasks;
        bool ready;
    };
    const std::vector<Case> cases = {
        {{{1, 3, false}}, true},                 // target 3 reached (the daily row, not the cumulative one)
        {{{1, 4, false}}, false},                // past its target: not counted
        {{{1, 3, true}}, false},                 // already claimed
        {{{1, 2, false}, {2, 5, false}}, true},  // every entry is looked at
        {{{8, 0, false}}, true},                 // no row: target 0
        {{}, false},
    };
    for (const Case& c : cases) {
        m_User.SetDaytask(Tasks(c.tasks));
        EXPECT_EQ(m_User.onReadTaskEvent(), c.ready)
            << "first task " << (c.tasks.empty() ? -1 : c.tasks[0].id);
    }
    EXPECT_EQ(m_User.onGetEventCount(1, true, true), 99);
    EXPECT_EQ(m_User.onGetEventCount(3, false, false), 10);
    EXPECT_EQ(m_User.onGetEventCount(3, false, true), 30);
    EXPECT_EQ(m_User.onGetEventCount(4, true, false), 0);
}

TEST_F(UserDataTest, TaskMerge) {
    auto first = MakeTask({1, 1, false});
    m_User.onUpdataTaskList(first);
    EXPECT_TRUE(m_User.isUpdateTask());
    ASSERT_EQ(m_User.daytask()->size(), 1u);
    EXPECT_EQ(m_User.daytask()->front(), first);

    m_User.SetDaytask(Tasks({{1, 2, true}, {2, 1, false}, {1, 2, false}}));
    m_User.SetIsUpdateTask(false);
    m_User.onUpdataTaskList(MakeTask({1, 3, false}));  // a claimed task stays claimed
    EXPECT_EQ(TasksOf(), (std::vector<Task>{{1, 3, true}, {2, 1, false}, {1, 3, false}}));
    EXPECT_TRUE(m_User.isUpdateTask());
    m_User.onUpdataTaskList(MakeTask({2, 2, true}));
    m_User.onUpdataTaskList(MakeTask({5, 1, false}));
    EXPECT_EQ(TasksOf(), (std::vector<Task>{{1, 3, true}, {2, 2, true}, {1, 3, false}, {5, 1, false}}));
}

TEST_F(UserDataTest, FinishTask) {
    m_User.SetDaytask(Tasks({{1, 0, false}}));
    m_User.onAddFinishTask(1);  // listed: unchanged
    EXPECT_EQ(TasksOf(), (std::vector<Task>{{1, 0, false}}));
    EXPECT_TRUE(m_User.isUpdateTask());
    m_User.onAddFinishTask(2);
    m_User.onAddFinishTask(6);  // no row: target 0
    EXPECT_EQ(TasksOf(), (std::vector<Task>{{1, 0, false}, {2, 5, false}, {6, 0, false}}));
    EXPECT_TRUE(m_User.onReadTaskEvent());
}

TEST_F(UserDataTest, FollowList) {
    m_User.SetFollownum(5);
    m_User.AddFollow(MakeFollow(10));
    m_User.AddFollow(MakeFollow(11));
    m_User.AddFollow(MakeFollow(10));
    EXPECT_EQ(m_User.Follownum(), 8);
    m_User.RemoveFollowByID(99);
    EXPECT_EQ(m_User.Follownum(), 8);
    EXPECT_EQ(m_User.UserFollow()->size(), 3u);
    m_User.RemoveFollowByID(10);
    EXPECT_EQ(m_User.Follownum(), 7);
    ASSERT_EQ(m_User.UserFollow()->size(), 2u);
    EXPECT_EQ(m_User.UserFollow()->at(0)->id(), 11);
    EXPECT_EQ(m_User.UserFollow()->at(1)->id(), 10);
}

}  // namespace
