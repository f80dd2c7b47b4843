// The platform edge of the input: SDL events turned into Input's feeds.
//
// Keys go to FeedKey (SDL key codes mapped to KeyCode), mouse motion, buttons and wheel to the mouse
// feeds, fingers to FeedTouch (their 0..1 positions scaled to the Screen), text to FeedText. SDL's
// window positions have the origin at the upper-left corner; they become screen points (lower-left
// origin) with the current Screen height. The window's close request (SDL_QUIT) asks the application
// to quit (Application::Quit), which ends the launcher's loop after the frame.
//
// Main thread only (SDL's event queue).
#pragma once

#include "engine/input/Input.h"

union SDL_Event;

namespace engine {

// Feeds one event; returns false for events the input does not use.
bool HandleSdlEvent(const SDL_Event& event);
// Takes every waiting event off SDL's queue and feeds it. Needs SDL's video subsystem (a window);
// does nothing without it. Returns the number of events taken.
int PumpSdlEvents();
// The KeyCode of an SDL key code (KeyCode::None for keys the client does not know).
KeyCode KeyFromSdl(int sdlKey);

}  // namespace engine
