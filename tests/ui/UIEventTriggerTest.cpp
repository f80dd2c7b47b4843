// UIEventTrigger's handler chains and click sound, and the points of UIUtils.CreateCircle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "ScreenTestSupport.h"
#include "foundation/SoundManager.h"
#include "ui/UIEventTrigger.h"

namespace {

// Checks that UIEventTrigger runs its handler chains in the right order around the click sound,
// and that UIUtils lays points out on an arc. The fixture listens to SoundManager and writes each
// played sound into m_Seen, the same list the handlers append to, so one comparison covers both
// what ran and in which order. Most tests call the trigger's pointer methods directly, while one
// goes through the event system and needs a Tick. The circle test is pure arithmetic and uses no
// fixture.
class UIEventTriggerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_Token = SoundManager::GetInstance().AddOnPlay(
            [this](const SoundData& sound) { m_Seen.push_back("sound " + sound.Path()); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to be removed before the fixture goes
        // away; otherwise a sound played in a later test would write into a dead object.
        SoundManager::GetInstance().RemoveOnPlay(m_Token);
        ScreenTest::TearDown();
    }
    engine::GameObject* Target() {
        engine::GameObject* o = engine::GameObject::Create("Target", &m_Canvas->GetTransform());
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
        o->AddComponent<engine::Image>();
        return o;
    }
    std::vector<std::string> m_Seen;
    std::uint64_t m_Token = 0;
};

// Get creates the trigger on the first call and returns the same one afterwards, updating just the
// sound flag. Handlers set in between survive, and a null object gives null back.
TEST_F(UIEventTriggerTest, GetAddsOneTriggerAndOnlyChangesTheSoundFlagLater) {
    engine::GameObject* o = Target();
    UIEventTrigger* trigger = UIEventTrigger::Get(o, true);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsPlaySound());
    trigger->onClick = [this](engine::GameObject*) { m_Seen.push_back("click"); };
    UIEventTrigger* again = UIEventTrigger::Get(o, false);
    EXPECT_EQ(again, trigger);
    EXPECT_FALSE(again->IsPlaySound());
    EXPECT_EQ(again->onClick.size(), 1u) << "the handlers stay";
    EXPECT_EQ(o->GetComponents<UIEventTrigger>().size(), 1u);
    EXPECT_EQ(UIEventTrigger::Get(nullptr, true), nullptr);
}

TEST_F(UIEventTriggerTest, ClicksAndEntersPlayTheSoundFirstOnlyWhenAHandlerIsSet) {
    struct Case {
        const char* name;
        bool sound;
        bool handler;
        std::vector<std::string> seen;
    };
    // A sound is expected once for the click and once for the enter, each just ahead of its
    // handler. With no handler set the trigger stays silent even though the sound flag is on.
    const std::vector<Case> cases = {
        {"sound and handler",
         true,
         true,
         {"sound Sounds/normal/press.mp3", "click", "sound Sounds/normal/press.mp3", "enter"}},
        {"handler without sound", false, true, {"click", "enter"}},
        {"sound without handler: silent", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Seen.clear();
        engine::GameObject* o = Target();
        UIEventTrigger* trigger = UIEventTrigger::Get(o, c.sound);
        if (c.handler) {
            trigger->onClick = [this, o](engine::GameObject* sender) {
                EXPECT_EQ(sender, o);
                m_Seen.push_back("click");
            };
            trigger->onEnter = [this](engine::GameObject*) { m_Seen.push_back("enter"); };
        }
        engine::PointerEventData data;
        trigger->OnPointerClick(data);
        trigger->OnPointerEnter(data);
        trigger->OnPointerExit(data);  // never a sound
        EXPECT_EQ(m_Seen, c.seen);
        engine::Object::Destroy(o);
    }
}

TEST_F(UIEventTriggerTest, ChainsAreReplacedByAssignmentAndGrowByAdding) {
    engine::GameObject* o = Target();
    UIEventTrigger* trigger = UIEventTrigger::Get(o, false);
    // This handler must not run: plain assignment throws away the chain built so far, whereas +=
    // appends to it.
    trigger->onUp = [this](engine::GameObject*) { m_Seen.push_back("old"); };
    trigger->onUp = [this](engine::GameObject*) { m_Seen.push_back("up 1"); };
    trigger->onUp += [this](engine::GameObject*) { m_Seen.push_back("up 2"); };
    engine::PointerEventData data;
    trigger->OnPointerUp(data);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"up 1", "up 2"})) << "only onUp set";
    m_Seen.clear();
    trigger->onPointerUp = [this](engine::PointerEventData&) { m_Seen.push_back("pointer up"); };
    trigger->OnPointerUp(data);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"pointer up", "up 1", "up 2"})) << "onPointerUp first";

    m_Seen.clear();
    // Adding to a chain that was not assigned before works like setting its first handler.
    trigger->onPointerDown +=
        [this](engine::PointerEventData& d) { m_Seen.push_back(d.used ? "used" : "down"); };
    trigger->onSelect = [this](engine::GameObject*) { m_Seen.push_back("select"); };
    trigger->onUpdateSelect = [this](engine::GameObject*) { m_Seen.push_back("update"); };
    trigger->onMove = [this](engine::GameObject*) { m_Seen.push_back("move"); };
    engine::BaseEventData base;
    engine::AxisEventData axis;
    trigger->OnPointerDown(data);
    trigger->OnSelect(base);
    trigger->OnUpdateSelected(base);
    trigger->OnMove(axis);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"down", "select", "update", "move"}));
}

TEST_F(UIEventTriggerTest, APressAndReleaseThroughTheEventSystemClicks) {
    engine::GameObject* o = Target();
    UIEventTrigger::Get(o, true)->onClick = [this](engine::GameObject*) { m_Seen.push_back("click"); };
    // The point is the middle of the 1280 by 720 canvas, where the target is hit. Press and
    // release are both queued before the single Tick, so one frame has to turn the pair into a
    // click.
    auto& events = engine::EventSystem::Get();
    events.InjectPointerDown({640, 360}, engine::EventSystem::Space::Canvas);
    events.InjectPointerUp({640, 360}, engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"sound Sounds/normal/press.mp3", "click"}));
}

TEST(UIUtilsTest, CreateCircleFansOutOnAlternatingSides) {
    struct Case {
        std::int32_t count;
        std::vector<float> angles;
    };
    // With a step of 20 degrees, an odd count starts at 0 and then goes to -20 and 20. An even
    // count has no middle point, so it starts half a step off: 10, -10, then 30, -30. Zero and
    // negative counts give an empty list.
    const std::vector<Case> cases = {
        {-1, {}}, {0, {}}, {1, {0}}, {3, {0, -20, 20}}, {4, {10, -10, 30, -30}},
    };
    const engine::Vector2 center{100, 50};
    const float radius = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<CircleInfo> points = UIUtils::CreateCircle(center, radius, 20, c.count);
        ASSERT_EQ(points.size(), c.angles.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].Angle, c.angles[i]);
            // Angles are measured from straight up, which is why x takes the sine and y the
            // cosine. For 30 degrees the point is 100 - 80 x 0.5 = 60 and 50 + 80 x 0.866, about
            // 119.3.
            const float a = c.angles[i] * 3.14159265f / 180.0f;
            EXPECT_NEAR(points[i].Pos.x, center.x - radius * std::sin(a), 1e-3f);
            EXPECT_NEAR(points[i].Pos.y, center.y + radius * std::cos(a), 1e-3f);
        }
    }
    // One point: straight above the centre.
    const CircleInfo one = UIUtils::CreateCircle(center, radius, 20, 1).at(0);
    EXPECT_NEAR(one.Pos.x, 100, 1e-4f);
    EXPECT_NEAR(one.Pos.y, 130, 1e-4f);
    // Positive angles turn counter-clockwise, to the left; sorted by x the fan reads left to right.
    std::vector<CircleInfo> four = UIUtils::CreateCircle(center, radius, 20, 4);
    // Compare returns a three-way result, so the sort tests for below zero; equal points then give
    // false, which std::sort requires of its predicate.
    std::sort(four.begin(), four.end(),
              [](const CircleInfo& a, const CircleInfo& b) { return UIUtils::Compare(a, b) < 0; });
    EXPECT_FLOAT_EQ(four.front().Angle, 30);
    EXPECT_FLOAT_EQ(four.back().Angle, -30);
    EXPECT_EQ(UIUtils::Compare(four[0], four[0]), 0);
    EXPECT_EQ(UIUtils::Compare(four[1], four[0]), 1);
}

}  // namespace
