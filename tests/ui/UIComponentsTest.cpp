// ImageFitterText's size estimate and following, and UIDepth's sorting.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

#include "ScreenTestSupport.h"
#include "ui/UIComponents.h"

namespace {

// Checks how ImageFitterText sizes a background image from its child label, and how UIDepth
// spreads one order value. Fitter builds the background and label under the fixture's canvas, and
// nothing is measured until Tick runs a frame, so the tests set fields first, tick, then read
// sizes. Where a label is found, the image is expected to be the text size plus a padding of 32 by
// 8. The UIDepth test builds its own objects and looks at a canvas in one half and at sprite
// renderers in the other.
class UIComponentsTest : public ScreenTest {
protected:
    // A background image with a label child of the given width (canvas pixels) and text.
    ImageFitterText* Fitter(float labelWidth, const std::string& text, bool useTextScale = true) {
        engine::GameObject* bg = engine::GameObject::Create("Bg", &m_Canvas->GetTransform());
        bg->AddComponent<engine::RectTransform>()->SetSizeDelta({10, 10});
        bg->AddComponent<engine::Image>();
        engine::GameObject* label = engine::GameObject::Create("Label", &bg->GetTransform());
        label->AddComponent<engine::RectTransform>()->SetSizeDelta({labelWidth, 30});
        // The two axes get different scales so that a skipped or swapped factor shows: a 30 by 30
        // label must come out as 15 by 60.
        label->GetTransform().SetLocalScale({0.5f, 2.0f, 1.0f});
        auto* t = label->AddComponent<engine::Text>();
        t->SetFontSize(20);
        t->SetText(text);
        auto* fitter = bg->AddComponent<ImageFitterText>();
        fitter->useTextScale = useTextScale;
        return fitter;
    }
    static engine::Text& Label(ImageFitterText& f) { return *f.targetText; }
    static engine::Vector2 Preferred(ImageFitterText& f) {
        return {Label(f).PreferredWidth(), Label(f).PreferredHeight()};
    }
};

// The estimate is characters times the font size of 20, halved for Latin text: "abcd" gives 4 x 20
// / 2 = 40, and two Chinese characters give 2 x 20 = 40. The label's rectangle counts once the
// estimate reaches its width, equality included, as "abc" at 30 shows.
TEST_F(UIComponentsTest, TheSizeEstimateUsesTheLabelOnlyWhenTheTextWouldFillIt) {
    struct Case {
        const char* name;
        float width;
        std::string text;
        bool useTextScale;
        bool scaledRect;  // true: the label's rectangle x textScale; false: the preferred size
    };
    const std::vector<Case> cases = {
        {"four Latin letters estimate 40 (halved), below 100", 100, "abcd", true, false},
        {"two Chinese characters estimate 40 (not halved), below 100", 100, "钻石", true, false},
        {"40 reaches a label 30 wide", 30, "abcd", true, true},
        {"two Chinese characters reach 30 too", 30, "钻石", true, true},
        {"three Latin letters estimate 30: reaches 30", 30, "abc", true, true},
        {"one Latin letter estimates 10", 30, "a", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFitterText* f = Fitter(c.width, c.text, c.useTextScale);
        Tick();  // Start
        ASSERT_TRUE(f->targetText);
        EXPECT_EQ(f->textScale, (engine::Vector2{0.5f, 2.0f}));
        // For a 30 wide label that is filled, this is 30 x 0.5 by 30 x 2, so 15 by 60, and the
        // image becomes 47 by 68.
        const engine::Vector2 expected =
            c.scaledRect ? engine::Vector2{c.width * 0.5f, 30 * 2.0f} : Preferred(*f);
        EXPECT_EQ(f->GetTextPreferredSize(), expected);
        EXPECT_EQ(f->imageRectTrans->Size(), expected + engine::Vector2(32, 8));
        engine::Object::Destroy(&f->GetGameObject());
        Tick();
    }
    // With useTextScale off the rectangle is returned unscaled, 30 by 30, although the label still
    // has its 0.5 by 2 scale.
    ImageFitterText* plain = Fitter(30, "abcd", false);
    Tick();
    EXPECT_EQ(plain->GetTextPreferredSize(), (engine::Vector2{30, 30}))
        << "without the estimate: the rectangle";
    EXPECT_EQ(Label(*plain).HorizontalOverflow(), engine::HorizontalWrapMode::Wrap);
    EXPECT_EQ(Label(*plain).VerticalOverflow(), engine::VerticalWrapMode::Overflow);
}

TEST_F(UIComponentsTest, TheImageFollowsAChangedTextInTheNextFrame) {
    ImageFitterText* f = Fitter(400, "ab");
    Tick();
    const engine::Vector2 before = f->imageRectTrans->Size();
    Label(*f).SetText("a much longer line");
    // Setting the text alone must not resize the image; the fitter picks the change up in the next
    // frame and stores the new size in lastTextSize.
    EXPECT_EQ(f->imageRectTrans->Size(), before);
    Tick();
    EXPECT_EQ(f->imageRectTrans->Size(), Preferred(*f) + engine::Vector2(32, 8));
    EXPECT_GT(f->imageRectTrans->Size().x, before.x);
    EXPECT_EQ(f->lastTextSize, Preferred(*f));
}

TEST_F(UIComponentsTest, WithoutALabelTheFitterLogsAndLeavesTheImage) {
    engine::GameObject* bg = engine::GameObject::Create("Bg", &m_Canvas->GetTransform());
    bg->AddComponent<engine::RectTransform>()->SetSizeDelta({10, 10});
    bg->AddComponent<engine::Image>();
    auto* fitter = bg->AddComponent<ImageFitterText>();
    engine::LogCapture log;
    // Two frames are run, so a fitter without a label has to get through a later frame as well as
    // its first. The size stays 10 by 10, which shows that the padding is not applied either.
    Tick(2);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "请检查，目标Text是否为null：null,目标Image是否为null:Bg"));
    EXPECT_EQ(fitter->GetTextPreferredSize(), (engine::Vector2{0, 0}));
    EXPECT_EQ(engine::GetRectTransform(*bg)->Size(), (engine::Vector2{10, 10}));
}

TEST_F(UIComponentsTest, UIDepthSortsItsCanvasOrItsRenderers) {
    engine::GameObject* panel = engine::GameObject::Create("Panel", &m_Canvas->GetTransform());
    panel->AddComponent<engine::RectTransform>();
    auto* depth = panel->AddComponent<UIDepth>();
    depth->order = 7;
    Tick();
    auto* canvas = panel->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << "a canvas is added";
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 7);

    engine::GameObject* effect = engine::GameObject::Create("Effect");
    auto* own = effect->AddComponent<engine::SpriteRenderer>();
    engine::GameObject* child = engine::GameObject::Create("Child", &effect->GetTransform());
    auto* below = child->AddComponent<engine::SpriteRenderer>();
    engine::GameObject* hidden = engine::GameObject::Create("Hidden", &effect->GetTransform());
    auto* inactive = hidden->AddComponent<engine::SpriteRenderer>();
    hidden->SetActive(false);
    auto* world = effect->AddComponent<UIDepth>();
    // With isUI off no canvas is added; the order goes to the renderers on the object and its
    // active children instead.
    world->isUI = false;
    world->order = 3;
    Tick();
    EXPECT_EQ(own->SortingOrder(), 3);
    EXPECT_EQ(below->SortingOrder(), 3);
    EXPECT_EQ(inactive->SortingOrder(), 0) << "inactive objects keep theirs";
    EXPECT_EQ(effect->GetComponent<engine::Canvas>(), nullptr);
}

}  // namespace
