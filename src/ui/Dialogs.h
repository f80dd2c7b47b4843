// The components of the reusable dialogs the screen manager shows (UIManager's ShowTipsUI,
// ShowToastUI, ShowTipsOneUI, ShowTipsTwoUi, ShowBusyingUI): the rising text of the tips and the
// toast, the one- and two-button boxes and the busy indicator. Their templates name them by these
// type names (RegisterDialogComponents).
//
// Main thread only. Owned by their objects; the manager holds the objects weakly.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"

// The tips text and the toast: each time it becomes active it rises from height m_MinY (anchored y,
// canvas pixels; from the first frame on, whatever placed it meanwhile) to (0, m_MaxY) in
// kRiseSeconds, then deactivates itself. Showing it again
// while it is active changes only its text; the rise goes on.
class TipsController : public HotFixBehaviour {
public:
    static constexpr float kRiseSeconds = 1.5f;
    // m_Ease: "Linear" or "OutQuad" (template data; anything else rises linearly).
    TipsController() : HotFixBehaviour("TipsController") {}

    engine::Ref<engine::Text> m_Text;
    std::string m_Ease = "OutQuad";
    float m_MinY = -100.0f;
    float m_MaxY = 160.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> m_RectTransform;
    float m_StartX = 0.0f;
    float m_Elapsed = 0.0f;  // seconds of the running rise
};

// The one-button box. ClickButton (bound to its button) hides the box first, then runs the action.
class TipsOneController : public HotFixBehaviour {
public:
    TipsOneController() : HotFixBehaviour("TipsOneController") {}

    engine::Ref<engine::Text> m_ShowText;
    engine::Ref<engine::Text> m_BtnText;
    std::function<void()> m_BtnAction;

    void ClickButton();

protected:
    void Awake() override { Init(); }
};

// The two-button box. Each button hides the box first, then runs its action.
class TipsTwoController : public HotFixBehaviour {
public:
    TipsTwoController() : HotFixBehaviour("TipsTwoController") {}

    engine::Ref<engine::Text> m_ShowText;
    engine::Ref<engine::Text> m_LfBtnText;
    engine::Ref<engine::Text> m_RtBtnText;
    std::function<void()> LeftBtnClick;
    std::function<void()> RightBtnClick;

    void LeftButtonClick();
    void RightButtonClick();

protected:
    void Awake() override { Init(); }
};

// The busy indicator's safety close: every time the indicator becomes active it waits kSafetySeconds
// (game time); when it is still active then, it destroys itself and counts as one answered request
// (UIManager::BusyingClosedItself). Deactivating it stops the wait.
class BusyingUI : public engine::Component {
public:
    static constexpr float kSafetySeconds = 10.0f;

protected:
    void OnEnable() override;

private:
    engine::Routine SafetyClose();
};

// Registers the dialogs' types and those of the small lobby screens (ticker, shortage, settings,
// guide, share, share rules, description, obtained) for templates (idempotent). Main thread, at
// start-up.
void RegisterDialogComponents();
