// The main screen headless, from its real template: set-up, identity block, looks, red dots, the two
// pushes, the battle buttons and the operations other screens call; and a picture of it.
#include <filesystem>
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

class MainUITest : public LobbyScreenTest {
protected:
    UserData& user = UserData::GetInstance();

    void SetUp() override {
        LobbyScreenTest::SetUp();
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
    static std::string TextAt(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "(no text)";
    }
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
    ASSERT_TRUE(shot) << error;
    const std::filesystem::path out(LOBBY_SHOTS_DIR);
    std::filesystem::create_directories(out);
    const std::string file = (out / "main.png").string();
    ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
    std::printf("main screen picture: %s\n", file.c_str());
    engine::UninstallUI();
}

TEST_F(MainUITest, TierTable) {
    struct Case {
        std::int32_t rank, stars;
        std::string label;
        std::size_t starObjects;
        std::string count;
    };
    const Case cases[] = {
        {0, 0, "无段位", 0, ""},  {0, 1, "青铜", 1, ""},    {11, 11, "超神", 11, "11"},
        {10, 11, "王者", 11, ""}, {12, 3, "无段位", 0, ""}, {-1, 0, "无段位", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.rank << ", stars " << c.stars);
        user.SetRank(c.rank);
        user.SetRankstar(c.stars);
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
    const Case cases[] = {
        {false, {}, true, true},
        {true, {}, false, true},
        {false, {629}, false, true},
        {false, {634}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "topped up " << c.toppedUp << ", items " << c.items.size());
        user.SetHastopup(c.toppedUp);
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
    user.AddItem(629, 1);
    MainUI* main = Open();
    ASSERT_TRUE(main);
    engine::Transform* layer = main->GetTransform().Parent();
    main->HideFirstRechargeUI(layer);
    EXPECT_TRUE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstrecharge"));
    user.SetHastopup(true);
    MainUI bare;
    bare.HideFirstRechargeUI(layer);
    EXPECT_FALSE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstrecharge"));
    bare.HideFirstSaleUI(layer, false);
    EXPECT_FALSE(ActiveAt(&main->GetGameObject(), "mainui/main_button_firstsale"));
}

TEST_F(MainUITest, BattleButtonsSetTheModeAndCloseTheLobby) {
    for (const bool freeMode : {true, false}) {
        SCOPED_TRACE(freeMode ? "free mode" : "time mode");
        user.SetIsGameMode(false);
        user.SetRebornNum(0);
        MainUI* main = Open();
        ASSERT_TRUE(main);
        freeMode ? main->OnFreeMode() : main->OnTimeMode();
        EXPECT_TRUE(user.isGameMode());
        EXPECT_EQ(user.RebornNum(), freeMode ? 3 : 0) << "free mode gives three revivals";
        EXPECT_FALSE(ui.GetUnderUI(UIType::main)) << "the main screen closes";
        Tick(1);
    }
}

}  // namespace
