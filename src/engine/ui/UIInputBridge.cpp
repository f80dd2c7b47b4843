/*
 * Passes input events on to the event system and lets the event system switch the platform's text
 * entry. Connecting adds one listener to Input and installs one default text-input callback; from
 * then on Forward converts each event's button, key and pointer id and injects it with screen
 * coordinates. g_Token remembers the listener between connecting and disconnecting.
 */
#include "engine/ui/UIInputBridge.h"

#include <optional>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

std::uint64_t g_Token = 0;

std::optional<UIKey> ToUIKey(KeyCode key) {
    switch (key) {
        case KeyCode::Backspace:
            return UIKey::Backspace;
        case KeyCode::Delete:
            return UIKey::Delete;
        case KeyCode::LeftArrow:
            return UIKey::Left;
        case KeyCode::RightArrow:
            return UIKey::Right;
        case KeyCode::UpArrow:
            return UIKey::Up;
        case KeyCode::DownArrow:
            return UIKey::Down;
        case KeyCode::Home:
            return UIKey::Home;
        case KeyCode::End:
            return UIKey::End;
        case KeyCode::Return:
            return UIKey::Return;
        case KeyCode::Escape:
            return UIKey::Escape;
        case KeyCode::Tab:
            return UIKey::Tab;
        default:
            // Forward drops keys without a UI counterpart; typed characters reach the UI as Text
            // events instead.
            return std::nullopt;
    }
}

PointerButton ToButton(int button) {
    // Any number other than 1 or 2 counts as the left button.
    return button == 1 ? PointerButton::Right : button == 2 ? PointerButton::Middle : PointerButton::Left;
}

// The mouse is pointer 0, finger n is pointer n + 1.
int ToPointer(std::int64_t id) {
    // The remainder keeps the result within int: finger 7 becomes pointer 8, and id 1,000,003
    // becomes 4.
    return id < 0 ? 0 : static_cast<int>(id % 1'000'000) + 1;
}

void Forward(const InputEvent& e) {
    // Without a current engine the event is dropped before EventSystem::Get is reached.
    if (!Engine::Current())
        return;
    EventSystem& events = EventSystem::Get();
    constexpr auto screen = EventSystem::Space::Screen;
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            events.InjectPointerDown(e.position, screen, ToButton(e.button), ToPointer(e.pointerId));
            break;
        case InputEvent::Kind::PointerUp:
            events.InjectPointerUp(e.position, screen, ToButton(e.button), ToPointer(e.pointerId));
            break;
        case InputEvent::Kind::PointerMove:
            events.InjectPointerMove(e.position, screen, ToPointer(e.pointerId));
            break;
        case InputEvent::Kind::Wheel:
            events.InjectScroll(e.position, e.wheel, screen);
            break;
        case InputEvent::Kind::Text:
            events.InjectText(e.text);
            break;
        case InputEvent::Kind::KeyDown:
            if (auto key = ToUIKey(e.key))
                events.InjectKey(*key);
            break;
        case InputEvent::Kind::KeyUp:
            break;
    }
}

}  // namespace

std::uint64_t ConnectUIInput() {
    // A second listener would inject every event twice.
    if (g_Token != 0)
        return 0;
    g_Token = Input::AddListener(Forward);
    // The rectangle is ignored; only the start or stop of editing matters here.
    EventSystem::SetDefaultTextInputListener([](bool active, UIRect) {
        if (active) {
            Input::StartTextInput();
        } else {
            Input::StopTextInput();
        }
    });
    return g_Token;
}

void DisconnectUIInput() {
    if (g_Token != 0)
        Input::RemoveListener(g_Token);
    // Clearing the token lets a later ConnectUIInput connect again.
    g_Token = 0;
    EventSystem::SetDefaultTextInputListener(nullptr);
}

}  // namespace engine
