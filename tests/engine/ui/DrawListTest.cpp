/*
 * Checks the flat list of draw items that the UI system builds from the widget tree, without
 * drawing anything. A test places widgets in canvas units around the centre of the canvas, calls
 * BuildDrawList, and compares the items with window pixels counted from the top left. Mesh items
 * point into a vertex array shared by the list, texts carry their own string, size and rectangle,
 * and clip items switch clipping on and off for what follows them.
 */
#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/ui/Mask.h"

#include "UITestSupport.h"

namespace {

using engine::UIDrawKind;
using engine::Vector2;

class DrawListTest : public UITest {};

std::shared_ptr<const engine::Sprite> Picture(int w, int h) {
    // Every byte is 255, so the picture is opaque white and any tint comes from the widget's
    // colour.
    return std::make_shared<engine::Sprite>(
        "pic", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255));
}

TEST_F(DrawListTest, ImagesAndTextsComeInHierarchyOrderInWindowPixels) {
    engine::Image* bg = MakeImage("Bg", Root(), {0, 0}, {200, 100});
    bg->SetSprite(Picture(8, 8));
    bg->SetColor({1, 0, 0, 0.5f});
    engine::Text* label =
        MakeRect("Label", bg->GetTransform(), {0, 0}, {200, 100})->AddComponent<engine::Text>();
    label->SetText("OK");
    label->SetFontSize(20);
    label->SetAlignment(engine::TextAnchor::UpperLeft);

    const engine::UIDrawList& list = engine::UISystem::Get().BuildDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    const engine::UIDrawItem& quad = list.items[0];
    EXPECT_EQ(quad.kind, UIDrawKind::Mesh);
    EXPECT_EQ(quad.sprite, bg->Sprite());
    EXPECT_EQ(quad.vertexCount, 4u);
    EXPECT_EQ(quad.indexCount, 6u);
    // firstVertex is an offset into the list's shared vertex array, not into one belonging to the
    // item.
    const engine::UIVertex& topLeft = list.vertices[quad.firstVertex];
    // On the 1280 x 720 canvas the centre is (640, 360); half of 200 x 100 taken off gives (540,
    // 310).
    EXPECT_EQ(topLeft.position, (Vector2{540, 310}));  // window pixels: y counts from the top
    EXPECT_EQ(topLeft.uv, (Vector2{0, 0}));
    EXPECT_EQ(topLeft.color, (engine::Color{1, 0, 0, 0.5f}));

    const engine::UIDrawItem& text = list.items[1];
    EXPECT_EQ(text.kind, UIDrawKind::Text);
    EXPECT_EQ(text.text, "OK");
    EXPECT_EQ(text.pixelSize, 20);
    EXPECT_EQ(text.rect.x, 540.0f);
    EXPECT_EQ(text.rect.y, 310.0f);
    // The width is that of the text itself, not the 200 of its box.
    EXPECT_FLOAT_EQ(text.rect.width, label->PreferredWidth());
}

TEST_F(DrawListTest, TheCanvasScaleReachesQuadsAndFontSizes) {
    engine::Screen::SetSize(2560, 1440);
    engine::Text* label = MakeRect("Label", Root(), {0, 0}, {200, 100})->AddComponent<engine::Text>();
    label->SetText("Scaled");
    label->SetFontSize(20);
    const engine::UIDrawList& list = engine::UISystem::Get().BuildDrawList();
    ASSERT_EQ(list.items.size(), 1u);
    // The screen is twice the 1280 x 720 reference, so font size 20 becomes 40, and half the box
    // width, 100, becomes 200 pixels left of the centre at 1280.
    EXPECT_EQ(list.items[0].pixelSize, 40);
    EXPECT_EQ(list.items[0].rect.x, 1280.0f - 200.0f);
}

TEST_F(DrawListTest, AMaskClipsWhatIsBelowIt) {
    engine::Image* view = MakeImage("Viewport", Root(), {0, 0}, {100, 100});
    view->GetGameObject().AddComponent<engine::Mask>()->SetShowMaskGraphic(false);
    MakeImage("Row", view->GetTransform(), {0, 0}, {300, 20});
    MakeImage("After", Root(), {0, 0}, {10, 10});
    const engine::UIDrawList& list = engine::UISystem::Get().BuildDrawList();
    // Clip on, the row, clip off, the later image. The mask's own graphic is hidden and adds no
    // mesh, and clipping must end before "After", which is outside the mask.
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].kind, UIDrawKind::Clip);
    EXPECT_TRUE(list.items[0].clipEnabled);
    EXPECT_EQ(list.items[0].clipRect, (engine::UIRect{590, 310, 100, 100}));
    EXPECT_EQ(list.items[1].kind, UIDrawKind::Mesh);
    EXPECT_EQ(list.items[2].kind, UIDrawKind::Clip);
    EXPECT_FALSE(list.items[2].clipEnabled);
    EXPECT_EQ(list.items[3].kind, UIDrawKind::Mesh);
}

TEST_F(DrawListTest, FillsShrinkTheDrawnPart) {
    engine::Image* bar = MakeImage("Bar", Root(), {0, 0}, {200, 20});
    bar->SetType(engine::ImageType::Filled);
    bar->SetFillMethod(engine::FillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    const engine::UIDrawList& list = engine::UISystem::Get().BuildDrawList();
    ASSERT_EQ(list.items.size(), 1u);
    const engine::UIVertex* v = &list.vertices[list.items[0].firstVertex];
    // A quarter of 200 is 50. The texture coordinate stops at 0.25 as well, so the picture is cut
    // off and not squeezed.
    EXPECT_EQ(v[1].position.x - v[0].position.x, 50.0f);
    EXPECT_EQ(v[1].uv.x, 0.25f);

    struct Case {
        float fill;
        std::uint32_t triangles;
    };
    bar->SetFillMethod(engine::FillMethod::Radial360);
    // The counts fit a fan around the centre: 0.1 passes no corner of the box and needs one
    // triangle, 0.25 passes one corner and 0.5 two, each adding a triangle. A full image is a
    // plain quad of two.
    for (const Case& c : {Case{0.1f, 1}, Case{0.25f, 2}, Case{0.5f, 3}, Case{1.0f, 2}}) {
        bar->SetFillAmount(c.fill);
        const engine::UIDrawList& radial = engine::UISystem::Get().BuildDrawList();
        ASSERT_EQ(radial.items.size(), 1u) << c.fill;
        EXPECT_EQ(radial.items[0].indexCount / 3, c.triangles) << c.fill;
    }
    bar->SetFillAmount(0.0f);
    EXPECT_TRUE(engine::UISystem::Get().BuildDrawList().items.empty());
}

}  // namespace

namespace {

TEST_F(DrawListTest, TheOverrideSpriteWinsAndNativeSizeFollowsIt) {
    engine::Image* icon = MakeImage("Icon", Root(), {0, 0}, {10, 10});
    const auto own = Picture(8, 8);
    const auto loaded = Picture(95, 115);
    icon->SetSprite(own);
    icon->SetOverrideSprite(loaded);
    // Called after the override is set, so the size comes from the 95 x 115 picture and not from
    // the 8 x 8 one.
    icon->SetNativeSize();
    EXPECT_EQ(icon->GetRectTransform()->Size(), (Vector2{95, 115}));
    EXPECT_EQ(icon->PreferredWidth(), 95.0f);
    EXPECT_EQ(engine::UISystem::Get().BuildDrawList().items[0].sprite, loaded);
    icon->SetOverrideSprite(nullptr);  // the template's own picture again
    EXPECT_EQ(engine::UISystem::Get().BuildDrawList().items[0].sprite, own);
}

}  // namespace
