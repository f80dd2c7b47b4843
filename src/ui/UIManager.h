// The screen manager: the services the foundation and the network side use of it (opening and
// closing screens, the busy indicator, the one-button tips dialog, the login and main screens).
//
// Until the screens exist its operations are thin forwarders to the installed screen service
// (foundation/ScreenService.h), which the layers below ui call directly; so a screen calling
// UIManager and the per-frame pump calling the service reach the same implementation (the recording
// double in tests). The screen manager proper replaces the forwarders with the real operations and
// installs itself as the service. "ShowUI" and "HideUI" of the event bus reach ShowUI/HideUI: the
// listeners are added when the manager is created and removed by Clear().
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/UIType.h"

class UIManager {
public:
    static UIManager& GetInstance();

    // Opens / closes the screen of a type (also reached through the "ShowUI" / "HideUI" events).
    void ShowUI(UIType type, std::any param);
    void HideUI(UIType type);

    // Busy indicator: true for one more outstanding request, false for one less. `type` (a message
    // type, may be empty) only feeds log lines.
    void ShowBusyingUI(bool isshow, std::string_view type = {});

    // Shows the shared one-button dialog with `text`. The button text changes only when given; the
    // action is replaced by the given one (cleared when none is given). The button hides the dialog,
    // then runs the action.
    void ShowTipsOneUI(std::string text, std::optional<std::string> btntext = std::nullopt,
                       std::function<void()> btnaction = nullptr);

    // Loads the login screen / the main screen; `action` runs once it is up.
    void LoadingLoginUI(std::function<void()> action);
    void ShowMainUI(std::function<void()> action = nullptr);
    void ShowNoticeUI();
    // Closes every open screen except the loading screen.
    void RemoveAllUI();
    // Removes the "ShowUI" / "HideUI" listeners.
    void Clear();

    // Type of the current screen.
    UIType CurrentUI() const;

private:
    UIManager();
};
