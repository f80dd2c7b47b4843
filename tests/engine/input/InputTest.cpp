/*
 * Feeds the input layer by hand, both directly and through SDL events, and checks what game code
 * reads back. Axes answer as soon as they are fed, while button edges, touches and typed text are
 * checked after a Tick, since they belong to a frame. Listeners receive the translated events as a
 * separate stream. Input, screen size and the quit request are global, so the fixture resets them
 * around each test.
 */
#include <cstring>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/EngineFixture.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace {

using engine::Input;
using engine::KeyCode;

class InputTest : public EngineTest {
public:
    InputTest() {
        Input::ResetForTests();
        // This size turns the normalised touch coordinates and the flipped mouse height into round
        // numbers in the SDL test.
        engine::Screen::SetSize(200, 100);
    }
    ~InputTest() override {
        Input::ResetForTests();
        engine::Screen::ResetForTests();
        engine::Application::ResetForTests();
    }
};

TEST_F(InputTest, TheAnalogAxisIsQuantisedToMinusOneZeroOrOne) {
    struct Case {
        float fed;
        float raw;
        float analog;
    };
    // The raw value turns to 1 just above 0.2: 0.2 still gives 0 and 0.21 gives 1. The analog
    // value is held to -1..1, so 3.0 reads as 1.0, and NaN counts as 0.
    const Case cases[] = {{0.0f, 0, 0},       {0.1f, 0, 0.1f},    {0.2f, 0, 0.2f}, {0.21f, 1, 0.21f},
                          {0.7f, 1, 0.7f},    {1.0f, 1, 1.0f},    {3.0f, 1, 1.0f}, {-0.15f, 0, -0.15f},
                          {-0.5f, -1, -0.5f}, {-9.0f, -1, -1.0f}, {NAN, 0, 0}};
    for (const Case& c : cases) {
        Input::SetAxis("Horizontal", c.fed);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.raw) << c.fed;
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.analog) << c.fed;
    }
    EXPECT_EQ(Input::GetAxisRaw("NoSuchAxis"), 0.0f);
}

TEST_F(InputTest, KeysDriveTheAxesWhileTheOnScreenControlIsAtRest) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal;
        float vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::RightArrow}, 1, 0},
        {{KeyCode::A}, -1, 0},
        {{KeyCode::LeftArrow, KeyCode::D}, 0, 0},  // both ways cancel
        {{KeyCode::W, KeyCode::RightArrow}, 1, 1},
        {{KeyCode::DownArrow}, 0, -1},
    };
    for (const Case& c : cases) {
        // Held keys persist between cases, so without this reset the keys of one case would add to
        // the next.
        Input::ResetForTests();
        for (KeyCode k : c.held)
            Input::FeedKey(k, true);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << c.held.size();
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical) << c.held.size();
    }
    Input::ResetForTests();
    Input::FeedKey(KeyCode::RightArrow, true);
    Input::SetAxis("Horizontal", -0.8f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f) << "the on-screen control wins";
    Input::SetAxis("Horizontal", 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f) << "back to the keys";
}

TEST_F(InputTest, AButtonPressIsSeenAsDownForTheWholeNextFrameOnly) {
    std::vector<std::string> seen;
    Recorder* reader = engine::GameObject::Create("reader")->AddComponent<Recorder>();
    // The state is sampled inside a frame's update, where game code would read it. Each Tick adds
    // one entry, including the first, which gives the leading "-".
    reader->onUpdate = [&](Recorder&) {
        seen.push_back(std::string(Input::GetButtonDown("Jump") ? "down" : "-") +
                       (Input::GetButton("Jump") ? "+held" : "") + (Input::GetButtonUp("Jump") ? "+up" : ""));
    };
    Tick();                      // Start
    Input::PressButton("Jump");  // between frames (an on-screen button, a test)
    Tick();                      // down, held
    Tick();                      // held
    Input::ReleaseButton("Jump");
    Tick();                      // up
    Input::PressButton("Jump");  // a tap: pressed and released before the frame
    Input::ReleaseButton("Jump");
    Tick();  // down and up, not held
    Tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "down+held", "-+held", "-+up", "down+up", "-"}));
}

TEST_F(InputTest, BoundKeysPressTheVirtualButtonsAndEitherSourceHoldsThem) {
    Tick();
    Input::FeedKey(KeyCode::Space, true);
    Input::PressButton("Jump");
    Tick();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Input::FeedKey(KeyCode::Space, false);
    Tick();
    // A button is held while either its key or a code press holds it. Letting go of Space
    // therefore ends the key but gives the button no up edge; that comes once the code press is
    // released too.
    EXPECT_TRUE(Input::GetButton("Jump")) << "still held by code";
    EXPECT_FALSE(Input::GetButtonUp("Jump"));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    Input::ReleaseButton("Jump");
    // J is bound to "Attack" and L to "Skill".
    Input::FeedKey(KeyCode::J, true);
    Input::FeedKey(KeyCode::L, true);
    Tick();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_TRUE(Input::GetButtonDown("Attack"));
    EXPECT_TRUE(Input::GetButtonDown("Skill"));
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e;
    // SDL_Event is a union, so clearing its full size keeps fields that aren't set below from
    // holding garbage.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputTest, SdlEventsBecomeKeysPointerEventsTouchesTextAndTheQuitRequest) {
    std::vector<engine::InputEvent> events;
    const auto token = Input::AddListener([&](const engine::InputEvent& e) { events.push_back(e); });
    Tick();
    EXPECT_TRUE(engine::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_LEFT)));
    EXPECT_TRUE(engine::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_LEFT, 1)));  // a repeat
    // A key without a mapping is reported as not handled, and it doesn't reach the listeners, as
    // the count of five events below shows.
    EXPECT_FALSE(engine::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_F7)));

    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 10;  // 10 pixels below the top of a 100-pixel screen
    engine::HandleSdlEvent(e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    engine::HandleSdlEvent(e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // The two characters take three bytes each in UTF-8, which fits SDL's fixed text buffer
    // together with the terminator.
    std::strcpy(e.text.text, "名字");
    engine::HandleSdlEvent(e);
    Tick();

    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // SDL counts y down from the top while the engine counts up from the bottom, so 10 becomes 100
    // - 10 = 90.
    EXPECT_EQ(Input::MousePosition(), (engine::Vector2{30, 90}));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    // Finger coordinates are fractions of the window: x is 0.25 * 200 = 50, and y is flipped to (1
    // - 0.75) * 100 = 25.
    EXPECT_EQ(Input::GetTouch(0).position, (engine::Vector2{50, 25}));
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::InputString(), "名字");
    ASSERT_EQ(events.size(), 5u) << "the repeat reaches the listeners too";
    EXPECT_EQ(events[0].kind, engine::InputEvent::Kind::KeyDown);
    EXPECT_EQ(events[1].kind, engine::InputEvent::Kind::KeyDown);
    EXPECT_EQ(events[2].kind, engine::InputEvent::Kind::PointerDown);
    // The mouse uses pointer id -1, which keeps it apart from the finger ids.
    EXPECT_EQ(events[2].pointerId, -1);
    EXPECT_EQ(events[3].pointerId, 7);
    EXPECT_EQ(events[4].text, "名字");

    std::memset(&e, 0, sizeof e);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    engine::HandleSdlEvent(e);
    Tick();
    // A lifted finger stays listed for one frame so that its end can be seen, and it is gone in
    // the next.
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_EQ(Input::InputString(), "") << "typed text lasts one frame";
    Tick();
    EXPECT_EQ(Input::TouchCount(), 0);

    EXPECT_FALSE(engine::Application::QuitRequested());
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    engine::HandleSdlEvent(e);
    EXPECT_TRUE(engine::Application::QuitRequested()) << "the window's close button quits";
    // The listener holds a reference to the local events vector, so it must be removed before the
    // test returns.
    Input::RemoveListener(token);
}

}  // namespace
