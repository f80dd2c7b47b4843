// The main screen headless, from its real template: set-up, identity block, looks, red dots, the two
// pushes, the battle buttons and the operations other screens call; and a picture of it.
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "LobbyScreenSupport.h"
#include "data/UserData.h"
#include "net/UserHelper.h"
#include "net/protocol/SprotoType.h"
#include "ui/MainUI.h"

namespace {

// Fixture for the main screen tests. The player model is a single shared instance, so whatever one
// test changes would carry into the next; SetUp therefore puts the values below back before each
// test, and a test then changes just what its case is about.
class MainUITest : public LobbyScreenTest {
protected:
    UserData& user = UserData::GetInstance();

    void SetUp() override {
        LobbyScreenTest::SetUp();
        // Runs after the base set-up and before any screen opens, so the data tables are decoded
        // by the time a test calls Open.
        DecodeTables();
        user.SetName(std::string("tester"));
        user.SetIcon(1);
        user.SetRank(3);
        user.SetRankstar(2);
        user.SetSkinId(613);
        user.SetBulletId(702);
        user.SetShadow(0);
        user.SetHastopup(false);
        user.SetUserItem(nullptr);
        user.SetDaytask(nullptr);
        user.SetIsNewMail(false);
        user.SetIsGameMode(false);
        user.SetRankBouns(false);
        user.SetRebornNum(0);
    }

    // Opens the main screen and runs its set-up (one frame later).
    MainUI* Open() {
        // EXPECT is used here instead of ASSERT because ASSERT can't be used in a function that
        // returns a value. A failure may therefore come back as null, and callers must check the
        // result before using it.
        ui.ShowMainUI(nullptr);
        engine::GameObject* screen = ui.GetUnderUI(UIType::main);
        EXPECT_TRUE(screen) << "the main screen arrived";
        if (!screen)
            return nullptr;
        Tick(2);
        MainUI* main = screen->GetComponent<MainUI>();
        EXPECT_TRUE(main && main->SetUpDone());
        return main;
    }
    // Returns "(no text)" when the object or its Text is absent, so a wrong path can't pass for a
    // label that is really empty, as the star count is in most tier cases.
    static std::string TextAt(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "(no text)";
    }
    // Each star is one child of the row. A row that isn't found also counts as 0.
    static std::size_t Stars(engine::GameObject* screen) {
        engine::GameObject* row = At(screen, "mainui/main_user_head/danName/sv_start/Viewport/Content");
        return row ? row->GetTransform().ChildCount() : 0;
    }
};

TEST_F(MainUITest, SetUpShowsTheIdentityTheLooksAndIsDrawn) {
    engine::InstallUI();
    MainUI* main = Open();
    ASSERT_TRUE(main);
    engine::GameObject* screen = &main->GetGameObject();
    EXPECT_EQ(screen->Name(), "MainUI(Clone)");
    EXPECT_EQ(TextAt(screen, "mainui/main_user_head/Text"), "tester");
    EXPECT_EQ(main->flag, 1);
    EXPECT_TRUE(m_Loader.WasRequested("Textures/ui/avatar/portrait_02.png")) << "icon 1 is portrait 2";
    EXPECT_EQ(TextAt(screen, "mainui/main_user_head/danName/lable_dan"), "白金");
    EXPECT_EQ(Stars(screen), 2u);
    ASSERT_TRUE(main->Role.Get());
    EXPECT_EQ(main->Role->GetTransform().Parent()->GetGameObject().Name(), "Image_Floor");
    EXPECT_FALSE(main->Flare.Get()) << "no flare equipped";
    EXPECT_TRUE(m_Loader.WasRequested("Textures/ui/weapon/lanqiu.png"));
    EXPECT_EQ(screen->GetTransform().GetSiblingIndex(), 0u);
    EXPECT_FALSE(ActiveAt(screen, "mainui/main_button_share")) << "only on QB_TENCENT";

    // What a player sees, saved beside the test.
    Tick(1);
    std::string error;
    const auto shot = engine::CaptureScreen(&error);
    // Stops here on failure because the picture is dereferenced when it is saved below.
    ASSERT_TRUE(shot) << error;
    const std::filesystem::path out(LOBBY_SHOTS_DIR);
    std::filesystem::create_directories(out);
    const std::string file = (out / "main.png").string();
    ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
    std::printf("main screen picture: %s\n", file.c_str());
    engine::UninstallUI();
}

// The screen is opened anew for each row, since the tier is set on the player before set-up and
// read back from the labels after it.
TEST_F(MainUITest, TierTable) {
    struct Case {
        std::int32_t rank, stars;
        std::string label;
        std::size_t starObjects;
        std::string count;
    };
    // The edges of the range: tier 0 is unranked with no star but 青铜 with one. Eleven stars draw
    // eleven objects in tiers 10 and 11, yet only tier 11 also writes the number. Tiers 12 and -1
    // fall back to unranked, and the 3 stars given with tier 12 are not drawn.
    const Case cases[] = {
        {0, 0, "无段位", 0, ""},  {0, 1, "青铜", 1, ""},    {11, 11, "超神", 11, "11"},
        {10, 11, "王者", 11, ""}, {12, 3, "无段位", 0, ""}, {-1, 0, "无段位", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.rank << ", stars " << c.stars);
        user.SetRank(c.rank);
        user.SetRankstar(c.stars);
        // Starts capturing before the screen opens, so messages from set-up are caught, and is new
        // for each row, so a message from an earlier row can't satisfy this one.
        engine::LogCapture log;
        MainUI* main = Open();
        ASSERT_TRUE(main);
        engine::GameObject* screen = &main->GetGameObject();
        EXPECT_EQ(TextAt(screen, "mainui/main_user_head/danName/lable_dan"), c.label);
        EXPECT_EQ(Stars(screen), c.starObjects);
        EXPECT_EQ(TextAt(screen, "mainui/main_user_head/danName/lable_star_num"), c.count);
        if (c.rank < 0 || c.rank > 11) {
            EXPECT_TRUE(log.Contains("is no tier")) << "logged";
        }
        // Hiding takes a frame to finish; the tick after it lets the old screen go before the next
        // row opens another.
        ui.HideUI(UIType::main);
        Tick(1);
    }
}

TEST_F(MainUITest, FirstPurchaseButtons) {
    struct Case {
        bool toppedUp;
        std::vector<std::int64_t> items;
        bool recharge, sale;
    };
    // Either a top-up or owning item 629 hides the recharge button, while the sale button depends
    // on item 634 alone.
    const Case cases[] = {
        {false, {}, true, true},
        {true, {}, false, true},
        {false, {629}, false, true},
        {false, {634}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "topped up " << c.toppedUp << ", items " << c.items.size());
        user.SetHastopup(c.toppedUp);
        // Empties the bag first. Otherwise item 629 from the third row would still be there in the
        // fourth and hide the recharge button that row expects to see.
        user.SetUserItem(nullptr);
        for (std::int64_t id : c.items)
            user.AddItem(id, 1);
        MainUI* main = Open();
        ASSERT_TRUE(main);
        engine::GameObject* screen = &main->GetGameObject();
        EXPECT_EQ(ActiveAt(screen, "mainui/main_button_firstrecharge"), c.recharge);
        EXPECT_EQ(ActiveAt(screen, "mainui/main_button_firstsale"), c.sale);
        ui.HideUI(UIType::main);
        Tick(1);
    }
    // The first-recharge screen's own call looks at the top-up flag alone.
    user.SetHastopup(false);
    // With 629 owned and no top-up, set-up hides the recharge button, as in the third row above.
    // The direct call below then has to bring it back, which shows that it ignores the item.
    user.AddItem(629, 1);
    MainUI* main = Open();
    ASSERT_TRUE(main);
    engine::Transform* layer = main->GetTransform().Parent();
    main->HideFirstRechargeUI(layer);
    EXPECT_TRUE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstrecharge"));
    user.SetHastopup(true);
    // An instance attached to no screen is enough, because the call finds the button through the
    // layer it is given and not through its own object.
    MainUI bare;
    bare.HideFirstRechargeUI(layer);
    EXPECT_FALSE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstrecharge"));
    bare.HideFirstSaleUI(layer, false);
    EXPECT_FALSE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstsale"));
}

TEST_F(MainUITest, BattleButtonsSetTheModeAndCloseTheLobby) {
    for (const bool freeMode : {true, false}) {
        SCOPED_TRACE(freeMode ? "free mode" : "time mode");
        // The previous pass leaves the game mode on and three revivals; without this reset the
        // time mode pass would read 3 where it expects 0.
        user.SetIsGameMode(false);
        user.SetRebornNum(0);
        MainUI* main = Open();
        ASSERT_TRUE(main);
        freeMode ? main->OnFreeMode() : main->OnTimeMode();
        EXPECT_TRUE(user.isGameMode());
        EXPECT_EQ(user.RebornNum(), freeMode ? 3 : 0) << "free mode gives three revivals";
        // Checked before any tick: the screen must already be unregistered when the button handler
        // returns.
        EXPECT_FALSE(ui.GetUnderUI(UIType::main)) << "the main screen closes";
        Tick(1);
    }
}

// The session hands pushes over as its base type.
std::any TaskPush(std::int64_t targettype, std::int64_t num) {
    auto push = std::make_shared<SprotoType::updatetask::request>();
    push->SetTargettype(targettype);
    push->SetNum(num);
    // std::any gives its value back only under the exact type stored, so the pointer is converted
    // to the base type first. Storing the derived pointer would make a cast to the base pointer
    // fail.
    return std::any(std::shared_ptr<platform::sproto::SprotoTypeBase>(push));
}

std::any RemindPush(std::int64_t types) {
    auto push = std::make_shared<SprotoType::msgremind::request>();
    push->SetTypes(types);
    return std::any(std::shared_ptr<platform::sproto::SprotoTypeBase>(push));
}

// Keyed by task id, so a comparison doesn't depend on the order of the list and also fails on a
// task that shouldn't be there. The list must exist, as it is dereferenced directly.
std::map<std::int64_t, std::int64_t> Tasks(const UserData& user) {
    std::map<std::int64_t, std::int64_t> tasks;
    for (const auto& task : *user.daytask())
        tasks[task->id()] = task->num();
    return tasks;
}

TEST_F(MainUITest, TaskPushTable) {
    struct Case {
        std::int64_t targettype, num;
        std::map<std::int64_t, std::int64_t> tasks;
    };
    // One push can advance several tasks, each held to its own limit: 75 for type 10 is cut to 60
    // for task 7 but kept whole for task 8, while 50 is under both limits.
    const Case cases[] = {
        {10, 75, {{7, 60}, {8, 75}}},  // task 7 stops at 60 beyond its count
        {10, 50, {{7, 50}, {8, 50}}},
        {2, 4, {{1, 1}, {2, 4}}},  // task 1 stops at 1 beyond its count
        {3, 1, {{3, 1}}},
        {99, 5, {}},  // no event row: ignored
    };
    MainUI* main = Open();
    ASSERT_TRUE(main);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "targettype " << c.targettype << ", num " << c.num);
        // Each row starts without progress; otherwise the 60 and 75 left by the first row would
        // mix with the 50 sent by the second.
        user.SetDaytask(nullptr);
        MainUI::onUpdateTask(TaskPush(c.targettype, c.num));
        EXPECT_EQ(Tasks(user), c.tasks);
    }
    // A finished task lights the sign-in dot through the live screen.
    user.SetDaytask(nullptr);
    user.SetIsRecvGift(false);
    // Redraws the dot from the cleared tasks, since the rows above finished some. The dot is then
    // known to be off, and only the push that follows can light it.
    main->onShowTaskRedPoint();
    EXPECT_FALSE(ActiveAt(&main->GetGameObject(), "mainui/main_button_sign/Image"));
    MainUI::onUpdateTask(TaskPush(3, 1));
    EXPECT_TRUE(ActiveAt(&main->GetGameObject(), "mainui/main_button_sign/Image"));
}

TEST_F(MainUITest, RemindPush) {
    MainUI* main = Open();
    ASSERT_TRUE(main);
    engine::GameObject* screen = &main->GetGameObject();
    // The type that is ignored goes first, while the mail flag is still false from SetUp; after
    // type 1 the flag would be true either way.
    MainUI::onUpdateRemind(RemindPush(2));
    EXPECT_FALSE(user.isNewMail()) << "other types change nothing";
    EXPECT_FALSE(ActiveAt(screen, "mainui/main_button_email/Image"));
    MainUI::onUpdateRemind(RemindPush(1));
    EXPECT_TRUE(user.isNewMail());
    EXPECT_TRUE(ActiveAt(screen, "mainui/main_button_email/Image"));
}

TEST_F(MainUITest, PushesAfterTheScreenOnlyUpdateThePlayer) {
    MainUI* main = Open();
    ASSERT_TRUE(main);
    engine::GameObject* screen = &main->GetGameObject();
    // During a battle the dots stay as they are.
    user.SetIsGameMode(true);
    // The game mode holds back the dot but not the model, so the mail flag changes while the
    // picture on screen doesn't.
    MainUI::onUpdateRemind(RemindPush(1));
    EXPECT_TRUE(user.isNewMail());
    EXPECT_FALSE(ActiveAt(screen, "mainui/main_button_email/Image"));
    // With the screen gone the handlers still update the player model.
    ui.HideUI(UIType::main);
    Tick(1);
    // Makes sure that no live screen is left, as the rest of the test is about handlers running
    // without one.
    ASSERT_EQ(MainUI::Live(), nullptr);
    user.SetDaytask(nullptr);
    // The push during the battle already set this flag, so it is cleared to let the last check
    // depend on the new push.
    user.SetIsNewMail(false);
    MainUI::onUpdateTask(TaskPush(3, 1));
    MainUI::onUpdateRemind(RemindPush(1));
    EXPECT_EQ(Tasks(user), (std::map<std::int64_t, std::int64_t>{{3, 1}}));
    EXPECT_TRUE(user.isNewMail());
}

TEST_F(MainUITest, LooksArrivingLateReplaceTheEarlierOnesOrGoWithTheScreen) {
    MainUI* main = Open();
    ASSERT_TRUE(main);
    // A Ref turns false once its object is destroyed, so it can be tested after the change, when a
    // raw pointer would dangle.
    engine::Ref<engine::GameObject> first = main->Role;
    ASSERT_TRUE(first);

    // Two changes whose characters arrive after both were asked for: only the newest stays.
    m_Loader.Hold = true;
    // Asks for skin 613 from SetUp; the next call asks for 614 while this load is still held, so
    // both arrive together on release.
    main->ChangeRole(nullptr);
    user.SetSkinId(614);
    main->ChangeRole(nullptr);
    m_Loader.ReleaseAll();
    Tick(1);
    EXPECT_FALSE(first) << "the one shown before the change went";
    engine::GameObject* floor = At(&main->GetGameObject(), "Image_Floor");
    std::vector<std::string> characters;
    // Only names with "(Clone)" are gathered, because the floor may have other children. A
    // leftover from the first request would show up here as "613(Clone)".
    for (std::size_t i = 0; i < floor->GetTransform().ChildCount(); ++i) {
        const std::string& name = floor->GetTransform().GetChild(i)->GetGameObject().Name();
        if (name.find("(Clone)") != std::string::npos)
            characters.push_back(name);
    }
    EXPECT_EQ(characters, std::vector<std::string>{"614(Clone)"}) << "no orphan character";
    EXPECT_EQ(main->Role->Name(), "614(Clone)");

    // A flare, then taking it off removes it.
    m_Loader.Hold = false;
    // With holding off the flare arrives inside the call, which is why it can be checked without a
    // tick.
    user.SetShadow(640);
    main->ChangeFlare();
    ASSERT_TRUE(main->Flare);
    // A second reference to the same object, so its destruction can still be seen after the screen
    // has cleared its own.
    engine::Ref<engine::GameObject> flare = main->Flare;
    user.SetShadow(0);
    main->ChangeFlare();
    Tick(1);
    EXPECT_FALSE(flare);
    EXPECT_FALSE(main->Flare);

    // Arrivals after the screen went are destroyed, not left in the scene.
    m_Loader.Hold = true;
    user.SetShadow(641);
    main->ChangeRole(nullptr);
    main->ChangeFlare();
    ui.HideUI(UIType::main);
    // The screen has to be gone before the loads are released, or they would arrive at a live one
    // and the case wouldn't be tested.
    Tick(1);
    m_Loader.ReleaseAll();
    Tick(1);
    // The skin is still 614, so this name covers both the character shown before and the one that
    // arrived late.
    EXPECT_FALSE(engine::GameObject::Find("614(Clone)"));
    EXPECT_FALSE(engine::GameObject::Find("641(Clone)"));
}

}  // namespace
