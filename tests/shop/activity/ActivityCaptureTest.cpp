// The activity window's two pages and the season reward, drawn as a frame draws them and saved in
// the build folder (tests/shop/activity/shots/<name>.png), so a person can look at them.
#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"

#include "../ShopPictureLoader.h"
#include "ActivityFixture.h"
#include "shop/SeasonRewardMethod.h"
#include "shop/SignInOfWeek.h"
#include "ui/UIType.h"

namespace {

// Renders the activity window's pages and the season reward and writes each as a PNG. The picture
// loader wraps the fixture's held loader, so templates still come from there while textures are
// read from disk. Shot runs two frames, captures the screen, saves it and checks that it isn't
// nearly blank. The test opens the screens one after another in a single server session.
class ActivityCaptureTest : public ActivityFixture {
protected:
    ShopPictureLoader m_Pictures{m_Loader, ART_DIR};

    void SetUp() override {
        ActivityFixture::SetUp();
        // Comes after the base set-up so that this loader is the one in place when the screens
        // load.
        LoadManager::SetLoadAsset(&m_Pictures);
        engine::InstallUI();
    }
    void TearDown() override {
        // Undoes the set-up in reverse order, while the fixture's objects still exist.
        engine::UninstallUI();
        ActivityFixture::TearDown();
    }
    void Shot(const char* name) {
        Tick(2);
        std::string error;
        const auto shot = engine::CaptureScreen(&error);
        ASSERT_TRUE(shot) << error;
        const std::filesystem::path out(ACTIVITY_SHOTS_DIR);
        std::filesystem::create_directories(out);
        const std::string file = (out / (std::string(name) + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
        std::set<std::uint32_t> colours;
        for (int y = 0; y < shot->height; y += 3)
            for (int x = 0; x < shot->width; x += 3) {
                // Every third pixel in each direction is enough, about one in nine. The three
                // channels are packed into one number so that the set counts distinct colours; an
                // empty frame would give just 1.
                const auto p = shot->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 8u) << name << " shows more than a few flat colours";
        std::printf("activity picture: %s\n", file.c_str());
    }
};

TEST_F(ActivityCaptureTest, TheTaskListTheSignInPageAndTheSeasonReward) {
    StartServer();
    GlobalData::SetServerTime(1797681600000);  // a Saturday noon, UTC
    UIManager::GetInstance().ShowSigninUI();
    Tick();
    engine::GameObject* root = UIManager::GetInstance().GetUnderUI(UIType::signin);
    ASSERT_NE(root, nullptr);
    Tick(30);  // the rows settle and the panel has grown in
    Shot("activity_tasks");
    root->GetComponent<SignInOfWeek>()->onSigninEvent();
    Tick(10);
    Shot("activity_signin");
    // Hidden first so that the window doesn't show in the reward's picture.
    UIManager::GetInstance().HideUI(UIType::signin);
    Tick();
    UserData::GetInstance().SetRankBouns(true);
    UIManager::GetInstance().ShowDanReward();
    Tick();
    // The flag set above is cleared once the server has answered the bonus request, so the picture
    // is taken after the reward has arrived.
    ASSERT_TRUE(WaitReply("recvrankbonus", 1, [] { return !UserData::GetInstance().RankBouns(); }));
    Tick(15);
    Shot("season_reward");
}

}  // namespace
