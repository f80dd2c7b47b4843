// The shared dialogs and the lobby screens drawn in a real window on an X server of the test's own
// (Xvfb): each is opened over an empty canvas from its template under assets/, a few frames are
// drawn, and the window's pixels are saved as one picture per screen in the build folder
// (tests/ui/display/<name>.png), so a person can look at them. Skipped, with the reason, only where
// Xvfb cannot start.
//
// A screen is added with one line in the table of its test: its picture name, how it is opened,
// and how many frames it needs before the picture (its own opening animation included).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/UIOverlay.h"

#include "LobbyScreenSupport.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "net/protocol/SprotoType.h"
#include "shop/ShopServices.h"
#include "shop/TreasureUI.h"
#include "shop/WishingMethod.h"
#include "support/VirtualDisplay.h"
#include "ui/Dialogs.h"
#include "ui/NoticeController.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

namespace {

struct Shot {
    const char* name;
    std::function<void()> open;
    int frames = 3;
    float step = 1.0f / 30.0f;  // seconds of each frame
};

class ScreensDisplayTest : public LobbyScreenTest {
protected:
    std::unique_ptr<testsupport::VirtualDisplay> m_Display;
    std::unique_ptr<engine::RenderSystem> m_Render;

    void SetUp() override {
        m_Display = std::make_unique<testsupport::VirtualDisplay>();
        if (m_Display->Display().empty())
            GTEST_SKIP() << "no virtual display: " << m_Display->Error();
        ::setenv("DISPLAY", m_Display->Display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        LobbyScreenTest::SetUp();
        engine::InstallUI();
        while (ui.BusyCount() > 0)
            ui.ShowBusyingUI(false);
        std::string error;
        engine::WindowOptions options;
        options.title = "screens";
        auto device = engine::SdlRenderDevice::OpenWindow(options, &error);
        ASSERT_TRUE(device) << error;
        m_Render = std::make_unique<engine::RenderSystem>(*m_Engine, std::move(device));
    }
    void TearDown() override {
        if (m_Render) {
            ui.ClearAllCommonUI();
            ui.ClearAllUnderUseUI();
            Tick();
            m_Render.reset();
            engine::UninstallUI();
            LobbyScreenTest::TearDown();
        }
        m_Display.reset();
    }

    // Opens each screen alone, draws it and saves its picture; each must show more than the empty
    // canvas, and not one flat colour.
    void TakeShots(const std::vector<Shot>& shots) {
        const std::filesystem::path out(DISPLAY_SHOTS_DIR);
        std::filesystem::create_directories(out);
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name);
            shot.open();
            for (int i = 0; i < shot.frames; ++i)
                m_Engine->Tick(shot.step);
            m_Render->RequestReadBack();
            Tick();
            const auto picture = m_Render->TakeReadBack();
            ASSERT_TRUE(picture);
            std::string error;
            const std::string file = (out / (std::string(shot.name) + ".png")).string();
            ASSERT_TRUE(engine::SavePng(*picture, file, &error)) << error;
            std::set<std::uint32_t> colours;
            for (int y = 0; y < picture->height; y += 3)
                for (int x = 0; x < picture->width; x += 3) {
                    const auto p = picture->At(x, y);
                    colours.insert((p.r << 16) | (p.g << 8) | p.b);
                }
            EXPECT_GE(colours.size(), 2u) << "not one flat colour: " << file;
            std::printf("screen picture: %s\n", file.c_str());
            CloseAll();
        }
    }
    void CloseAll() {
        for (int value = 0; value < UITypeCount; ++value)
            ui.HideCommonUI(static_cast<UIType>(value));
        while (ui.BusyCount() > 0)
            ui.ShowBusyingUI(false);
        ui.ClearAllUnderUseUI();
        GlobalData::NotifyQueue().clear();
        for (const char* order : {UIOrder::normal, UIOrder::popup}) {
            engine::Transform& layer = ui.GetUILayer(order)->GetTransform();
            for (std::size_t i = 0; i < layer.ChildCount(); ++i)
                engine::Object::Destroy(&layer.GetChild(i)->GetGameObject());
        }
        Tick();
    }
};

TEST_F(ScreensDisplayTest, EachSharedDialogIsDrawnInAWindowAndSaved) {
    TakeShots({
        {"tips", [&] { ui.ShowTipsUI("关注成功"); }},
        {"toast", [&] { ui.ShowToastUI("昵称不能为空"); }},
        {"tipsone", [&] { ui.ShowTipsOneUI("网络已断开，请重新进入游戏!", std::string("确定")); }},
        {"tipstwo", [&] { ui.ShowTipsTwoUi("确定要退出吗？", "取消", nullptr, "确定", nullptr); }},
        {"busying", [&] { ui.ShowBusyingUI(true, "getuser"); }},
        {"notification",
         [&] {
             GlobalData::NotifyQueue().push_back("恭喜玩家阿黄在排位赛中获得第一名！");
             ui.ShowNotificationUI();
         },
         80, 0.1f},
        {"shortage", [&] { ui.ShowShortageTips(&ui.GetUILayer(UIOrder::popup)->GetTransform(), true); }, 12},
    });
}

TEST_F(ScreensDisplayTest, EachLobbyScreenIsDrawnInAWindowAndSaved) {
    DecodeTables();
    UserData& user = UserData::GetInstance();
    user.SetName(std::string("阿黄"));
    user.SetIcon(1);
    user.SetRank(3);
    user.SetRankstar(2);
    user.SetSkinId(613);
    user.SetBulletId(702);
    user.SetShareRecvNum(10);
    user.SetShareCurRecvNum(30);
    user.SetIsFirstLogin(false);
    // Inside the notices' period, so the notice screen shows its first image.
    NoticeController::Clock = [] { return std::int64_t{1519833600000}; };  // 2018-02-28 16:00 UTC
    const auto items = [] {
        auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
        for (const auto& [id, num] : {std::pair{1, 1200}, std::pair{2, 12}, std::pair{632, 1}}) {
            auto item = std::make_shared<SprotoType::Item>();
            item->SetId(id);
            item->SetNum(num);
            list->push_back(item);
        }
        return list;
    };
    const auto nickname = [&] {
        ui.LoadingLoginUI(nullptr);
        if (engine::GameObject* panel = At(ui.GetUnderUI(UIType::login), "NickNameUI"))
            panel->SetActive(true);
    };
    TakeShots({
        {"login", [&] { ui.LoadingLoginUI(nullptr); }},
        {"nickname", nickname},
        {"main", [&] { ui.ShowMainUI(nullptr); }, 6},
        {"notice", [&] { ui.ShowNoticeUI(); }, 20},
        {"settings", [&] { ui.ShowSettingUI(); }, 12},
        {"guide", [&] { ui.ShowGuides(); }, 15},
        {"share", [&] { ui.ShowShare(); }},
        {"sharetips", [&] { ui.ShowShareTips(); }},
        {"description", [&] { ui.ShowDescription(); }, 6},
        {"obtain", [&] { ui.ShowObtain(items()); }, 12},
        {"shortage-coins",
         [&] { ui.ShowShortageTips(&ui.GetUILayer(UIOrder::popup)->GetTransform(), false); }, 12},
    });
    NoticeController::Clock = nullptr;
}

TEST_F(ScreensDisplayTest, TheBagTheWishingWellMidThrowAndTheWheelAreDrawnAndSaved) {
    DecodeTables();
    InstallShopServices();
    UserData& user = UserData::GetInstance();
    const auto items = [](std::vector<std::pair<std::int64_t, std::int64_t>> pairs) {
        auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
        for (const auto& [id, num] : pairs) {
            auto item = std::make_shared<SprotoType::Item>();
            item->SetId(id);
            item->SetNum(num);
            list->push_back(item);
        }
        return list;
    };
    user.SetUserItem(items({{1, 12500},
                            {2, 320},
                            {613, 1},
                            {614, 1},
                            {615, 1},
                            {616, 1},
                            {702, 1},
                            {703, 1},
                            {640, 1},
                            {641, 1},
                            {730, 3},
                            {731, 2},
                            {732, 1}}));
    user.SetSkinId(614);
    user.SetBulletId(702);
    user.SetShadow(640);
    const auto wishing = [&] {
        ui.ShowWishingUI();
        Tick(2);
        engine::GameObject* root = ui.GetUnderUI(UIType::wishing);
        if (auto* well = root ? root->GetComponent<WishingMethod>() : nullptr)
            well->onClickEvent(well->bt_silvery.Get());
        Tick(2);
        do
            ui.ShowBusyingUI(false);  // no server here: the wish only flies
        while (ui.BusyCount() > 0);
    };
    const auto wishingReward = [&] {
        ui.ShowWishingUI();
        Tick(2);
        engine::GameObject* root = ui.GetUnderUI(UIType::wishing);
        if (auto* well = root ? root->GetComponent<WishingMethod>() : nullptr) {
            if (well->wishingui)
                well->wishingui->SetActive(false);
            well->ObtainLotteryAction(2, 20);
            well->onLoadingSpirit();
        }
    };
    const auto wheel = [&] {
        ui.ShowTreasureUI();
        Tick(2);
        engine::GameObject* root = ui.GetUnderUI(UIType::treasure);
        auto* treasure = root ? root->GetComponent<TreasureUI>() : nullptr;
        if (treasure == nullptr)
            return;
        const auto slots = items({{1, 100},
                                  {801, 1},
                                  {2, 5},
                                  {730, 1},
                                  {1, 300},
                                  {806, 2},
                                  {2, 10},
                                  {731, 1},
                                  {1, 500},
                                  {812, 2},
                                  {2, 20},
                                  {732, 1},
                                  {1, 1000},
                                  {815, 3},
                                  {2, 50},
                                  {804, 1}});
        treasure->OnInfo(*slots, 1, 0);
        const auto prizes = items({{2, 5}, {806, 2}, {731, 1}, {1, 1000}, {815, 3}});
        treasure->OnTurn(3, *prizes, 12500, 221);
        Tick(2);
        do
            ui.ShowBusyingUI(false);  // no server here: the slots are given above
        while (ui.BusyCount() > 0);
    };
    TakeShots({
        {"bag", [&] { ui.ShowPackUI(); }, 12},
        {"wishing", [&] { ui.ShowWishingUI(); }, 6},
        {"wishing-throw", wishing, 12},
        {"wishing-reward", wishingReward, 100},
        {"wheel", wheel, 150},
    });
}

}  // namespace

// The X, GL and D-Bus libraries behind the window keep some memory to the end of the process: not
// the client's leaks, and this suite checks pictures, not memory (the launcher's display test runs
// its client without the leak check likewise). The suite leaves without the exit-time leak check;
// every other suite keeps it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
