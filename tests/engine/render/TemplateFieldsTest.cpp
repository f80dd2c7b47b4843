/*
 * Checks that cameras, sprites and texts take their settings from template data, and that unusable
 * values do no harm. The first test goes the whole way, from JSON text through the parsed tree to
 * live objects found by path. The last one skips the text and applies fields straight to a camera
 * through its registry entry. The middle test sets a sprite's region in code and reads the result
 * from its bounds.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TextRenderer.h"

#include "RenderTestSupport.h"

namespace {

TEST_F(RenderTest, CamerasSpritesAndTextsComeFromTemplatesWithTheirFields) {
    engine::RegisterRenderComponents();
    std::string error;
    const auto tree = engine::ParseTemplateText(R"({
      "name": "SceneRoot",
      "children": [
        {"name": "SceneCamera", "position": [3, 4, -10], "components": [{"type": "Camera", "fields": {
           "orthographicSize": 4.5, "depth": -1, "cullingMask": 255, "clearFlags": 1,
           "backgroundColor": [0.1, 0.2, 0.3, 1], "rect": [0, 0, 0.5, 1]}}]},
        {"name": "Coin", "components": [{"type": "SpriteRenderer", "fields": {
           "rect": [64, 0, 64, 64], "color": [1, 0.5, 0.5, 0.8], "flipX": true, "pixelsPerUnit": 32,
           "pivot": [0.5, 0], "sortingLayerName": "Actors", "sortingOrder": 7}}]},
        {"name": "Label", "components": [{"type": "TextRenderer", "fields": {
           "text": "金币", "fontSize": 24, "bold": true, "color": [1, 1, 0, 1]}}]},
        {"name": "Bad", "components": [{"type": "SpriteRenderer", "fields": {"rect": [1, 2, 3]}}]}
      ]})",
                                                &error);
    ASSERT_TRUE(tree) << error;
    // Opened before the tree is instantiated, because the warning about the "Bad" object's
    // rectangle is logged during that call.
    engine::LogCapture log;
    engine::InstantiateTree(*tree, "SceneRoot");
    auto* camera = engine::GameObject::Find("SceneRoot/SceneCamera")->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 4.5f);
    EXPECT_FLOAT_EQ(camera->Depth(), -1.0f);
    EXPECT_EQ(camera->CullingMask(), 255u);
    // The template gives clearFlags as the number 1, so this pins which flag that number means in
    // template data.
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::Nothing);
    EXPECT_EQ(camera->ViewportRect(), (engine::Rect{0, 0, 0.5f, 1}));
    auto* coin = engine::GameObject::Find("SceneRoot/Coin")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Region(), (engine::RectInt{64, 0, 64, 64}));
    EXPECT_TRUE(coin->FlipX());
    EXPECT_FLOAT_EQ(coin->PixelsPerUnit(), 32.0f);
    EXPECT_EQ(coin->Pivot(), (engine::Vector2{0.5f, 0}));
    EXPECT_EQ(coin->SortingLayerName(), "Actors");
    EXPECT_EQ(coin->SortingOrder(), 7);
    auto* label = engine::GameObject::Find("SceneRoot/Label")->GetComponent<engine::TextRenderer>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "金币");
    EXPECT_TRUE(label->Bold());
    // A malformed field costs only itself: the "Bad" object still gets its SpriteRenderer, with
    // the region left empty.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rect")) << "a rectangle of three numbers is skipped";
    EXPECT_EQ(engine::GameObject::Find("SceneRoot/Bad")->GetComponent<engine::SpriteRenderer>()->Region(),
              engine::RectInt{});
}

TEST_F(RenderTest, AnAtlasRegionIsDrawnAtItsOwnSizeAndClampedToThePicture) {
    auto* s = MakeSprite("icon", SolidPicture("sheet", 256, 64, 1, 2, 3), 0, 0);
    s->SetSprite(s->GetSprite(), {64, 0, 64, 64});
    // MakeSprite sets one pixel per unit, so bounds read directly as picture pixels.
    EXPECT_FLOAT_EQ(s->GetBounds().Size().x, 64.0f);
    s->SetRegion({240, 0, 64, 64});  // runs off the sheet's right edge
    // The sheet is 256 wide, so a region starting at 240 keeps 256 - 240 = 16 pixels.
    EXPECT_FLOAT_EQ(s->GetBounds().Size().x, 16.0f);
    s->SetSprite(nullptr);
    EXPECT_FLOAT_EQ(s->GetBounds().Size().x, 0.0f);
}

}  // namespace

namespace {

TEST_F(RenderTest, ATemplatesCameraSizeOrViewportThatIsNoNumberDrawsWithTheDefaults) {
    engine::RegisterRenderComponents();
    auto* camera = MakeCamera("Main Camera");
    const auto* type = engine::ComponentRegistry::Instance().Find(typeid(engine::Camera));
    ASSERT_NE(type, nullptr);
    for (const float bad : {-3.0f, 0.0f, std::numeric_limits<float>::infinity()}) {
        // The expected 5 is the size MakeCamera set, so a negative, zero or infinite size must not
        // show up in the camera.
        type->ApplyFields(*camera, {{"orthographicSize", bad}, {"rect", {0, 0, 1, 1}}}, nullptr);
        EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5.0f) << bad;
    }
    // Multiplied by the 200-pixel screen width, 1e38 exceeds what a float can hold (about 3.4e38).
    // The pixel rectangle must still be bounded, and a NaN would fail these comparisons too.
    type->ApplyFields(*camera, {{"rect", {0, 0, 1e38, -1e38}}}, nullptr);
    const engine::Rect pixels = camera->PixelRect();
    EXPECT_GE(pixels.width, 0.0f);
    EXPECT_LE(pixels.width, 200.0f);
    EXPECT_GE(pixels.height, 0.0f);
}

}  // namespace
