// The close button of a window, pressed from the outside: what a window manager sends to a client
// when its user closes the window. Kept apart from the tests because Xlib's macros clash with
// GoogleTest's names.
#pragma once

#include <string>

// Waits up to timeoutMs for a top-level window named title on the X display, then sends it the
// close request (WM_DELETE_WINDOW). False (and *why) when the display or the window is not there.
bool PressCloseButton(const std::string& display, const std::string& title, int timeoutMs, std::string* why);
