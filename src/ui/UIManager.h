// The screen manager: the services the foundation and the network side use of it (opening and
// closing screens, the busy indicator, the one-button tips dialog, the login and main screens).
//
// For now a stand-in until the screens exist: every operation records itself in Calls (with its
// arguments and action), and the one-button dialog keeps its state so tests can press its button.
// "ShowUI" and "HideUI" of the event bus reach ShowUI/HideUI: the listeners are added when the
// manager is created and removed by Clear().
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UIType.h"

// One recorded operation of the stand-in.
struct UICall {
    std::string Op;  // the operation's name: "ShowUI", "ShowTipsOneUI", ...
    UIType Type = UIType::tips;
    std::any Param;                      // ShowUI's parameter
    bool IsShow = false;                 // ShowBusyingUI's isshow
    std::string Text;                    // ShowTipsOneUI's text; ShowBusyingUI's message type
    std::optional<std::string> BtnText;  // ShowTipsOneUI's button text, when given
    std::function<void()> Action;        // the action given to the call, if any
};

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

    // Loads the login screen / the main screen; `action` runs once it is up. The stand-in records the
    // call and keeps the action in Calls for the test to run.
    void LoadingLoginUI(std::function<void()> action);
    void ShowMainUI(std::function<void()> action = nullptr);
    void ShowNoticeUI();
    // Closes every open screen except the loading screen.
    void RemoveAllUI();
    // Removes the "ShowUI" / "HideUI" listeners.
    void Clear();

    // Type of the current screen.
    UIType CurrentUI() const { return m_CurrentUI; }

    // --- stand-in inspection ---

    // The one-button dialog as the last calls left it.
    struct TipsOneState {
        bool Visible = false;
        std::string Text;
        std::string BtnText;
        std::function<void()> Action;
    };
    const TipsOneState& TipsOne() const { return m_TipsOne; }
    // Presses the dialog's button: hides it, then runs its action (if any).
    void PressTipsOneButton();
    void SetCurrentUI(UIType type) { m_CurrentUI = type; }

    // Recorded calls, oldest first (the newest few thousand).
    std::vector<UICall> Calls;
    // The newest call of an operation, or null.
    const UICall* LastCall(std::string_view op) const;
    std::size_t CallCount(std::string_view op) const;

private:
    UIManager();

    UICall& Record(std::string op);

    UIType m_CurrentUI = UIType::tips;
    TipsOneState m_TipsOne;
};
