/*
 * Checks how an orthographic camera converts between world units and screen pixels, how its
 * visible area follows from size and aspect, and how the main camera is chosen. The conversions
 * run from a table in both directions. Screen size is global state that feeds the aspect, so tests
 * that depend on it set it first.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

#include "RenderTestSupport.h"

namespace {

using engine::Vector3;

// The tolerance absorbs float rounding in the projection; the label tells which table row failed.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << label;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << label;
}

TEST_F(RenderTest, AnOrthographicCameraMapsTheWorldToTheScreenAndBack) {
    struct Case {
        const char* label;
        int screenW, screenH;
        engine::Rect viewport;
        Vector3 cameraAt;
        float size;
        Vector3 world;
        Vector3 screen;  // lower-left origin, z = distance in front of the camera
    };
    // The upper-right row, traced: (28 - 20 + 8) * 100 = 1600 across, (14.5 - 10 + 4.5) * 100 =
    // 900 up, and depth 5 - (-10) = 15.
    const Case cases[] = {
        // 16 x 9 units on a 1600 x 900 screen: 100 pixels a unit, the camera's position in the middle.
        {"centre", 1600, 900, {0, 0, 1, 1}, {20, 10, -10}, 4.5f, {20, 10, 0}, {800, 450, 10}},
        {"lower-left corner", 1600, 900, {0, 0, 1, 1}, {20, 10, -10}, 4.5f, {12, 5.5f, 0}, {0, 0, 10}},
        {"upper-right corner", 1600, 900, {0, 0, 1, 1}, {20, 10, -10}, 4.5f, {28, 14.5f, 5}, {1600, 900, 15}},
        // The same view in the right half of a wider screen.
        {"right-half viewport",
         3200,
         900,
         {0.5f, 0, 0.5f, 1},
         {20, 10, -10},
         4.5f,
         {12, 5.5f, 0},
         {1600, 0, 10}},
        // The aspect follows the screen: 2:1 shows twice as wide as high.
        {"wide screen", 200, 100, {0, 0, 1, 1}, {0, 0, -10}, 5.0f, {-10, 5, 0}, {0, 100, 10}},
    };
    // One camera serves all rows, so each pass sets screen, position, size and viewport anew.
    auto* camera = MakeCamera("Main Camera");
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.screenW, c.screenH);
        camera->GetTransform().SetPosition(c.cameraAt);
        camera->SetOrthographicSize(c.size);
        camera->SetViewportRect(c.viewport);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, c.label);
        // The way back needs the depth in z: 15 in front of a camera at z = -10 gives world z = 5.
        ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, std::string(c.label) + " (back)");
    }
}

TEST_F(RenderTest, TheFrustumOfTheBattleCameraComesFromItsSizeAndAspect) {
    engine::Screen::SetSize(1600, 900);
    auto* camera = MakeCamera("SceneCamera");
    camera->SetOrthographicSize(4.5f);
    // The orthographic size is half the visible height, hence the factor of two.
    const float height = 2.0f * camera->OrthographicSize();
    EXPECT_FLOAT_EQ(height, 9.0f);
    EXPECT_FLOAT_EQ(height * camera->Aspect(), 16.0f);
    camera->SetOrthographicSize(0.0f);  // refused
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 4.5f);
}

TEST_F(RenderTest, MainIsTheCameraNamedMainCameraElseTheFirstByDepth) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto* world = MakeCamera("SceneCamera");
    world->SetDepth(-1.0f);
    auto* late = MakeCamera("Other");
    late->SetDepth(-5.0f);
    // The lowest depth comes first, so -5 wins over -1 although that camera was made later.
    EXPECT_EQ(engine::Camera::Main(), late);
    auto* ui = MakeCamera("Main Camera");
    EXPECT_EQ(engine::Camera::Main(), ui);
    EXPECT_EQ(engine::Camera::AllCameras(), (std::vector<engine::Camera*>{late, world, ui}));
    ui->GetGameObject().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), late) << "an inactive camera is not drawn";
}

}  // namespace
