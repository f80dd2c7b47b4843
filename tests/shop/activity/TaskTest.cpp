// The activity window's task side: claiming tasks below, at and above their targets, the activity
// gift's double click, and progress pushes reaching the page at its next refresh.
#include <any>

#include "ActivityFixture.h"
#include "net/protocol/Protocol.h"
#include "shop/SignInOfWeek.h"
#include "ui/UIType.h"

namespace {

// Checks the task page against three places that have to agree: the rows drawn in the window, the
// task list in UserData, and the requests the loopback server received. A test starts the server
// with a prepared task list, opens the window and clicks a row's button or a gift. It then waits
// for the reply to change the player model before reading the page again. Progress pushed by the
// server goes into the model first and reaches the page at a later refresh.
class TaskTest : public ActivityFixture {
protected:
    SignInOfWeek* OpenWindow() {
        UIManager::GetInstance().ShowSigninUI();
        Tick();
        engine::GameObject* root = UIManager::GetInstance().GetUnderUI(UIType::signin);
        return root ? root->GetComponent<SignInOfWeek>() : nullptr;
    }
    // The drawn row of task id, by its title.
    static engine::GameObject* Row(SignInOfWeek* window, std::int32_t id) {
        engine::Transform& list = window->content->GetTransform();
        for (std::size_t i = 0; i < list.ChildCount(); ++i) {
            engine::GameObject& row = list.GetChild(i)->GetGameObject();
            // The title is the only link from a row back to its task id. The returned row lasts
            // until the page is rebuilt, so it has to be looked up again after a claim or a
            // refresh.
            if (TextOf(&row.GetTransform().Find("lab_title")->GetGameObject()) == SignInOfWeek::taskName[id])
                return &row;
        }
        return nullptr;
    }
    // Accepts a null root, so a failed Row lookup can be passed straight in and gives null again.
    static engine::GameObject* At(engine::GameObject* root, const char* path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    // Reads the player model, not the page; an id that is not in the list counts as unclaimed.
    static bool Claimed(std::int64_t id) {
        for (const auto& task : *UserData::GetInstance().daytask())
            if (task->id() == id)
                return task->recv();
        return false;
    }
    // Goes through the same merge that a progress push uses, and sets the task back to unclaimed.
    static void SetTask(std::int64_t id, std::int64_t num) {
        auto task = std::make_shared<SprotoType::DayTask>();
        task->SetId(id);
        task->SetNum(num);
        task->SetRecv(false);
        UserData::GetInstance().onUpdataTaskList(task);
    }
};

TEST_F(TaskTest, ATaskIsClaimedAtOrAboveItsTargetAndSentToItsGoToBelow) {
    StartServer([](nlohmann::json& w) {
        // The entries are id, progress and claimed flag. The server starts with the same progress
        // as the two claiming cases, while the two lower values exist in the client's model alone.
        w["player"]["daytask"] = nlohmann::json::array({{9, 2000, false}, {13, 25, false}});
    });
    struct Case {
        const char* name;
        std::int32_t id;
        std::int64_t num;
        const char* text;  // the claim button's text
        bool enabled;
        bool claims;
        std::int64_t coins;  // coins added by the claim
        bool toShop;         // the go-to opened the shop
    };
    // 1999 and 2000 lie on either side of task 9's target, so a claim is allowed at exact
    // equality. Below the target, task 9 leads to the shop, whereas task 13 has nowhere to lead
    // and its button is disabled.
    const Case cases[] = {
        {"below the target", 9, 1999, "前往", true, false, 0, true},
        {"no go-to and below the target", 13, 19, "未完成", false, false, 0, false},
        {"at the target", 9, 2000, "领取", true, true, 500, false},
        {"above the target", 13, 25, "领取", true, true, 300, false},
    };
    // Runs across the cases, as the server's request count does; it also equals the number of
    // claimed tasks, which the activity bar shows.
    std::size_t claims = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the window opens, so the page is drawn from this progress.
        SetTask(c.id, c.num);
        SignInOfWeek* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        engine::GameObject* row = Row(window, c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(TextOf(At(row, "bt_getgift/Text")), c.text);
        EXPECT_EQ(At(row, "bt_getgift")->GetComponent<engine::Button>()->Interactable(), c.enabled);
        const std::int64_t coins = UserData::GetInstance().Coin();
        // Clicked even when the button is disabled: that click must send nothing.
        Click(At(row, "bt_getgift"));
        if (c.claims) {
            ++claims;
            ASSERT_TRUE(WaitReply("recveventgift", claims, [&] { return Claimed(c.id); }));
            auto sent = std::dynamic_pointer_cast<const SprotoType::recveventgift::request>(
                server().LastRequest("recveventgift"));
            EXPECT_EQ(sent->type(), 3);
            EXPECT_EQ(sent->subtype(), c.id);
            row = Row(window, c.id);  // the page may have been rebuilt meanwhile
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(TextOf(At(row, "bt_getgift/Text")), "已领取");
            EXPECT_FALSE(At(row, "bt_getgift")->GetComponent<engine::Button>()->Interactable());
            EXPECT_EQ(window->BarValue(), static_cast<std::int32_t>(claims));
        } else {
            // Leaves a few frames for an unwanted request to show up before the count is compared.
            Tick(3);
        }
        EXPECT_EQ(server().CountLobby("recveventgift"), claims);
        EXPECT_EQ(UserData::GetInstance().Coin(), coins + c.coins);
        // The go-to replaces the activity window with the shop, so exactly one of the two is open
        // here.
        EXPECT_EQ(UIManager::GetInstance().GetUnderUI(UIType::shop) != nullptr, c.toShop);
        EXPECT_EQ(UIManager::GetInstance().GetUnderUI(UIType::signin) == nullptr, c.toShop);
        UIManager::GetInstance().HideUI(UIType::shop);
        UIManager::GetInstance().HideUI(UIType::signin);
        Tick();
    }
}

TEST_F(TaskTest, AnActivityGiftIsClaimedOnceHoweverOftenItIsClicked) {
    StartServer([](nlohmann::json& w) {
        // Five claimed tasks fill the bar to 5, enough for gift 0 but not for gift 1.
        w["player"]["daytask"] =
            nlohmann::json::array({{1, 1, true}, {2, 3, true}, {3, 1, true}, {10, 1, true}, {12, 1, true}});
        w["player"]["totaldaytask"] = 0;
    });
    SignInOfWeek* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->BarValue(), 5);
    ASSERT_TRUE(window->isGainReward[0]);
    EXPECT_FALSE(window->isGainReward[1]);
    engine::GameObject* gift = At(window->detailTaskUI.Get(), SignInOfWeek::bt_taskgift[0]);
    ASSERT_NE(gift, nullptr);
    const std::int64_t coins = UserData::GetInstance().Coin();

    Click(gift);
    Click(gift);  // before the reply
    // Bit 0 of totaldaytask stands for gift 0, and it is set once the reply has been processed.
    ASSERT_TRUE(
        WaitReply("recveventgift", 1, [] { return (UserData::GetInstance().totaldaytask() & 1) != 0; }));
    Click(gift);  // after it
    Tick(3);
    // One request for three clicks: the second came while the claim was under way, and the third
    // found the gift already claimed.
    EXPECT_EQ(server().CountLobby("recveventgift"), 1u);
    EXPECT_EQ(window->task_list[0], 1);
    EXPECT_EQ(UserData::GetInstance().totaldaytask() & 1, 1);
    // Gift 0 holds 5 pieces of 814 and 500 coins: both are booked.
    EXPECT_EQ(UserData::GetInstance().Coin(), coins + 500);
    // The amount has to be exactly 5, so pieces booked a second time into the same entry would
    // fail here.
    bool pieces = false;
    for (const auto& [id, num] : shoptest::Bag())
        pieces = pieces || (id == 814 && num == 5);
    EXPECT_TRUE(pieces);
    // The click after the claim opened the gift's detail popup instead.
    EXPECT_NE(window->GetTransform().Find("GiftViewUI(Clone)"), nullptr);
}

TEST_F(TaskTest, ProgressPushesReachThePageAtItsNextRefresh) {
    StartServer([](nlohmann::json& w) {
        w["player"]["daytask"] = nlohmann::json::array({{5, 0, false}});
        w["activity"]["progress"]["lottery"] = nlohmann::json::array({{5, 1}});  // a wish
    });
    // What the main screen does with the push: merge it into the player model.
    std::shared_ptr<SprotoType::updatetask::request> pushed;
    // The main screen is not opened in this test, so the test does that merge itself and keeps the
    // push for the checks below.
    UserHelper::GetInstance().AddCallBack<SprotoType::updatetask::request>(
        EmitType::SYNC_UPDATETASK,
        [&pushed](std::shared_ptr<SprotoType::updatetask::request> push) {
            pushed = push;
            SetTask(5, push->num());
        },
        true);
    SignInOfWeek* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(At(Row(window, 5), "lab_progress")), "[0/1]");
    RequestManager::GetLottery(1);
    ASSERT_TRUE(PumpUntil([&] { return pushed != nullptr; }));
    EXPECT_EQ(pushed->targettype(), 5);
    EXPECT_EQ(pushed->num(), 1);
    // The merge raises the flag and the next refresh of the page lowers it; in between, the model
    // is ahead of the drawn row.
    EXPECT_TRUE(UserData::GetInstance().isUpdateTask());
    TickToRefresh();
    EXPECT_FALSE(UserData::GetInstance().isUpdateTask());
    // Looked up again, since the refresh may have replaced the row; progress of 1 out of 1 now
    // offers the claim.
    engine::GameObject* row = Row(window, 5);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(At(row, "lab_progress")), "[1/1]");
    EXPECT_EQ(TextOf(At(row, "bt_getgift/Text")), "领取");
}

}  // namespace
