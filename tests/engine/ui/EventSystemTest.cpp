/*
 * Checks which widget receives pointer events and in what order. Probes attached to widgets write
 * "name:event" lines into one journal owned by the fixture; a test injects pointer actions, lets
 * Tick process them, and compares the journal. Positions are mostly canvas units around the
 * centre, turned by At into what the event system takes. The last test instead feeds raw mouse,
 * text and key input and relies on the bridge to carry it to a button and an input field.
 */
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"

#include "UITestSupport.h"

namespace {

using engine::Vector2;

class EventSystemTest : public UITest {
public:
    std::vector<std::string> journal;

    // The probes of a test share one journal, so it also shows the order of events between
    // different widgets. It outlives the widgets, which lets a test read it after one is
    // destroyed.
    PointerProbe* Probe(engine::GameObject& o) {
        auto* p = o.AddComponent<PointerProbe>();
        p->journal = &journal;
        return p;
    }
    std::vector<std::string> Only(const std::string& what) const {
        std::vector<std::string> out;
        // Matches the end of an entry: "click" keeps "Front:click" and drops "Front:up". The
        // strict size test demands something before the suffix and keeps the subtraction from
        // wrapping around.
        for (const auto& j : journal)
            if (j.size() > what.size() && j.compare(j.size() - what.size(), what.size(), what) == 0)
                out.push_back(j);
        return out;
    }
};

TEST_F(EventSystemTest, AClickOnOverlappingWidgetsReachesTheTopmost) {
    Probe(MakeImage("Back", Root(), {0, 0}, {200, 200})->GetGameObject());
    Probe(MakeImage("Front", Root(), {50, 0}, {200, 200})->GetGameObject());

    // Back covers x from -100 to 100 and Front from -50 to 150, so 40 lies in both and -80 in Back
    // alone.
    Click({40, 0});   // inside both: Front is drawn later
    Click({-80, 0});  // inside Back only
    EXPECT_EQ(Only("click"), (std::vector<std::string>{"Front:click", "Back:click"}));
}

TEST_F(EventSystemTest, ABlockingOverlayStopsTheClickAndAPassThroughOneDoesNot) {
    Probe(MakeImage("Button", Root(), {0, 0}, {100, 50})->GetGameObject());
    engine::Image* overlay = MakeImage("Overlay", Root(), {0, 0}, {1280, 720});
    overlay->SetColor({0, 0, 0, 0});  // invisible, still a target

    Click({0, 0});
    EXPECT_TRUE(Only("click").empty());

    overlay->SetRaycastTarget(false);
    Click({0, 0});
    EXPECT_EQ(Only("click"), std::vector<std::string>{"Button:click"});
}

TEST_F(EventSystemTest, UpComesBeforeClickAndBothGoToThePressedObject) {
    Probe(MakeImage("Button", Root(), {0, 0}, {100, 50})->GetGameObject());
    Click({0, 0});
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

TEST_F(EventSystemTest, WhatAWidgetDoesNotHandlePassesToItsParent) {
    engine::Image* panel = MakeImage("Panel", Root(), {0, 0}, {400, 400});
    Probe(panel->GetGameObject());
    MakeImage("Icon", panel->GetTransform(), {0, 0}, {50, 50});  // no handlers of its own
    Click({0, 0});
    EXPECT_EQ(Only("click"), std::vector<std::string>{"Panel:click"});
    const engine::PointerEventData* pointer = Events().GetPointer();
    ASSERT_NE(pointer, nullptr);
    // The raycast result still names the icon that was hit, although the panel handled the click.
    EXPECT_EQ(pointer->pointerCurrentRaycast.gameObject->Name(), "Icon");
}

TEST_F(EventSystemTest, ReleasingOverAnotherObjectGivesUpButNoClick) {
    Probe(MakeImage("A", Root(), {-200, 0}, {100, 100})->GetGameObject());
    Probe(MakeImage("B", Root(), {200, 0}, {100, 100})->GetGameObject());
    Events().InjectPointerDown(At({-200, 0}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerUp(At({200, 0}), engine::EventSystem::Space::Canvas);
    // Press and release are handled in one Tick. The release goes to A, which was pressed, before
    // the pointer leaves it; B is merely entered.
    Tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "A:down", "A:up", "A:exit", "B:enter"}));
}

TEST_F(EventSystemTest, MovingThepointerSendsExitThenEnter) {
    Probe(MakeImage("A", Root(), {-200, 0}, {100, 100})->GetGameObject());
    Probe(MakeImage("B", Root(), {200, 0}, {100, 100})->GetGameObject());
    Events().InjectPointerMove(At({-200, 0}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerMove(At({200, 0}), engine::EventSystem::Space::Canvas);
    // Above both images, which reach only from -50 to 50 in y, so B is left and nothing is
    // entered. All three moves wait for one Tick, and each must count: the last position alone
    // would produce no events.
    Events().InjectPointerMove(At({0, 300}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "A:exit", "B:enter", "B:exit"}));
}

TEST_F(EventSystemTest, ANestedCanvasWithOverrideSortingIsOnTopOfLaterSiblings) {
    // Made before "Later", so by hierarchy alone it would lie underneath; the override with order
    // 5 lifts it.
    engine::GameObject* popup = MakeRect("Popup", Root(), {0, 0}, {300, 300});
    auto* canvas = popup->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(5);
    Probe(MakeImage("PopupImage", popup->GetTransform(), {0, 0}, {300, 300})->GetGameObject());
    Probe(MakeImage("Later", Root(), {0, 0}, {300, 300})->GetGameObject());

    Click({0, 0});
    EXPECT_EQ(Only("click"), std::vector<std::string>{"PopupImage:click"});

    canvas->SetOverrideSorting(false);  // back to hierarchy order
    Click({0, 0});
    // The journal still holds the first click, so only its last entry is compared.
    EXPECT_EQ(Only("click").back(), "Later:click");
}

TEST_F(EventSystemTest, AMaskStopsHitsOutsideItsRectangle) {
    engine::Image* viewport = MakeImage("Viewport", Root(), {0, 0}, {100, 100});
    viewport->GetGameObject().AddComponent<engine::Mask>();
    // The viewport itself takes no hits here but still clips its child: the row reaches x = 200,
    // the mask only 50.
    viewport->SetRaycastTarget(false);
    Probe(MakeImage("Row", viewport->GetTransform(), {0, 0}, {400, 40})->GetGameObject());
    Click({0, 0});
    Click({150, 0});  // on the row, outside the mask
    EXPECT_EQ(Only("click"), std::vector<std::string>{"Row:click"});
}

TEST_F(EventSystemTest, WindowPixelsCountFromTheTop) {
    Probe(MakeImage("Top", Root(), {0, 300}, {100, 100})->GetGameObject());
    // Canvas y 300 above the centre is window y 360 - 300 = 60. Counted from the bottom, the point
    // would miss the image.
    Events().InjectClick({640, 60}, engine::EventSystem::Space::Window);  // 60 px below the window's top
    Tick();
    EXPECT_EQ(Only("click"), std::vector<std::string>{"Top:click"});
}

TEST_F(EventSystemTest, ADestroyedTargetGetsNothingMore) {
    engine::Image* a = MakeImage("A", Root(), {0, 0}, {100, 100});
    Probe(a->GetGameObject());
    Events().InjectPointerDown(At({0, 0}), engine::EventSystem::Space::Canvas);
    Tick();
    engine::Object::Destroy(&a->GetGameObject());
    // Lets the destruction take effect before the release is injected. The release must then
    // produce no up, click or exit.
    Tick();
    Events().InjectPointerUp(At({0, 0}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "A:down"}));
}

}  // namespace

#include "engine/input/Input.h"
#include "engine/ui/UIInputBridge.h"

namespace {

TEST_F(UITest, TheEnginesInputReachesTheUIThroughTheBridge) {
    // Input state is shared by the whole program, so it is reset here and again at the end.
    engine::Input::ResetForTests();
    ASSERT_NE(engine::ConnectUIInput(), 0u);
    auto* button = MakeImage("Ok", Root(), {0, 0}, {100, 40})->GetGameObject().AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    engine::Input::FeedMouseButton(0, true, {640, 360});
    engine::Input::FeedMouseButton(0, false, {640, 360});
    Tick();
    EXPECT_EQ(clicks, 1);

    engine::Image* bg = MakeImage("Field", Root(), {0, 200}, {300, 50});
    auto* label = MakeRect("Text", bg->GetTransform(), {0, 0}, {280, 40})->AddComponent<engine::Text>();
    auto* field = bg->GetGameObject().AddComponent<engine::InputField>();
    field->SetTextComponent(label);
    // The field lies 200 above the centre, so 560 = 360 + 200: these mouse positions count from
    // the bottom, unlike Space::Window above.
    engine::Input::FeedMouseButton(0, true, {640, 560});
    engine::Input::FeedMouseButton(0, false, {640, 560});
    Tick();
    EXPECT_TRUE(engine::Input::TextInputActive());
    engine::Input::FeedText("你好");
    // Backspace must remove one whole character, which is three bytes in UTF-8, and Return ends
    // the editing. Text and keys arrive in one Tick and take effect in the order they were fed.
    engine::Input::FeedKey(engine::KeyCode::Backspace, true);
    engine::Input::FeedKey(engine::KeyCode::Return, true);
    Tick();
    EXPECT_EQ(field->GetText(), "你");
    EXPECT_FALSE(engine::Input::TextInputActive());
    engine::DisconnectUIInput();
    engine::Input::ResetForTests();
}

}  // namespace
