// The walk in a real window on an X server of the test's own (Xvfb): the same steps as the headless
// walk, each saving the window's pixels as one picture (tests/e2e/walk/<nn>-<step>.png in the build
// folder), so a person can look at every screen the player met. Skipped, with the reason, only
// where Xvfb cannot start.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/SdlRenderDevice.h"

#include "Walk.h"
#include "support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

class WalkDisplayTest : public e2e::Walk {
protected:
    void SetUp() override {
        m_Display = std::make_unique<testsupport::VirtualDisplay>();
        if (m_Display->Display().empty())
            GTEST_SKIP() << "no virtual display: " << m_Display->Error();
        ::setenv("DISPLAY", m_Display->Display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::error_code ignored;
        fs::remove_all(WALK_SHOTS_DIR, ignored);  // only this walk's pictures, numbered in order
        e2e::Walk::SetUp();
    }
    void TearDown() override {
        if (!m_Display->Display().empty())
            e2e::Walk::TearDown();
        m_Display.reset();
    }

    std::unique_ptr<engine::RenderDevice> OpenOutput() override {
        std::string error;
        engine::WindowOptions options;
        options.title = "walk";
        auto device = engine::SdlRenderDevice::OpenWindow(options, &error);
        EXPECT_TRUE(device) << error;
        if (!device)
            return e2e::Walk::OpenOutput();
        return device;
    }

    // The window's pixels of the next frame; more than one flat colour.
    void Shot(const std::string& name) override {
        m_Render->RequestReadBack();
        Frame();
        const auto picture = m_Render->TakeReadBack();
        ASSERT_TRUE(picture) << name;
        const fs::path out(WALK_SHOTS_DIR);
        fs::create_directories(out);
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++m_Shots);
        const std::string file = (out / (prefix + name + ".png")).string();
        std::string error;
        ASSERT_TRUE(engine::SavePng(*picture, file, &error)) << error;
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture->height; y += 3)
            for (int x = 0; x < picture->width; x += 3) {
                const auto p = picture->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 2u) << "not one flat colour: " << file;
        std::printf("walk picture: %s\n", file.c_str());
    }

    std::unique_ptr<testsupport::VirtualDisplay> m_Display;
    int m_Shots = 0;
};

TEST_F(WalkDisplayTest, APlayerWalksTheWholeClientInAWindow) {
    RunWalk();
}

}  // namespace

// The X, GL and D-Bus libraries behind the window keep some memory to the end of the process (as
// for the screens' display suite): this suite leaves without the exit-time leak check.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
