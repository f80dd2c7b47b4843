/*
 * Draws small scenes with known geometry into pictures and compares single pixels with colours
 * worked out by hand. Most tests share the scene from BuildWorld, seen at 10 pixels a unit on a
 * 200 x 100 screen with world (0, 0) in the middle. Picture rows count downwards from the top,
 * while capture rectangles count from the lower-left corner, so the expected positions have to be
 * converted between the two. The later tests stack two cameras with an overlay, send a picture
 * through a PNG file, and compare a screen capture with a frame drawn by the render system.
 */
#include <filesystem>

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Layers.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/TextRaster.h"

#include "RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Rgb;

// Has to be installed on the machine: the text test fails without it, it does not skip. Its sample
// text needs both Latin and Chinese glyphs.
constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The slack is per channel, in steps of 0 to 255, and allows for rounding when colours are
// converted or blended.
void ExpectColour(const engine::RgbPicture& picture, int x, int y, Rgb expected, const char* what,
                  int slack = 2) {
    const Rgb got = picture.At(x, y);
    EXPECT_NEAR(got.r, expected.r, slack) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, expected.g, slack) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, expected.b, slack) << what << " at " << x << "," << y;
}

class CaptureTest : public RenderTest {
public:
    // The camera's background of 0.2, 0.4, 0.6 times 255.
    static constexpr Rgb kBackground{51, 102, 153};
    static constexpr Rgb kRed{255, 0, 0};

    // The world: a background camera, a red 4 x 4 square in the middle (device pixels 80..120 x
    // 30..70), a half-transparent blue square over its right edge and a mirrored two-colour bar.
    engine::Camera* BuildWorld() {
        engine::Camera* camera = MakeCamera("SceneCamera");
        camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
        MakeSprite("red", SolidPicture("red", 4, 4, 255, 0, 0), 0.0f, 0.0f);
        // Covers device 110..130 x 40..60, so the red square's edge at 120 leaves one half over
        // red and the other over the background.
        auto* blue = MakeSprite("blue", SolidPicture("blue", 2, 2, 0, 0, 255, 128), 2.0f, 0.0f);
        // Has to be drawn after the red square, or there would be nothing beneath it to blend
        // with.
        blue->SetSortingOrder(1);
        std::vector<std::uint8_t> bar = {0, 255, 0, 255, 255, 255, 0, 255};  // green | yellow
        // World (-7, 3) is device (30, 20): 100 - 70 across and 50 - 30 down, because world y
        // grows upwards and device y downwards.
        auto* flipped = MakeSprite("bar", std::make_shared<engine::Sprite>("bar", 2, 1, bar), -7.0f, 3.0f);
        flipped->SetFlipX(true);
        flipped->GetTransform().SetLocalScale({2, 2, 1});  // 4 x 2 units: device 10..50 x 10..30
        return camera;
    }
};

TEST_F(CaptureTest, ACameraCaptureHasTheSpritesAtTheirPlacesOnTheBackground) {
    engine::Camera* camera = BuildWorld();
    std::string error;
    engine::Camera* cameras[] = {camera};
    const auto picture = engine::CaptureCameras(cameras, {0, 0, 200, 100}, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, 200);
    ASSERT_EQ(picture->height, 100);
    ExpectColour(*picture, 5, 95, kBackground, "background");
    ExpectColour(*picture, 100, 50, kRed, "red square");
    ExpectColour(*picture, 81, 31, kRed, "red square's upper-left pixel");
    ExpectColour(*picture, 78, 50, kBackground, "left of the square");
    ExpectColour(*picture, 100, 71, kBackground, "below the square");
    // Alpha 128 is 128 / 255, about 0.502: red keeps 255 * 0.498 = 127 and blue adds 128.
    ExpectColour(*picture, 115, 50, {127, 0, 128}, "blue at half alpha over red", 3);
    // The same blend over the background: 51 and 102 shrink to 25 and 51, and blue becomes 153 *
    // 0.498 + 128 = 204.
    ExpectColour(*picture, 125, 50, {25, 51, 204}, "blue at half alpha over the background", 3);
    // The bar is mirrored: yellow left, green right.
    ExpectColour(*picture, 20, 20, {255, 255, 0}, "mirrored bar, left half");
    ExpectColour(*picture, 40, 20, {0, 255, 0}, "mirrored bar, right half");
    ExpectColour(*picture, 52, 20, kBackground, "right of the bar");
}

TEST_F(CaptureTest, TurnedAndMirroredSpritesKeepTheirPicturesTheRightWayRound) {
    engine::Camera* camera = MakeCamera("SceneCamera");
    camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
    std::vector<std::uint8_t> bar = {0, 255, 0, 255, 255, 255, 0, 255};  // green | yellow
    auto picture = std::make_shared<engine::Sprite>("bar", 2, 1, bar);
    struct Case {
        const char* label;
        float degrees;
        bool flipX;
        Rgb top, bottom;  // device pixels (170, 40) and (170, 60)
    };
    // An anticlockwise quarter turn takes the left end to the bottom, so green ends below and
    // yellow above. Mirroring acts on the picture before the turn and therefore swaps the two.
    const Case cases[] = {
        {"a quarter turn anticlockwise", 90.0f, false, {255, 255, 0}, {0, 255, 0}},
        {"mirrored, then turned", 90.0f, true, {0, 255, 0}, {255, 255, 0}},
        {"a quarter turn clockwise", -90.0f, false, {0, 255, 0}, {255, 255, 0}},
        {"half a turn and mirrored (as it was, upside down)", 180.0f, true, {}, {}},
    };
    // One sprite serves all rows, so each pass sets both its mirroring and its angle.
    auto* sprite = MakeSprite("bar", picture, 7.0f, 0.0f);
    sprite->GetTransform().SetLocalScale({2, 2, 1});  // 4 x 2 units, turned: device 160..180 x 30..70
    for (const Case& c : cases) {
        sprite->SetFlipX(c.flipX);
        sprite->GetTransform().SetLocalEulerAngles({0, 0, c.degrees});
        engine::Camera* cameras[] = {camera};
        std::string error;
        const auto shot = engine::CaptureCameras(cameras, {0, 0, 200, 100}, &error);
        ASSERT_TRUE(shot) << error;
        // This row's bar lies flat over device 150..190 x 40..60, so it is sampled at its left and
        // right ends, and its top and bottom colours in the table stay unused.
        if (c.degrees == 180.0f) {
            // Lying again: mirrored and turned half round shows green left, yellow right.
            ExpectColour(*shot, 155, 50, {0, 255, 0}, c.label);
            ExpectColour(*shot, 185, 50, {255, 255, 0}, c.label);
            continue;
        }
        ExpectColour(*shot, 170, 40, c.top, c.label);
        ExpectColour(*shot, 170, 60, c.bottom, c.label);
        // A bar that had not turned would cover this pixel; the upright one starts at 160.
        ExpectColour(*shot, 150, 50, kBackground, c.label);
    }
}

TEST_F(CaptureTest, TheRectangleCountsFromTheLowerLeftCornerAndMustLieOnTheScreen) {
    engine::Camera* cameras[] = {BuildWorld()};
    std::string error;
    // The lower-left quarter: device rows 50..99, so the red square's lower part is at the top.
    const auto quarter = engine::CaptureCameras(cameras, {0, 0, 100, 50}, &error);
    ASSERT_TRUE(quarter) << error;
    EXPECT_EQ(quarter->width, 100);
    EXPECT_EQ(quarter->height, 50);
    // Picture row 10 is device row 60, inside the square; row 30 is device row 80, below its lower
    // edge at 70.
    ExpectColour(*quarter, 90, 10, kRed, "red square in the quarter");
    ExpectColour(*quarter, 90, 30, kBackground, "below the square in the quarter");
    // No width, a right edge at 250 on a screen 200 wide, and a negative start.
    for (const engine::RectInt bad :
         {engine::RectInt{0, 0, 0, 10}, engine::RectInt{150, 0, 100, 10}, engine::RectInt{-1, 0, 10, 10}}) {
        // Otherwise a message left by the previous rectangle could satisfy the check.
        error.clear();
        EXPECT_FALSE(engine::CaptureCameras(cameras, bad, &error));
        EXPECT_NE(error.find("not inside"), std::string::npos) << error;
    }
}

TEST_F(CaptureTest, TwoCamerasMakeOnePictureWithTheInterfaceAndItsTextOnTop) {
    TTF_Init();
    TTF_Font* font = TTF_OpenFont(kFont, 20);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    engine::Camera* world = BuildWorld();
    // Leaves the UI layer to the second camera, so the badge cannot come from this one.
    world->SetCullingMask(~engine::Layers::GetMask({"UI"}));
    // Looks at a place 500 units away from the world's sprites. The badge at (509, 4) is 9 right
    // and 4 up from there, which puts its centre at device (190, 10).
    engine::Camera* ui = MakeCamera("Main Camera", 500.0f, 0.0f);
    // Clearing here would wipe out what the world camera has just drawn.
    ui->SetClearFlags(engine::CameraClearFlags::Nothing);
    ui->SetCullingMask(engine::Layers::GetMask({"UI"}));
    auto* badge = MakeSprite("badge", SolidPicture("badge", 2, 2, 255, 255, 255), 509.0f, 4.0f);
    badge->GetGameObject().SetLayer(engine::Layers::NameToLayer("UI"));

    // The interface text, drawn as the canvas of the interface camera would: yellow at (10, 60).
    engine::TextRasterCache cache;
    const auto raster = cache.Get(font, "Ag 中文", TTF_STYLE_BOLD);
    ASSERT_TRUE(raster);
    const float tw = static_cast<float>(raster->Width()), th = static_cast<float>(raster->Height());
    const std::uint64_t overlay =
        engine::RenderOverlays::Add([&](engine::RenderDevice& device, const engine::Camera* c) {
            // The callback is told which camera is being drawn and has to pick its own, or the
            // text would be drawn for the world camera too.
            if (c != ui)
                return;
            // The corners run clockwise from the upper left in device pixels, at the raster's own
            // size. The tint has no blue, which is what the pixel count below looks for.
            device.DrawQuad(raster, {0, 0, raster->Width(), raster->Height()},
                            {engine::Vector2{10, 60}, {10 + tw, 60}, {10 + tw, 60 + th}, {10, 60 + th}},
                            {1, 1, 0, 1});
        });
    std::string error;
    engine::Camera* both[] = {nullptr, world, ui};  // a missing camera is skipped
    const auto picture = engine::CaptureCameras(both, {0, 0, 200, 100}, &error);
    // The callback holds references to locals of this test, so it is removed before the assertion
    // below can leave the function.
    engine::RenderOverlays::Remove(overlay);
    ASSERT_TRUE(picture) << error;
    ExpectColour(*picture, 100, 50, kRed, "the world under the interface");
    ExpectColour(*picture, 195, 5, {255, 255, 255}, "the interface camera's sprite");
    ExpectColour(*picture, 5, 60, kBackground, "left of the text");
    // Glyph shapes depend on the font and their smoothed edges mix with the background, so nearly
    // pure yellow pixels are counted instead of testing fixed positions.
    int yellow = 0;
    for (int y = 60; y < 60 + static_cast<int>(th) && y < 100; ++y)
        for (int x = 10; x < 10 + static_cast<int>(tw); ++x) {
            const Rgb p = picture->At(x, y);
            yellow += p.r > 240 && p.g > 240 && p.b < 20;
        }
    EXPECT_GT(yellow, 40) << "solid glyph pixels of the text";

    // Without the interface camera neither its sprite nor its text is in the picture.
    engine::Camera* worldOnly[] = {world};
    const auto plain = engine::CaptureCameras(worldOnly, {0, 0, 200, 100}, &error);
    ASSERT_TRUE(plain) << error;
    ExpectColour(*plain, 195, 5, kBackground, "no interface sprite");
    // Rasters were requested by font pointer, so the cache drops this font's before it is closed,
    // and the font is closed before the library shuts down.
    cache.Forget(font);
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST_F(CaptureTest, APngFileHoldsThePictureExactly) {
    engine::Camera* cameras[] = {BuildWorld()};
    std::string error;
    const auto picture = engine::CaptureCameras(cameras, {0, 0, 200, 100}, &error);
    ASSERT_TRUE(picture) << error;
    const fs::path dir = fs::temp_directory_path() / ("render-capture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "screenshot.png").string();
    ASSERT_TRUE(engine::SavePng(*picture, file, &error)) << error;
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    const auto back = engine::LoadPng(file, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, picture->width);
    EXPECT_EQ(back->height, picture->height);
    // PNG is lossless, so the bytes have to match without any slack.
    EXPECT_EQ(back->pixels, picture->pixels);

    EXPECT_FALSE(engine::SavePng(*picture, (dir / "no-such-folder" / "x.png").string(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // A picture without pixels is refused even where the path can be written.
    EXPECT_FALSE(engine::SavePng(engine::RgbPicture{}, file, &error));
    EXPECT_TRUE(fs::exists(file)) << "a failed save leaves the earlier file";
    EXPECT_FALSE(engine::LoadPng((dir / "missing.png").string(), &error));
    fs::remove_all(dir);
}

TEST_F(CaptureTest, TheScreenCaptureIsWhatTheFrameDraws) {
    BuildWorld();
    std::string error;
    const auto screen = engine::CaptureScreen(&error);
    ASSERT_TRUE(screen) << error;
    ExpectColour(*screen, 100, 50, kRed, "red square");
    // A frame drawn by a software device reads back the same pixels.
    auto device = engine::SdlRenderDevice::OpenSoftware(200, 100, &error);
    ASSERT_TRUE(device) << error;
    // The system takes over the device. Its size equals the screen's, without which the two pixel
    // buffers could not be equal.
    engine::RenderSystem system(*m_Engine, std::move(device));
    // The request has to come before the tick, because it is the next drawn frame that is kept for
    // TakeReadBack.
    system.RequestReadBack();
    Tick();
    const auto frame = system.TakeReadBack();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels, screen->pixels);
    EXPECT_FALSE(system.TakeReadBack()) << "taken once";
}

}  // namespace
