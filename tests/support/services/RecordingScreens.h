// The recording double of the screen service (foundation/ScreenService.h) for the tests of the layers
// below the screens: every operation is recorded with its arguments and its action, and the
// one-button dialog keeps its state as the real one would, so a test can press its button.
//
// Install it with ScopedService<IScreenService> (ScopedService.h). Main thread only.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ScreenService.h"
#include "services/ScopedService.h"
#include "ui/UIType.h"

// One recorded operation.
struct UICall {
    std::string Op;  // the operation's name: "ShowUI", "ShowTipsOneUI", ...
    UIType Type = UIType::tips;
    std::any Param;                      // ShowUI's parameter
    bool IsShow = false;                 // ShowBusyingUI's isshow
    std::string Text;                    // ShowTipsOneUI's text; ShowBusyingUI's message type
    std::optional<std::string> BtnText;  // ShowTipsOneUI's button text, when given
    std::function<void()> Action;        // the action given to the call, if any
};

class RecordingScreens final : public IScreenService {
public:
    void ShowUI(UIType type, std::any param) override;
    void HideUI(UIType type) override;
    void ShowBusyingUI(bool isshow, std::string_view type) override;
    void ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                       std::function<void()> btnaction) override;
    // The action is kept in the recorded call for the test to run.
    void LoadingLoginUI(std::function<void()> action) override;
    void ShowMainUI(std::function<void()> action) override;
    void ShowNoticeUI() override;
    void RemoveAllUI() override;
    UIType CurrentUI() const override { return m_CurrentUI; }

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

    // Recorded calls, oldest first.
    std::vector<UICall> Calls;
    // The newest call of an operation, or null.
    const UICall* LastCall(std::string_view op) const;
    std::size_t CallCount(std::string_view op) const;

private:
    UICall& Record(std::string op, UIType type);

    UIType m_CurrentUI = UIType::tips;
    TipsOneState m_TipsOne;
};
