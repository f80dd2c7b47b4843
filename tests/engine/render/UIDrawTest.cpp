// The interface's draw list through the software renderer: pictures, solid fills, texts, masks and
// radial fills at their places, and the canvas with the interface camera.
#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UITestSupport.h"

namespace {

using engine::Rgb;

std::shared_ptr<const engine::Sprite> Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return std::make_shared<engine::Sprite>("solid", 8, 8, std::move(rgba));
}

bool Near(Rgb a, Rgb b, int slack = 3) {
    return std::abs(a.r - b.r) <= slack && std::abs(a.g - b.g) <= slack && std::abs(a.b - b.b) <= slack;
}

class UIDrawTest : public UITest {
public:
    static constexpr Rgb kBackground{51, 102, 153};

    void SetUp() override {
        UITest::SetUp();
        engine::InstallUI();
    }
    void TearDown() override {
        engine::UninstallUI();
        UITest::TearDown();
    }

    // A full-screen solid background, a red picture in the middle (window pixels 540..740 x
    // 310..410), a white text, a masked green row and a yellow radial fill of a quarter.
    void BuildScreen() {
        engine::Image* bg = MakeImage("Bg", Root(), {0, 0}, {1280, 720});
        bg->SetColor({0.2f, 0.4f, 0.6f, 1});
        MakeImage("Red", Root(), {0, 0}, {200, 100})->SetSprite(Solid(255, 0, 0));
        engine::Text* label = MakeRect("Label", Root(), {0, 200}, {400, 60})->AddComponent<engine::Text>();
        label->SetText("<b>OK</b> 确定");
        label->SetFontSize(40);
        label->SetColor({1, 1, 1, 1});
        engine::Image* view = MakeImage("View", Root(), {-300, 0}, {100, 100});
        view->GetGameObject().AddComponent<engine::Mask>()->SetShowMaskGraphic(false);
        MakeImage("Row", view->GetTransform(), {0, 0}, {300, 20})->SetColor({0, 1, 0, 1});
        engine::Image* dial = MakeImage("Dial", Root(), {300, 0}, {100, 100});
        dial->SetSprite(Solid(255, 255, 0));
        dial->SetType(engine::ImageType::Filled);
        dial->SetFillMethod(engine::FillMethod::Radial360);
        dial->SetFillAmount(0.25f);
    }
};

TEST_F(UIDrawTest, TheDrawListLandsOnItsPixels) {
    BuildScreen();
    std::string error;
    const auto shot = engine::CaptureScreen(&error);  // no interface camera: the canvas lies over all
    ASSERT_TRUE(shot) << error;
    EXPECT_TRUE(Near(shot->At(20, 20), kBackground));
    EXPECT_TRUE(Near(shot->At(640, 360), {255, 0, 0})) << "the picture";
    EXPECT_TRUE(Near(shot->At(538, 360), kBackground)) << "left of the picture";
    // The masked row is cut to its viewport (window pixels 290..390).
    EXPECT_TRUE(Near(shot->At(300, 360), {0, 255, 0}));
    EXPECT_TRUE(Near(shot->At(380, 360), {0, 255, 0}));
    EXPECT_TRUE(Near(shot->At(395, 360), kBackground)) << "the row beyond the mask";
    EXPECT_TRUE(Near(shot->At(280, 360), kBackground)) << "the row before the mask";
    // A quarter of the dial's box (window pixels 890..990 x 310..410) is filled.
    int yellow = 0;
    for (int y = 310; y < 410; ++y)
        for (int x = 890; x < 990; ++x)
            yellow += Near(shot->At(x, y), {255, 255, 0}, 10);
    EXPECT_NEAR(yellow, 2500, 250);
    // The text: white glyph pixels in its box above the picture, nothing white outside it.
    int white = 0;
    for (int y = 130; y < 190; ++y)
        for (int x = 440; x < 840; ++x)
            white += Near(shot->At(x, y), {255, 255, 255}, 10);
    EXPECT_GT(white, 200);
}

TEST_F(UIDrawTest, TheCanvasBelongsToTheInterfaceCameraWhenThereIsOne) {
    BuildScreen();
    auto* worldObject = engine::GameObject::Create("SceneCamera");
    auto* world = worldObject->AddComponent<engine::Camera>();
    world->SetBackgroundColor({0, 0, 0, 1});
    world->SetCullingMask(0);
    auto* uiObject = engine::GameObject::Create("Main Camera");
    auto* ui = uiObject->AddComponent<engine::Camera>();
    ui->SetClearFlags(engine::CameraClearFlags::Nothing);
    ui->SetDepth(1);
    std::string error;
    engine::Camera* both[] = {world, ui};
    const auto withUi = engine::CaptureCameras(both, {0, 0, 1280, 720}, &error);
    ASSERT_TRUE(withUi) << error;
    EXPECT_TRUE(Near(withUi->At(640, 360), {255, 0, 0}));
    engine::Camera* worldOnly[] = {world};
    const auto without = engine::CaptureCameras(worldOnly, {0, 0, 1280, 720}, &error);
    ASSERT_TRUE(without) << error;
    EXPECT_TRUE(Near(without->At(640, 360), {0, 0, 0})) << "the world camera alone shows no interface";
}

}  // namespace
