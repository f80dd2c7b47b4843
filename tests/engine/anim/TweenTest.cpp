/*
 * Drives tweens frame by frame with fixed time steps and checks the values they write and the
 * callbacks they make. A tween is created with a getter, a setter, an end value and a duration, or
 * by a helper for a transform or a UI element, and then advances only while Tick runs the engine.
 * Step sizes and durations are chosen so that a check falls at a known fraction of a tween. Many
 * checks use linear easing, which makes the expected value a simple proportion. Tweens write to
 * fixture members, test locals and engine objects, so how and when they end matters as much as
 * their values.
 */
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/core/EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Ease;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

class TweenTest : public EngineTest {
public:
    float value = 0.0f;
    // Tweens the fixture's own value. The start isn't passed in: it is read through the getter,
    // which gives the tests control over what the tween starts from.
    engine::ValueTween<float> Value(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

// Four frames bring each tween to 0.4 of its 0.5 s, the fifth to its end, and three more show that
// the completion isn't repeated. The value is reset to 2 for each easing, so reaching 12 is a
// fresh result each time.
TEST_F(TweenTest, EveryEasingReachesItsEndValueAtItsEndTimeAndCallsBackOnce) {
    const Ease eases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,     Ease::InOutQuad,
                          Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic,  Ease::InSine,
                          Ease::OutSine,   Ease::InOutSine, Ease::InBack,      Ease::OutBack,
                          Ease::InOutBack, Ease::InElastic, Ease::OutElastic,  Ease::InOutElastic,
                          Ease::InBounce,  Ease::OutBounce, Ease::InOutBounce, Ease::Flash};
    for (Ease ease : eases) {
        value = 2.0f;
        int completions = 0;
        Value(12.0f, 0.5f).SetEase(ease).OnComplete([&] { ++completions; });
        Tick(4, 0.1f);
        EXPECT_EQ(completions, 0) << static_cast<int>(ease);
        Tick(1, 0.1f);  // 0.5 s after the start
        EXPECT_FLOAT_EQ(value, 12.0f) << static_cast<int>(ease);
        EXPECT_EQ(completions, 1) << static_cast<int>(ease);
        Tick(3, 0.1f);
        EXPECT_EQ(completions, 1) << static_cast<int>(ease);
        EXPECT_FLOAT_EQ(engine::EaseValue(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(engine::EaseValue(ease, 1.0f), 1.0f);
    }
    // Finished tweens leave the active set without being killed.
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    // the shapes the screens rely on
    EXPECT_GT(engine::EaseValue(Ease::OutBack, 0.7f), 1.0f);
    // The "back" curves leave the 0 to 1 range on purpose, so a setter must accept values beyond
    // both ends.
    EXPECT_LT(engine::EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_LE(engine::EaseValue(Ease::OutBounce, 0.5f), 1.0f);
    // 1 - (1 - 0.5)² = 0.75.
    EXPECT_FLOAT_EQ(engine::EaseValue(engine::kDefaultEase, 0.5f), 0.75f);  // OutQuad
}

TEST_F(TweenTest, ATweenStartsInTheNextFrameFromItsFromValueOrTheValueThen) {
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Tweens::Scale(panel->GetTransform(), {1, 1, 1}, 0.2f).From({0.8f, 0.8f, 1}).SetEase(Ease::Linear);
    EXPECT_EQ(panel->GetTransform().LocalScale(), (Vector3{0.5f, 0.5f, 1}));  // until the tween begins
    Tick(1, 0.1f);
    // Halfway from the From value: 0.8 + 0.2 x 0.5 = 0.9. Starting from the panel's own 0.5 would
    // have given 0.75.
    EXPECT_NEAR(panel->GetTransform().LocalScale().x, 0.9f, 1e-5f);

    // made inside a frame: that frame's update does not move it; the value set later in the frame counts
    auto* driver = engine::GameObject::Create("Driver")->AddComponent<Recorder>();
    value = 0.0f;
    driver->onUpdate = [this](Recorder& self) {
        Value(10.0f, 1.0f).SetEase(Ease::Linear);
        // Clearing the callback keeps the driver from making another tween in the next frame.
        self.onUpdate = nullptr;
    };
    Tick(1, 0.1f);  // made in this frame's Update: its Tasks phase leaves it alone
    EXPECT_EQ(value, 0.0f);
    value = 5.0f;
    Tick(1, 0.1f);
    // 5 + (10 - 5) x 0.1 = 5.5. Had the start been read when the tween was made, the result would
    // be 1.
    EXPECT_NEAR(value, 5.5f, 1e-5f);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenSilently) {
    engine::GameObject* notice = engine::GameObject::Create("Notice");
    int calls = 0;
    Tweens::LocalMove(notice->GetTransform(), {0, 300, 0}, 3.0f).OnComplete([&] { ++calls; }).OnUpdate([&] {
        ++calls;
    });
    Tick(2, 0.5f);
    engine::Object::Destroy(notice);  // gone at the end of the next frame
    Tick(1, 0.5f);
    // Taken after the frame in which the object goes away, so calls made up to then don't count.
    // The 5 s that follow would be enough for the 3 s move to complete if it were still running.
    const int before = calls;
    Tick(10, 0.5f);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);

    // a linked owner other than the target
    engine::GameObject* screen = engine::GameObject::Create("Screen");
    // This tween writes to the fixture and has no engine object as its target, so only the link
    // can end it. The 0.5 s of ticks outlast its 0.2 s.
    bool done = false;
    Value(1.0f, 0.2f).SetLink(screen).OnComplete([&] { done = true; });
    engine::Object::Destroy(screen);
    Tick(5, 0.1f);
    EXPECT_FALSE(done);
}

TEST_F(TweenTest, DelaysLoopsAndKill) {
    value = 0.0f;
    // Two yoyo loops go from 0 to 10 and back, ending at the start value after 0.5 + 2 x 1 = 2.5
    // s. The ticks below stop at 0.25, 0.75, 1.75 and 2.5 s.
    auto yoyo = Value(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(2, engine::LoopType::Yoyo);
    Tick(1, 0.25f);
    EXPECT_EQ(value, 0.0f);  // still waiting
    Tick(2, 0.25f);          // 0.25 s into the first loop
    EXPECT_NEAR(value, 2.5f, 1e-4f);
    Tick(4, 0.25f);  // 0.25 s into the way back
    EXPECT_NEAR(value, 7.5f, 1e-4f);
    Tick(3, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FALSE(yoyo.IsActive());

    float alpha = 1.0f;
    int completions = 0;
    // A loop count of -1 repeats without end, so completion is never called. After 1.5 s the
    // second loop is half done, at 0.5, and a plain Kill leaves the value there.
    auto blink = Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0f)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1)
                     .OnComplete([&] { ++completions; });
    Tick(15, 0.1f);  // restarts from 1 each second
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    blink.Kill();
    Tick(5, 0.1f);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    EXPECT_EQ(completions, 0);

    auto jump = Value(3.0f, 10.0f).OnComplete([&] { ++completions; });
    // Kill(true) jumps to the end value and calls completion at once, with no tick in between.
    jump.Kill(true);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ASequenceRunsItsTweensAndCallbacksInOrder) {
    std::vector<std::string> log;
    float a = 0.0f;
    float b = 0.0f;
    engine::Sequence s = Tweens::MakeSequence();
    // The steps take 0.2 + 0.1 + 0.2 = 0.5 s, and the callback takes no time. Its logged
    // a=1.000000 shows that the first tween had reached its end before the callback ran.
    s.Append(Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.2f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("between a=" + std::to_string(a)); })
        .AppendInterval(0.1f)
        .Append(Tweens::To([&] { return b; }, [&](float v) { b = v; }, 2.0f, 0.2f).SetEase(Ease::Linear))
        .OnComplete([&] { log.push_back("done b=" + std::to_string(b)); });
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    Tick(1, 0.1f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, 0.0f);
    Tick(2, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"between a=1.000000"});
    // At 0.4 s the second tween is halfway to 2.
    Tick(1, 0.1f);
    EXPECT_NEAR(b, 1.0f, 1e-5f);
    Tick(3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"between a=1.000000", "done b=2.000000"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, UITweensMoveAnchoredPositionsAndFadeGraphics) {
    engine::GameObject* tips = engine::GameObject::Create("Tips");
    auto* rect = tips->AddComponent<engine::RectTransform>();
    auto* image = tips->AddComponent<engine::Image>();
    rect->SetAnchoredPosition({30, -100});
    bool hidden = false;
    engine::Sequence rise = Tweens::MakeSequence();
    rise.Append(Tweens::AnchorPos(*rect, {0, 160}, 1.5f)).OnComplete([&] {
        tips->SetActive(false), hidden = true;
    });
    Tweens::Fade(*image, 0.0f, 1.0f).SetEase(Ease::Linear);
    // After 1 s the fade is complete while the 1.5 s rise is still under way, which shows that the
    // two run side by side.
    Tick(10, 0.1f);
    EXPECT_NEAR(image->Alpha(), 0.0f, 1e-5f);
    EXPECT_FALSE(hidden);
    Tick(5, 0.1f);
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2{0, 160}));
    EXPECT_TRUE(hidden);
}

// The exception must stop at the tween system: if it left Tick, the test would fail before
// reaching the log check.
TEST_F(TweenTest, ACallbackThatThrowsIsLogged) {
    engine::LogCapture log;
    Value(1.0f, 0.1f).OnComplete([] { throw std::runtime_error("tween boom"); });
    Tick(2, 0.1f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tween boom"));
}

}  // namespace
