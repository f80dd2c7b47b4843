/*
 * Asks a window to close by sending it a WM_DELETE_WINDOW message, which leaves the shutdown to
 * the program that owns it. PressCloseButton opens its own connection, polls FindWindowNamed until
 * the title shows up or time runs out, and closes the connection on each path after opening it.
 * The error handler it installs is process-wide and stays in place afterwards.
 */
#include "XWindowClose.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>

namespace {

// Windows come and go while they are looked at (SDL makes short-lived ones): an error about a
// window that is already gone is expected, and Xlib's default handler would end the process.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Looks only at direct children of the root and needs the exact title. Returns 0 when nothing
// matches or the query fails.
Window FindWindowNamed(Display* x, const std::string& title) {
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

bool PressCloseButton(const std::string& display, const std::string& title, int timeoutMs, std::string* why) {
    XSetErrorHandler(IgnoreErrors);
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        *why = "cannot open the display " + display;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Window window = 0;
    // The search comes before the clock check, so even a timeout of 0 looks once.
    while (!(window = FindWindowNamed(x, title)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!window) {
        XCloseDisplay(x);
        *why = "no window named \"" + title + "\" appeared";
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it draw a few frames
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the message goes to the client that created the window, whatever
    // events it selected.
    XSendEvent(x, window, False, NoEventMask, &e);
    XFlush(x);
    XCloseDisplay(x);
    return true;
}
