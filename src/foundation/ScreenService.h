// What the foundation and the network side use of the screen manager: opening and closing screens,
// the busy indicator, the one-button tips dialog, the login, main and notice screens.
//
// The layers below ui call ScreenService::Get(). The screen manager installs itself at start-up
// (ui/ScreenServices.h: the launcher calls InstallScreenServices); the tests of the lower layers
// install the recording double of tests/support/services/RecordingScreens.h. While nothing is installed the
// fallback answers: it shows nothing, runs no action, logs the first call of each operation once, and
// CurrentUI() is tips (0).
//
// Thread: main thread only (the network threads never call it; their results reach the main thread
// through the per-frame pump first). Lifetime: see ServiceSlot.h.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ScreenType.h"
#include "foundation/ServiceSlot.h"

class IScreenService {
public:
    virtual ~IScreenService() = default;

    // Opens / closes the screen of a type (the listeners of "ShowUI" / "HideUI" land here too).
    virtual void ShowUI(UIType type, std::any param) = 0;
    virtual void HideUI(UIType type) = 0;

    // Busy indicator: true for one more outstanding request, false for one less. `type` (a message
    // name, may be empty) only feeds log lines.
    virtual void ShowBusyingUI(bool isshow, std::string_view type) = 0;

    // Shows the shared one-button dialog with `text`. The button text changes only when given; the
    // action is replaced by the given one (cleared when none is given). Its button hides the dialog,
    // then runs the action.
    virtual void ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                               std::function<void()> btnaction) = 0;

    // Loads the login screen / the main screen asynchronously; `action` (may be empty for the main
    // screen) runs once it is up.
    virtual void LoadingLoginUI(std::function<void()> action) = 0;
    virtual void ShowMainUI(std::function<void()> action) = 0;
    virtual void ShowNoticeUI() = 0;
    // Closes every open screen except the loading screen.
    virtual void RemoveAllUI() = 0;

    // Type of the current screen.
    virtual UIType CurrentUI() const = 0;

    // The answer while nothing is installed (see above).
    static IScreenService& Fallback();
};

using ScreenService = ServiceSlot<IScreenService>;
