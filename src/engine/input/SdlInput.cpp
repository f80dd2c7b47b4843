/*
 * Drains SDL's event queue and passes each event to the matching Input feed, after translating key
 * codes, button numbers and coordinates. PumpSdlEvents polls and HandleSdlEvent dispatches by
 * event type, with the small converters doing the translation. Nothing is stored here; what is
 * held or pressed lives in Input.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

// Flips y with the height read at each event, so a resize needs no extra step. With a height of
// 600, y = 0 becomes 600 and y = 450 becomes 150.
Vector2 FromWindow(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(Screen::Height() - y)};
}

// Gives Input's button numbers, or -1 for other buttons, which HandleSdlEvent uses to drop the
// event.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

KeyCode KeyFromSdl(int sdlKey) {
    // These KeyCode values equal the character codes, as SDL's do, so a cast is enough. The ranges
    // must match the enumerators, or the cast would yield a KeyCode without a name.
    if ((sdlKey >= 'a' && sdlKey <= 'z') || (sdlKey >= '0' && sdlKey <= '9') || sdlKey == ' ')
        return static_cast<KeyCode>(sdlKey);
    switch (sdlKey) {
        case SDLK_RETURN:
        // The keypad's Enter counts as the same key as Return.
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

bool HandleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Only asks for the quit; PumpSdlEvents still takes the remaining events off the
            // queue.
            Application::Quit();
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode key = KeyFromSdl(event.key.keysym.sym);
            if (key == KeyCode::None)
                return false;
            Input::FeedKey(key, event.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return false;  // the fingers come as touches
            Input::FeedMouseMove(FromWindow(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as mouse events. Without the first test one tap would
            // arrive twice, as a finger and as a left click.
            if (event.button.which == SDL_TOUCH_MOUSEID || MouseButton(event.button.button) < 0)
                return false;
            Input::FeedMouseButton(MouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                                   FromWindow(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEWHEEL:
            // The precise values keep fractions of a wheel step, which the integer fields would
            // lose.
            Input::FeedWheel({event.wheel.preciseX, event.wheel.preciseY});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Canceled and Stationary are not produced here; Input derives Stationary itself when
            // a touch is read.
            const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
            // Finger positions are fractions measured from the top left. At a height of 800, y =
            // 0.25 becomes 0.75 * 800 = 600.
            const Vector2 at{event.tfinger.x * Screen::Width(), (1.0f - event.tfinger.y) * Screen::Height()};
            Input::FeedTouch(static_cast<std::int64_t>(event.tfinger.fingerId), phase, at);
            return true;
        }
        case SDL_TEXTINPUT:
            Input::FeedText(event.text.text);
            return true;
        default:
            return false;
    }
}

// The count includes events that HandleSdlEvent turned down: five polled with two unused still
// returns 5.
int PumpSdlEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return 0;
    int count = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleSdlEvent(event);
        ++count;
    }
    return count;
}

}  // namespace engine
