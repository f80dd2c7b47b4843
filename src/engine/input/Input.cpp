/*
 * Keeps one process-wide input state that the Feed calls write and the Get calls read. A feed
 * stores what is held, stamps each change with the current frame count and then hands an event to
 * the listeners. Queries for "went down" or "went up" compare those stamps with the frame count,
 * so no per-frame reset step has to run. Key feeds also drive the virtual buttons through the
 * binding table, while axes look at the held keys only when asked.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Stands for "no such change yet". It has to lie far below real frame counts: with 0 here, an
// untouched key would read as just pressed in frame 1.
constexpr std::int64_t kNever = -1000;

// Frame stamps of the latest press and release. They are separate, so a press and a release fed in
// the same frame can both be reported in the next one.
struct Edge {
    std::int64_t down = kNever;
    std::int64_t up = kNever;
};

// A button has two independent sources: code, which is a plain flag, and bound keys, which are
// counted because several keys can hold the same button.
struct ButtonState {
    bool codeHeld = false;
    int keysHeld = 0;
    Edge edge;
    bool Held() const { return codeHeld || keysHeld > 0; }
};

struct KeyState {
    bool held = false;
    Edge edge;
};

// Keys pulling an axis down and up. A side counts once however many of its keys are held.
struct AxisBinding {
    std::vector<KeyCode> negative;
    std::vector<KeyCode> positive;
};

struct TrackedTouch {
    Touch touch;
    std::int64_t stamp = 0;  // frame of its last event
};

// Everything the feeds change. The maps compare with std::less<> so that queries can look up a
// string_view without building a string; only writers, which may insert, pay for one.
struct State {
    std::map<std::string, ButtonState, std::less<>> buttons;
    std::map<std::string, float, std::less<>> axes;
    std::unordered_map<int, KeyState> keys;
    std::array<KeyState, 3> mouse;
    Vector2 mousePosition;
    std::vector<TrackedTouch> touches;
    std::string text;
    std::int64_t textStamp = kNever;
    bool textInput = false;
    std::function<void(bool)> textInputHook;
    std::vector<std::pair<std::uint64_t, Input::Listener>> listeners;
    std::uint64_t nextListener = 1;
};

// Built on first use, so it is ready even when called from another static initialiser. Access to
// the state itself is not locked.
State& S() {
    static State state;
    return state;
}

const std::map<std::string, std::vector<KeyCode>, std::less<>>& ButtonBindings() {
    static const std::map<std::string, std::vector<KeyCode>, std::less<>> bindings = {
        {"Jump", {KeyCode::Space, KeyCode::K}},
        {"Attack", {KeyCode::J}},
        {"Skill", {KeyCode::L}},
    };
    return bindings;
}

const std::map<std::string, AxisBinding, std::less<>>& AxisBindings() {
    static const std::map<std::string, AxisBinding, std::less<>> bindings = {
        {"Horizontal", {{KeyCode::LeftArrow, KeyCode::A}, {KeyCode::RightArrow, KeyCode::D}}},
        {"Vertical", {{KeyCode::DownArrow, KeyCode::S}, {KeyCode::UpArrow, KeyCode::W}}},
    };
    return bindings;
}

std::int64_t Now() {
    return Time::FrameCount();
}

// True when the edge happened in the frame before the current one (see Input.h).
bool InThisFrame(std::int64_t stamp) {
    return stamp == Now() - 1;
}

// Changes one source of a button and stamps an edge only when the combined state flips. With Space
// and then K down, keysHeld goes 1, 2 and only the first stamps down; releasing Space leaves 1,
// and only releasing K stamps up. Key changes pass setCode false so that codeHeld stays as it was.
void SetHeld(ButtonState& b, bool code, int keyDelta, bool setCode) {
    const bool before = b.Held();
    if (setCode)
        b.codeHeld = code;
    // A negative count would swallow the next key press, since -1 + 1 is still not held.
    b.keysHeld = std::max(0, b.keysHeld + keyDelta);
    const bool after = b.Held();
    if (!before && after)
        b.edge.down = Now();
    if (before && !after)
        b.edge.up = Now();
}

void Emit(const InputEvent& event) {
    // Walking a copy keeps the loop valid, but it also means that a listener removed during an
    // event can still receive that event, and one added then waits for the next.
    const auto listeners = S().listeners;  // a listener may add or remove listeners
    for (const auto& [token, listener] : listeners) {
        // Caught per listener, so that one failure does not keep the event from those after it.
        try {
            listener(event);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("input: a listener failed: {}", e.what()));
        }
    }
}

// A key that was never fed has no entry and reads as up; looking it up does not create one.
bool KeyHeld(KeyCode key) {
    const auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && it->second.held;
}

// Both comparisons are strict, so exactly 0.2 or -0.2 gives 0.
float Quantise(float value) {
    if (value > Input::kAxisDeadZone)
        return 1.0f;
    if (value < -Input::kAxisDeadZone)
        return -1.0f;
    return 0.0f;
}

// Drops lifted touches once the frame that reports them has passed. A touch ended in frame 9 stays
// through frame 10, where last is 9, and goes at the first call in frame 11. TouchCount and
// GetTouch both call this, so they agree on the indices as long as no touch is fed between them.
void Prune() {
    auto& touches = S().touches;
    const std::int64_t last = Now() - 1;
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [last](const TrackedTouch& t) {
                                     return (t.touch.phase == TouchPhase::Ended ||
                                             t.touch.phase == TouchPhase::Canceled) &&
                                            t.stamp < last;
                                 }),
                  touches.end());
}

}  // namespace

bool Input::GetButton(std::string_view name) {
    const auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.Held();
}

bool Input::GetButtonDown(std::string_view name) {
    const auto it = S().buttons.find(name);
    return it != S().buttons.end() && InThisFrame(it->second.edge.down);
}

bool Input::GetButtonUp(std::string_view name) {
    const auto it = S().buttons.find(name);
    return it != S().buttons.end() && InThisFrame(it->second.edge.up);
}

void Input::PressButton(std::string_view name) {
    auto& b = S().buttons[std::string(name)];
    // SetHeld would see no change here and stamp nothing, so the new press is stamped by hand.
    if (b.codeHeld) {
        // Pressed again without a release (a tap while held): a new press all the same.
        b.edge.down = Now();
        return;
    }
    SetHeld(b, true, 0, true);
}

// Clears only the code source. If a bound key still holds the button, it stays held and no up edge
// is stamped.
void Input::ReleaseButton(std::string_view name) {
    SetHeld(S().buttons[std::string(name)], false, 0, true);
}

// A nonzero SetAxis value wins over the keys. Otherwise each side gives 1 or 0 and they are
// subtracted, so Left and Right together cancel to 0. An unknown name gives 0.
float Input::GetAxis(std::string_view name) {
    if (const auto it = S().axes.find(name); it != S().axes.end() && it->second != 0.0f)
        return it->second;
    const auto binding = AxisBindings().find(name);
    if (binding == AxisBindings().end())
        return 0.0f;
    const auto any = [](const std::vector<KeyCode>& keys) {
        return std::any_of(keys.begin(), keys.end(), KeyHeld) ? 1.0f : 0.0f;
    };
    return any(binding->second.positive) - any(binding->second.negative);
}

float Input::GetAxisRaw(std::string_view name) {
    return Quantise(GetAxis(name));
}

void Input::SetAxis(std::string_view name, float value) {
    // The finite test comes first because clamping cannot repair a NaN. Infinity also becomes 0,
    // not 1.
    S().axes[std::string(name)] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

bool Input::GetKey(KeyCode key) {
    return KeyHeld(key);
}

bool Input::GetKeyDown(KeyCode key) {
    const auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && InThisFrame(it->second.edge.down);
}

bool Input::GetKeyUp(KeyCode key) {
    const auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && InThisFrame(it->second.edge.up);
}

Vector2 Input::MousePosition() {
    return S().mousePosition;
}

bool Input::GetMouseButton(int button) {
    // The range test must stay in front of the array access; other button numbers simply read as
    // not pressed.
    return button >= 0 && button < 3 && S().mouse[button].held;
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < 3 && InThisFrame(S().mouse[button].edge.down);
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < 3 && InThisFrame(S().mouse[button].edge.up);
}

int Input::TouchCount() {
    Prune();
    return static_cast<int>(S().touches.size());
}

// An index out of range gives a default Touch, whose phase is Began, so callers should stay below
// TouchCount.
Touch Input::GetTouch(int index) {
    Prune();
    const auto& touches = S().touches;
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        return {};
    Touch t = touches[index].touch;
    // A finger that rests sends no events, so its stored phase goes stale. Last event in frame 5:
    // frames 5 and 6 report it as stored, and from frame 7 on Began or Moved reads as Stationary
    // with no delta. Only the returned copy is altered.
    const bool fresh = touches[index].stamp >= Now() - 1;
    if (!fresh && (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    return t;
}

std::string Input::InputString() {
    return InThisFrame(S().textStamp) ? S().text : std::string();
}

void Input::StartTextInput() {
    // The flag changes before the hook runs, so a hook that asks TextInputActive gets the new
    // value. The hook runs on every call, even if text input was already on.
    S().textInput = true;
    if (S().textInputHook)
        S().textInputHook(true);
}

void Input::StopTextInput() {
    S().textInput = false;
    if (S().textInputHook)
        S().textInputHook(false);
}

bool Input::TextInputActive() {
    return S().textInput;
}

// State is updated before the event goes out, so a listener that calls GetKey already sees the new
// value.
void Input::FeedKey(KeyCode key, bool down) {
    if (key == KeyCode::None)
        return;
    KeyState& k = S().keys[static_cast<int>(key)];
    InputEvent event;
    event.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.key = key;
    // pointerId has no default in InputEvent, so each feed has to set it.
    event.pointerId = -1;
    event.position = S().mousePosition;
    if (k.held != down) {  // a repeat changes no state but still reaches the listeners
        k.held = down;
        (down ? k.edge.down : k.edge.up) = Now();
        // Runs only on a real change of the key; counting auto-repeats would leave keysHeld above
        // zero after the release.
        for (const auto& [name, keys] : ButtonBindings())
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                SetHeld(S().buttons[name], false, down ? 1 : -1, false);
    }
    Emit(event);
}

void Input::FeedMouseMove(Vector2 position) {
    S().mousePosition = position;
    InputEvent event;
    event.kind = InputEvent::Kind::PointerMove;
    event.pointerId = -1;
    event.position = position;
    Emit(event);
}

void Input::FeedMouseButton(int button, bool down, Vector2 position) {
    // Stored before the button is checked, so even an ignored button updates the pointer position.
    S().mousePosition = position;
    if (button < 0 || button >= 3)
        return;
    KeyState& m = S().mouse[button];
    // Unlike a repeated key, a repeated button state sends no event.
    if (m.held == down)
        return;
    m.held = down;
    (down ? m.edge.down : m.edge.up) = Now();
    InputEvent event;
    event.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
    event.button = button;
    event.pointerId = -1;
    event.position = position;
    Emit(event);
}

void Input::FeedWheel(Vector2 amount) {
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.pointerId = -1;
    event.position = S().mousePosition;
    event.wheel = amount;
    Emit(event);
}

void Input::FeedTouch(std::int64_t fingerId, TouchPhase phase, Vector2 position) {
    Prune();
    auto& touches = S().touches;
    auto it = std::find_if(touches.begin(), touches.end(),
                           [fingerId](const TrackedTouch& t) { return t.touch.fingerId == fingerId; });
    // A Began for a finger still in the list, such as a quick second tap with the same id,
    // replaces the old entry and moves to the end. A finger not in the list gets a new entry
    // whatever its phase, with a zero delta.
    if (phase == TouchPhase::Began || it == touches.end()) {
        if (it != touches.end())
            touches.erase(it);
        touches.push_back({{fingerId, position, {}, TouchPhase::Began}, Now()});
        if (phase != TouchPhase::Began)  // a finger first seen moving or lifting
            touches.back().touch.phase = phase;
    } else {
        // Must come before the position is overwritten, or the delta would be zero.
        it->touch.deltaPosition = position - it->touch.position;
        it->touch.position = position;
        it->touch.phase = phase;
        it->stamp = Now();
    }
    InputEvent event;
    event.pointerId = fingerId;
    event.position = position;
    switch (phase) {
        case TouchPhase::Began:
            event.kind = InputEvent::Kind::PointerDown;
            break;
        case TouchPhase::Ended:
        // Listeners get the same PointerUp for a cancelled touch as for a lifted one.
        case TouchPhase::Canceled:
            event.kind = InputEvent::Kind::PointerUp;
            break;
        default:
            event.kind = InputEvent::Kind::PointerMove;
            break;
    }
    Emit(event);
}

void Input::FeedText(std::string_view utf8) {
    if (utf8.empty())
        return;
    State& s = S();
    // The first text of a frame discards the older text and later pieces append: "a" and then "b"
    // in one frame read as "ab" in the next. Each piece still goes out as its own event.
    if (s.textStamp != Now()) {
        s.text.clear();
        s.textStamp = Now();
    }
    s.text.append(utf8);
    InputEvent event;
    event.kind = InputEvent::Kind::Text;
    event.pointerId = -1;
    event.position = s.mousePosition;
    event.text = std::string(utf8);
    Emit(event);
}

// Tokens count up from 1 and are not reused. An unknown token passed to RemoveListener removes
// nothing.
std::uint64_t Input::AddListener(Listener listener) {
    const std::uint64_t token = S().nextListener++;
    S().listeners.emplace_back(token, std::move(listener));
    return token;
}

void Input::RemoveListener(std::uint64_t token) {
    auto& listeners = S().listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [token](const auto& entry) { return entry.first == token; }),
                    listeners.end());
}

// Replaces the earlier hook without calling the new one, even if text input is already on.
void Input::SetTextInputHook(std::function<void(bool active)> hook) {
    S().textInputHook = std::move(hook);
}

void Input::ResetForTests() {
    // The counter survives the reset, so a token kept from before cannot remove a listener added
    // afterwards.
    const std::uint64_t next = S().nextListener;
    S() = State();
    S().nextListener = next;
}

}  // namespace engine
