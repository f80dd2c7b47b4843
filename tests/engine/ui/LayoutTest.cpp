/*
 * Checks where layout groups, size fitters, anchors and the canvas scaler put rectangles. Most
 * tests build a small tree under the root canvas, change settings, run Layout on the UI system and
 * compare sizes or positions. Positions inside a parent run upwards from its pivot, so the fixture
 * converts them to distances from the container's top-left corner, which makes the expected tables
 * readable. The canvas tests change the screen size and rely on a 1280 x 720 reference.
 */
#include <gtest/gtest.h>

#include "engine/ui/Layout.h"

#include "UITestSupport.h"

namespace {

using engine::Vector2;

class LayoutTest : public UITest {
public:
    // A 400 x 300 container at the canvas centre with three children of the given sizes.
    engine::GameObject* Container(std::vector<Vector2> sizes) {
        engine::GameObject* box = MakeRect("Box", Root(), {0, 0}, {400, 300});
        for (std::size_t i = 0; i < sizes.size(); ++i)
            MakeRect("Child" + std::to_string(i), box->GetTransform(), {0, 0}, sizes[i]);
        return box;
    }
    // Each child's rectangle relative to the container's top-left corner: x, y downwards, w, h.
    static std::vector<engine::UIRect> Placed(const engine::GameObject& box) {
        const engine::RectTransform& parent = *engine::GetRectTransform(box);
        const engine::UIRect p = parent.Rect();
        std::vector<engine::UIRect> out;
        for (const auto& child : box.Children()) {
            const engine::RectTransform& c = *engine::GetRectTransform(*child);
            const engine::UIRect r = c.Rect();
            const engine::Vector3 local = c.LocalPosition();
            // The local position is the child's pivot and r is measured from that pivot, so their
            // sum is an edge in the parent's space; y is then flipped. For a 100 x 50 child with
            // its centre at (-145, 118) in the 400 x 300 box: x = -145 - 50 + 200 = 5, y = 150 -
            // (118 + 25) = 7.
            out.push_back({local.x + r.x - p.x, p.YMax() - (local.y + r.YMax()), r.width, r.height});
        }
        return out;
    }
};

TEST_F(LayoutTest, EachLayoutGroupPlacesItsChildren) {
    using R = engine::UIRect;
    struct Case {
        const char* name;
        std::function<void(engine::GameObject&)> setup;
        std::vector<R> expected;
    };
    const std::vector<Vector2> sizes{{100, 50}, {60, 40}, {80, 30}};
    const std::vector<Case> cases{
        {"horizontal, upper left, own sizes",
         [](engine::GameObject& o) {
             // Padding starts the row at x = 5, y = 7. Each next child follows after a width and
             // the spacing: 5 + 100 + 10 = 115, then 115 + 60 + 10 = 185.
             auto* g = o.AddComponent<engine::HorizontalLayoutGroup>();
             g->SetChildForceExpandWidth(false);
             g->SetChildForceExpandHeight(false);
             g->SetSpacing(10);
             g->SetPadding({5, 5, 7, 7});
         },
         {R{5, 7, 100, 50}, R{115, 7, 60, 40}, R{185, 7, 80, 30}}},
        {"horizontal, middle center",
         [](engine::GameObject& o) {
             // The widths add up to 240, so the row starts at (400 - 240) / 2 = 80. Heights are
             // centred one by one: (300 - 50) / 2 = 125, then 130 and 135.
             auto* g = o.AddComponent<engine::HorizontalLayoutGroup>();
             g->SetChildForceExpandWidth(false);
             g->SetChildForceExpandHeight(false);
             g->SetChildAlignment(engine::TextAnchor::MiddleCenter);
         },
         {R{80, 125, 100, 50}, R{180, 130, 60, 40}, R{240, 135, 80, 30}}},
        {"horizontal, controls and expands widths",
         [](engine::GameObject& o) {
             // Force-expand is left as it is here. The children's own sizes no longer matter: each
             // gets a third of the width and the full height.
             auto* g = o.AddComponent<engine::HorizontalLayoutGroup>();
             g->SetChildControlWidth(true);
             g->SetChildControlHeight(true);
         },
         {R{0, 0, 400.0f / 3, 300}, R{400.0f / 3, 0, 400.0f / 3, 300}, R{800.0f / 3, 0, 400.0f / 3, 300}}},
        {"vertical, lower right",
         [](engine::GameObject& o) {
             // The column is 50 + 40 + 30 plus two gaps of 5, 130 in all, so it starts at 300 -
             // 130 = 170. Each x is 400 minus the child's width.
             auto* g = o.AddComponent<engine::VerticalLayoutGroup>();
             g->SetChildForceExpandWidth(false);
             g->SetChildForceExpandHeight(false);
             g->SetChildAlignment(engine::TextAnchor::LowerRight);
             g->SetSpacing(5);
         },
         {R{300, 170, 100, 50}, R{340, 225, 60, 40}, R{320, 270, 80, 30}}},
        {"grid, two columns from the upper left",
         [](engine::GameObject& o) {
             // Cells replace the children's sizes. Columns are 90 + 10 = 100 apart, and the third
             // child wraps to y = 60 + 20 = 80.
             auto* g = o.AddComponent<engine::GridLayoutGroup>();
             g->SetCellSize({90, 60});
             g->SetSpacing({10, 20});
             g->SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
             g->SetConstraintCount(2);
         },
         {R{0, 0, 90, 60}, R{100, 0, 90, 60}, R{0, 80, 90, 60}}},
        {"grid, flexible, upper right corner, centred",
         [](engine::GameObject& o) {
             // Four cells would fit in 400, but three are used, so the 300 they take is centred
             // with 50 on either side. Filling starts from the right: 250, 150, 50.
             auto* g = o.AddComponent<engine::GridLayoutGroup>();
             g->SetCellSize({100, 100});
             g->SetStartCorner(engine::GridLayoutGroup::Corner::UpperRight);
             g->SetChildAlignment(engine::TextAnchor::UpperCenter);
         },
         {R{250, 0, 100, 100}, R{150, 0, 100, 100}, R{50, 0, 100, 100}}},
    };
    for (const Case& c : cases) {
        engine::GameObject* box = Container(sizes);
        c.setup(*box);
        engine::UISystem::Get().Layout();
        const auto placed = Placed(*box);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(placed.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].x, c.expected[i].x, 0.01f) << c.name << " child " << i;
            EXPECT_NEAR(placed[i].y, c.expected[i].y, 0.01f) << c.name << " child " << i;
            EXPECT_NEAR(placed[i].width, c.expected[i].width, 0.01f) << c.name << " child " << i;
            EXPECT_NEAR(placed[i].height, c.expected[i].height, 0.01f) << c.name << " child " << i;
        }
        engine::Object::Destroy(box);
        // Lets the destruction take effect, so the next case starts without the old box.
        Tick();
    }
}

TEST_F(LayoutTest, AFitterGrowsARowToItsChildrenAndInactiveOrIgnoredChildrenAreLeftOut) {
    engine::GameObject* box = Container({{100, 50}, {60, 40}, {80, 30}});
    auto* group = box->AddComponent<engine::HorizontalLayoutGroup>();
    group->SetChildForceExpandWidth(false);
    group->SetSpacing(10);
    auto* fitter = box->AddComponent<engine::ContentSizeFitter>();
    fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    box->Children()[1]->SetActive(false);
    box->Children()[2]->AddComponent<engine::LayoutElement>()->SetIgnoreLayout(true);
    engine::UISystem::Get().Layout();
    // Only the first child counts, and the gaps beside the left-out ones go too: 100, not 100 plus
    // spacing.
    EXPECT_FLOAT_EQ(engine::GetRectTransform(*box)->Size().x, 100.0f);

    box->Children()[1]->SetActive(true);
    engine::UISystem::Get().Layout();
    // The second child is back, the ignored third is not: 100 + 10 + 60 = 170.
    EXPECT_FLOAT_EQ(engine::GetRectTransform(*box)->Size().x, 170.0f);
}

TEST_F(LayoutTest, ATextWithAFitterTakesItsPreferredSize) {
    engine::GameObject* label = MakeRect("Label", Root(), {0, 0}, {10, 10});
    auto* text = label->AddComponent<engine::Text>();
    text->SetFontSize(20);
    text->SetText("Hello world");
    auto* fitter = label->AddComponent<engine::ContentSizeFitter>();
    fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    engine::UISystem::Get().Layout();
    const Vector2 size = engine::GetRectTransform(*label)->Size();
    EXPECT_FLOAT_EQ(size.x, text->PreferredWidth());
    EXPECT_FLOAT_EQ(size.y, text->PreferredHeight());
    // The box began 10 units wide; a single line shows that the text was laid out again at the
    // fitted width.
    EXPECT_EQ(text->CurrentLayout().lines.size(), 1u);
}

TEST_F(LayoutTest, RectTransformOffsetsAnchorsAndLocalPositionAgree) {
    engine::GameObject* panel = MakeRect("Panel", Root(), {0, 0}, {400, 200});
    engine::GameObject* child = MakeRect("Child", panel->GetTransform(), {0, 0}, {0, 0});
    auto* rect = engine::GetRectTransform(*child);
    rect->Stretch();
    EXPECT_EQ(rect->Size(), (Vector2{400, 200}));
    rect->SetOffsetMin({10, 20});
    rect->SetOffsetMax({-30, -40});
    EXPECT_EQ(rect->Size(), (Vector2{360, 140}));
    // The insets leave 400 - 10 - 30 = 360 by 200 - 20 - 40 = 140. They are uneven, so the centre
    // moves by (10 - 30) / 2 = -10 and (20 - 40) / 2 = -10.
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{-10, -10}));

    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetSizeDelta({50, 50});
    rect->SetAnchoredPosition({25, -25});
    // The anchor is now the panel's upper-left corner, (-200, 100) from its centre; adding (25,
    // -25) gives (-175, 75).
    EXPECT_EQ(rect->LocalPosition(), (engine::Vector3{-175, 75, 0}));
    rect->SetLocalPosition({0, 0, 5});  // through the Transform call
    // The same sum backwards: the centre lies (200, -100) from that anchor, and z passes through
    // unchanged.
    EXPECT_EQ(rect->AnchoredPosition3D(), (engine::Vector3{200, -100, 5}));
    // screen pixels: the panel sits at the centre of a 1280 x 720 canvas at scale 1
    EXPECT_EQ(rect->GetScreenCorners()[0], (Vector2{615, 335}));
    EXPECT_TRUE(rect->ContainsScreenPoint({640, 360}));
}

TEST_F(LayoutTest, TheRootCanvasFollowsTheScreenAndItsScaler) {
    engine::Screen::SetSize(1920, 1080);
    engine::UISystem::Get().Layout();
    // 1920 / 1280 = 1.5. The canvas keeps its reference size in its own units, and only the scale
    // grows.
    EXPECT_FLOAT_EQ(m_Canvas->ScaleFactor(), 1.5f);
    EXPECT_EQ(engine::GetRectTransform(*m_Canvas)->Size(), (Vector2{1280, 720}));
    EXPECT_EQ(m_Canvas->ScreenToCanvas({960, 540}), (Vector2{640, 360}));
    auto* scaler = m_Canvas->GetComponent<engine::CanvasScaler>();
    scaler->SetMatchWidthOrHeight(1.0f);
    engine::Screen::SetSize(1000, 1440);  // width 0.78x, height 2x the reference
    // A match of 1 follows the height alone: 1440 / 720 = 2. The factor is read without a Layout
    // call after the resize.
    EXPECT_FLOAT_EQ(m_Canvas->ScaleFactor(), 2.0f);
    scaler->SetMatchWidthOrHeight(0.5f);
    // The two ratios are averaged: 0.5 x 0.78125 + 0.5 x 2 = 1.390625.
    EXPECT_FLOAT_EQ(m_Canvas->ScaleFactor(), 0.5f * 1000.0f / 1280.0f + 0.5f * 2.0f);
    // a zero z-scale on a screen changes nothing in the plane
    engine::GameObject* screen = MakeRect("Screen", Root(), {0, 0}, {100, 100});
    screen->GetTransform().SetLocalScale({1, 1, 0});
    // A zero z-scale makes a full 3D matrix impossible to invert, yet the point at the screen's
    // centre must still convert.
    EXPECT_TRUE(engine::GetRectTransform(*screen)->ScreenToLocal({500, 720}).has_value());
}

TEST_F(LayoutTest, TheRootCanvasIsKeptAcrossSceneLoads) {
    engine::SceneManager::LoadScene("Next");
    EXPECT_NE(engine::GameObject::Find("Canvas"), nullptr);
    // Comparing with m_Canvas shows that it is the same object and that the load left no second
    // root canvas.
    EXPECT_EQ(engine::UISystem::Get().RootCanvases(), std::vector<engine::Canvas*>{m_Canvas});
}

}  // namespace
