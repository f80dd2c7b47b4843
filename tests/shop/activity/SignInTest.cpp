// The activity window's sign-in side: today's weekday from the server clock, the week grid's cells,
// the daily claim across midnight, and the daily packs booked by item id.
#include <algorithm>

#include "ActivityFixture.h"
#include "shop/SignInOfWeek.h"
#include "shop/SignInRow.h"
#include "ui/UIType.h"

namespace {

// 2026-12-19 is a Saturday; times are UTC.
constexpr std::int64_t kSat235950 = 1797724790000;
// 15 seconds before midnight, so a clock running 18 seconds ahead would already say Sunday.
constexpr std::int64_t kSat235945 = 1797724785000;
constexpr std::int64_t kSatNoon = 1797681600000;
// Monday 21 December at 10:00, 46 hours after kSatNoon; 30 hours more lead to Tuesday at 16:00,
// weekday 2.
constexpr std::int64_t kMon1000 = 1797847200000;

// Weekdays run from 0 for Sunday to 6 for Saturday, and bit n of the player's sign value stands
// for weekday n. The grid is ordered differently: cell 0 is Monday and cell 6 is Sunday. The tests
// move between these two orders throughout.
class SignInTest : public ActivityFixture {
protected:
    // Returns null when the window did not open, and Grid accepts that null, so a caller can check
    // either result.
    SignInOfWeek* OpenWindow() {
        UIManager::GetInstance().ShowSigninUI();
        Tick();
        engine::GameObject* root = UIManager::GetInstance().GetUnderUI(UIType::signin);
        SignInOfWeek* window = root ? root->GetComponent<SignInOfWeek>() : nullptr;
        if (window) {
            window->onSigninEvent();  // the grid starts when its page is first shown
            Tick();
        }
        return window;
    }
    void CloseWindow() {
        UIManager::GetInstance().HideUI(UIType::signin);
        Tick();
    }
    SignInRow* Grid(SignInOfWeek* window) {
        return window ? window->GetGameObject().GetComponentInChildren<SignInRow>(true) : nullptr;
    }
    // Gives false for a missing cell or child as well as for a hidden one, so an expected false
    // does not prove that the child exists.
    static bool Active(engine::GameObject* cell, const char* child) {
        engine::Transform* t = cell ? cell->GetTransform().Find(child) : nullptr;
        return t && t->GetGameObject().ActiveSelf();
    }
    // Returns void because googletest's ASSERT macros need that. A failed ASSERT leaves just this
    // helper, which is harmless while the call is the last statement of its test.
    void ClaimFriday(const std::vector<shoptest::Entry>& bag, std::int64_t fragments, bool moreDiamonds);
    // Returns -1 when the bag has no entry for id, which keeps "no entry" apart from an entry of
    // 0.
    static std::int64_t Count(std::int64_t id) {
        for (const auto& [item, num] : shoptest::Bag())
            if (item == id)
                return num;
        return -1;
    }
};

TEST_F(SignInTest, TodayIsTheWeekdayOfTheServerClockNow) {
    struct Case {
        const char* name;
        const char* tz;
        std::int64_t fetched;
        // Added to the manual clock after the server time was set, with no second fetch.
        std::int64_t elapsedMs;
        std::int32_t weekday;
    };
    // The second row goes from 23:59:50 to 00:00:10, so Saturday becomes Sunday. In the last row
    // "CST-8" means eight hours ahead of UTC in POSIX notation, where the sign is reversed:
    // 23:59:50 UTC is 07:59:50 on Sunday there.
    const Case cases[] = {
        {"Saturday just before midnight", "UTC", kSat235950, 0, 6},
        {"midnight passes without a new fetch", "UTC", kSat235950, 20'000, 0},
        {"no 18 s offset before midnight", "UTC", kSat235945, 0, 6},
        {"a session of 30 hours", "UTC", kMon1000, 30LL * 3600 * 1000, 2},
        {"the device's zone decides the day", "CST-8", kSat235950, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("TZ", c.tz, 1);
        // The C library takes up a changed TZ through tzset. The setting belongs to the whole
        // process, so UTC is put back after the loop.
        tzset();
        SetServerClock(c.fetched);
        m_Clock->Advance(c.elapsedMs);
        EXPECT_EQ(SignInOfWeek::TodayWeekday(), c.weekday);
    }
    // A writer that stores the server time directly: the elapsed time counts from the first read.
    setenv("TZ", "UTC", 1);
    tzset();
    GlobalData::ServerTime = kSat235950;
    // More than a check: this read starts the count of elapsed time, so it has to come before the
    // clock advances.
    EXPECT_EQ(SignInOfWeek::TodayWeekday(), 6);
    m_Clock->Advance(20'000);
    EXPECT_EQ(SignInOfWeek::TodayWeekday(), 0);
}

TEST_F(SignInTest, OnlyTodaysUnsignedCellOffersTheSignInOverTheWeek) {
    // Monday and Tuesday signed (bits 1 and 2).
    StartServer([](nlohmann::json& w) { w["player"]["sign"] = 6; });
    for (std::int32_t today = 0; today < 7; ++today) {
        SCOPED_TRACE("today " + std::to_string(today));
        // Whatever a previous window left in the shared state, the grid draws from the present.
        SignInOfWeek::currentDay = (today + 3) % 7;
        // The leftovers are wrong on purpose. (today + 3) % 7 differs from today for every day,
        // and one value in every slot cannot describe a week with just two signed days.
        SignInOfWeek::sign_list.fill(1);
        // Moves on from Saturday noon to the wanted weekday: today = 6 stays there, today = 0 adds
        // one day for Sunday, and today = 3 adds four for Wednesday.
        SetServerClock(kSatNoon + (today == 6 ? 0 : (today + 1) * 24LL * 3600 * 1000));
        SignInOfWeek* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        SignInRow* grid = Grid(window);
        ASSERT_NE(grid, nullptr);
        for (std::int32_t index = 0; index < 7; ++index) {
            SCOPED_TRACE("cell " + std::to_string(index));
            engine::GameObject* cell = grid->Cell(index);
            ASSERT_NE(cell, nullptr);
            // Turns the cell's place into a weekday: cells 0 to 5 are weekdays 1 to 6, and cell 6
            // is weekday 0.
            const std::int32_t weekday = index == 6 ? 0 : index + 1;
            const bool signedDay = weekday == 1 || weekday == 2;
            // When today is Monday or Tuesday no cell offers the sign-in, because both are signed.
            // An unsigned day other than today shows neither the button nor the signed mark.
            EXPECT_EQ(Active(cell, "bt_signin"), weekday == today && !signedDay);
            EXPECT_EQ(Active(cell, "Image"), signedDay);
            EXPECT_EQ(TextOf(&cell->GetTransform().Find("lab_title")->GetGameObject()),
                      SignInRow::weekArray[index]);
        }
        CloseWindow();
    }
}

TEST_F(SignInTest, ASignInAfterMidnightClaimsTheNewDay) {
    StartServer([](nlohmann::json& w) { w["player"]["sign"] = 0; });
    SetServerClock(kSat235950 - 40'000);  // 23:59:10 on Saturday
    SignInOfWeek* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    SignInRow* grid = Grid(window);
    ASSERT_TRUE(Active(grid->Cell(5), "bt_signin"));
    EXPECT_FALSE(Active(grid->Cell(6), "bt_signin"));

    m_Clock->Advance(60'000);  // 00:00:10 on Sunday, no new fetch
    // The open window takes up the new day at its periodic refresh, so the button moves from cell
    // 5 to cell 6 without reopening.
    TickToRefresh();
    EXPECT_EQ(SignInOfWeek::currentDay, 0);
    EXPECT_FALSE(Active(grid->Cell(5), "bt_signin"));
    ASSERT_TRUE(Active(grid->Cell(6), "bt_signin"));

    const std::int64_t coins = UserData::GetInstance().Coin();
    Click(&grid->Cell(6)->GetTransform().Find("bt_signin")->GetGameObject());
    // Bit 0 is Sunday, so this holds once the reply has been merged into the player model.
    ASSERT_TRUE(WaitReply("recveventgift", 1, [] { return (UserData::GetInstance().signin() & 1) != 0; }));
    auto sent = std::dynamic_pointer_cast<const SprotoType::recveventgift::request>(
        server().LastRequest("recveventgift"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->type(), 1);
    // The subtype carries the weekday; a window still holding the day it was opened on would send
    // 6.
    EXPECT_EQ(sent->subtype(), 0);
    EXPECT_EQ(UserData::GetInstance().signin() & 1, 1);
    EXPECT_FALSE(Active(grid->Cell(6), "bt_signin"));
    EXPECT_TRUE(Active(grid->Cell(6), "Image"));
    // Sunday's pack: 500 coins.
    EXPECT_EQ(UserData::GetInstance().Coin(), coins + 500);
}

// Claims Friday's pack (5 pieces of 807) with the given bag; fragments: 807 in the bag after
// the claim (-1 none).
void SignInTest::ClaimFriday(const std::vector<shoptest::Entry>& bag, std::int64_t fragments,
                             bool moreDiamonds) {
    StartServer([](nlohmann::json& w) { w["player"]["sign"] = 0; });
    // Replaces the bag after the server has started, which gives the fixed starting amounts that
    // the checks below rely on: 1000 coins and 100 diamonds.
    shoptest::SetBag(bag);
    // 24 hours before Saturday noon is Friday: weekday 5, grid cell 4 and bit 1 << 5.
    SetServerClock(kSatNoon - 24LL * 3600 * 1000);
    SignInOfWeek* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    SignInRow* grid = Grid(window);
    EXPECT_EQ(TextOf(&grid->Cell(4)->GetTransform().Find("bt_detail/Text")->GetGameObject()), "5");
    Click(&grid->Cell(4)->GetTransform().Find("bt_signin")->GetGameObject());
    ASSERT_TRUE(
        WaitReply("recveventgift", 1, [] { return (UserData::GetInstance().signin() & (1 << 5)) != 0; }));
    // No coins appear for the pieces.
    EXPECT_EQ(UserData::GetInstance().Coin(), 1000);
    EXPECT_EQ(Count(807), fragments);
    // Compares with the 100 diamonds every caller puts in the bag; it tells whether diamonds were
    // added, not how many.
    EXPECT_EQ(UserData::GetInstance().Diamond() > 100, moreDiamonds);
    // The grid lists what it booked, for the items-obtained popup.
    ASSERT_TRUE(grid->rewardList);
    ASSERT_EQ(grid->rewardList->size(), 1u);
    // Holds for both callers, so the list names the pack's own item even when the player received
    // diamonds in its place.
    EXPECT_EQ(grid->rewardList->front()->id(), 807);
    EXPECT_EQ(grid->rewardList->front()->num(), 5);
}

TEST_F(SignInTest, TheDailyPackBooksFragmentsIntoTheBag) {
    ClaimFriday({{1, 1000}, {2, 100}}, 5, false);
}

TEST_F(SignInTest, FragmentsOfAnOwnedSkinBecomeDiamondsAndNeverEnterTheBag) {
    // The one difference from the test above is the owned item 615, and it alone turns the 5
    // pieces into diamonds.
    ClaimFriday({{1, 1000}, {2, 100}, {615, 1}}, -1, true);
}

TEST_F(SignInTest, CumulativeGiftsByTheirThresholds) {
    // Four signed days (Monday to Thursday), gift 0 claimed.
    StartServer([](nlohmann::json& w) {
        // Bits 1 to 4 are set, which makes the four days shown in the text; bit 6 for Saturday,
        // the current day, is still open.
        w["player"]["sign"] = 0b11110;
        w["player"]["totalsign"] = 1;
    });
    SetServerClock(kSatNoon);
    SignInOfWeek* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    engine::GameObject* page = window->signinUI.Get();
    auto at = [page](const char* path) { return &page->GetTransform().Find(path)->GetGameObject(); };
    EXPECT_EQ(TextOf(at("tips/Text")), "累计签到次数：4天");
    EXPECT_EQ(TextOf(at("thirdday_gif/bt_3daygift/Text")), "已领取");
    EXPECT_FALSE(at("thirdday_gif/bt_3daygift")->GetComponent<engine::Button>()->Interactable());
    // This gift and the next are unclaimed but locked, because four signed days do not reach them;
    // the first is locked because it was claimed.
    EXPECT_FALSE(at("fifthday_gif/bt_5daygift")->GetComponent<engine::Button>()->Interactable());
    EXPECT_FALSE(at("seventhday_gif/bt_7daygift")->GetComponent<engine::Button>()->Interactable());
    // Today's sign-in is still open, yet the flag is down: it speaks for gifts that can be
    // claimed, not for the daily sign-in.
    EXPECT_FALSE(UserData::GetInstance().isRecvGift());
    EXPECT_TRUE(at("thirdday_gif/bt_3daygift/Image")->ActiveSelf());
    EXPECT_FALSE(
        window->GetTransform().Find("activity/activity_bg/bt_sign/Image")->GetGameObject().ActiveSelf());
}

}  // namespace
