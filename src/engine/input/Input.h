// Input: the keyboard, the mouse, touches, typed text, and the virtual axes and buttons that the
// game reads.
//
// Frames: an input fed between two frames, or during a frame, counts for the next frame: "went
// down this frame" (GetButtonDown, GetKeyDown, GetMouseButtonDown) is true during the whole frame
// after the one in which the press arrived, whatever the order of components in it, and a press
// and release that both arrive before a frame are still seen as one press. Without an Engine the
// frame count is 0.
//
// Virtual buttons ("Jump", "Attack", "Skill", or any name) are pressed by code (the on-screen
// controls, tests) with PressButton / ReleaseButton and by the keys bound to them; a button is
// held while any of its sources holds it. Virtual axes ("Horizontal", "Vertical", or any name) take
// an analog value from an on-screen control (SetAxis) or, while that is 0, the bound keys (-1, 0 or
// 1). GetAxisRaw quantises to -1, 0 or 1: values beyond kAxisDeadZone give their sign, others 0.
//
// Key bindings: Horizontal: Left / A -1, Right / D +1; Vertical: Down / S -1, Up / W +1;
// Jump: Space, K; Attack: J; Skill: L.
//
// Positions (mouse, touches) are screen points: pixels from the lower-left corner, y up
// (engine/core/Screen.h).
//
// Main thread only. Process-wide state; ResetForTests clears it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The keys the client knows (the SDL translation maps the others to None).
enum class KeyCode : int {
    None = 0,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space = ' ',
    Return = 256,
    Escape,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int64_t fingerId = 0;
    Vector2 position;       // screen point
    Vector2 deltaPosition;  // since the last event of this finger
    TouchPhase phase = TouchPhase::Began;
};

// One input event as it arrived, for the interface's event system (in arrival order).
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, PointerDown, PointerUp, PointerMove, Text, Wheel };
    Kind kind = Kind::PointerMove;
    KeyCode key = KeyCode::None;
    int button = 0;          // mouse button 0 left, 1 right, 2 middle; touches: 0
    std::int64_t pointerId;  // -1 the mouse, else the finger id
    Vector2 position;        // screen point
    Vector2 wheel;           // scroll amount (Wheel)
    std::string text;        // UTF-8 (Text)
};

class Input {
public:
    static constexpr float kAxisDeadZone = 0.2f;

    // Virtual buttons.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static void PressButton(std::string_view name);
    static void ReleaseButton(std::string_view name);

    // Virtual axes: the analog value (-1..1) and the quantised one (-1, 0 or 1).
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    // The on-screen control's value, clamped to -1..1 (0 gives the axis back to the keys).
    static void SetAxis(std::string_view name, float value);

    // Keys.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // The mouse: buttons 0 left, 1 right, 2 middle.
    static Vector2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Touches now on the screen, and those that ended since the last frame.
    static int TouchCount();
    static Touch GetTouch(int index);

    // Text typed for the next frame (UTF-8), and the text-entry switch the input fields use.
    static std::string InputString();
    static void StartTextInput();
    static void StopTextInput();
    static bool TextInputActive();

    // Feeding, from the platform's events (SdlInput.h) or from tests.
    static void FeedKey(KeyCode key, bool down);
    static void FeedMouseMove(Vector2 position);
    static void FeedMouseButton(int button, bool down, Vector2 position);
    static void FeedWheel(Vector2 amount);
    static void FeedTouch(std::int64_t fingerId, TouchPhase phase, Vector2 position);
    static void FeedText(std::string_view utf8);

    // Listeners see every fed event in arrival order (the interface's event system). Returns a token.
    using Listener = std::function<void(const InputEvent&)>;
    static std::uint64_t AddListener(Listener listener);
    static void RemoveListener(std::uint64_t token);
    // What StartTextInput / StopTextInput also switch (the platform's text entry); none by default.
    static void SetTextInputHook(std::function<void(bool active)> hook);

    static void ResetForTests();
};

}  // namespace engine
