// Each shared dialog over an empty canvas, drawn as a frame draws it and saved as one picture per
// dialog in the build folder (tests/ui/dialogs/<name>.png), so a person can look at them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"

#include "ScreenTestSupport.h"
#include "ui/Dialogs.h"
#include "ui/UIManager.h"

namespace {

// Shows one shared dialog at a time on the real drawing path, captures the screen and writes it as
// a PNG. SetUp installs the UI drawing and loads the real templates into the fake loader; the test
// then hides the other dialogs, shows one, ticks, captures and saves. The dialogs belong to the
// one UIManager, so leftovers of earlier tests are cleared before the first picture.
class DialogsCaptureTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();

    void SetUp() override {
        ScreenTest::SetUp();
        engine::InstallUI();
        RegisterDialogComponents();
        ui.ClearAllCommonUI();
        // Each call takes one from the count, so the loop ends at 0 whatever an earlier test left.
        while (ui.BusyCount() > 0)
            ui.ShowBusyingUI(false);
        // Templates arrive inside the show call, so a dialog can be checked and drawn straight
        // after it.
        m_Loader.Synchronous = true;
        for (UIType type : {UIType::tips, UIType::tipsone, UIType::tipstwo, UIType::toast, UIType::busying}) {
            const std::string path = ui.TemplatePath(type);
            std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + path);
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            auto node = engine::ParseTemplateText(text.str(), &error);
            ASSERT_TRUE(node) << path << ": " << error;
            m_Loader.Templates[path] = *node;
        }
    }
    void TearDown() override {
        // The drawing is taken out before the base class clears up, the reverse of the order in
        // SetUp.
        engine::UninstallUI();
        ScreenTest::TearDown();
    }
};

TEST_F(DialogsCaptureTest, EachDialogIsDrawnAndSaved) {
    struct Case {
        const char* name;
        std::function<void()> show;
        UIType type;
    };
    const std::vector<Case> cases = {
        {"tips", [&] { ui.ShowTipsUI("关注成功"); }, UIType::tips},
        {"toast", [&] { ui.ShowToastUI("昵称不能为空"); }, UIType::toast},
        {"tipsone", [&] { ui.ShowTipsOneUI("网络已断开，请重新进入游戏!", std::string("确定")); },
         UIType::tipsone},
        {"tipstwo", [&] { ui.ShowTipsTwoUi("确定要退出吗？", "取消", nullptr, "确定", nullptr); },
         UIType::tipstwo},
        {"busying", [&] { ui.ShowBusyingUI(true, "getuser"); }, UIType::busying},
    };
    const std::filesystem::path out = std::filesystem::path(DIALOG_SHOTS_DIR);
    std::filesystem::create_directories(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Case& other : cases)
            ui.HideCommonUI(other.type);
        c.show();
        // Catches a dialog that did not appear before an empty picture is saved for it.
        ASSERT_TRUE(ui.VerifyCommonUI(c.type) && ui.VerifyCommonUI(c.type)->ActiveSelf());
        Tick(1, 0.0f);  // the rising dialogs take their start place
        std::string error;
        const auto shot = engine::CaptureScreen(&error);
        ASSERT_TRUE(shot) << error;
        const std::string file = (out / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
        std::set<std::uint32_t> colours;
        // Every third pixel in both directions is enough to find a second colour, at a ninth of
        // the work.
        for (int y = 0; y < shot->height; y += 3)
            for (int x = 0; x < shot->width; x += 3) {
                const auto p = shot->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 2u) << "something besides the empty canvas is drawn";
        std::printf("dialog picture: %s\n", file.c_str());
        // Balances the show of the busying row; in the other rows the count is already 0 and stays
        // there.
        ui.ShowBusyingUI(false);
    }
}

}  // namespace
