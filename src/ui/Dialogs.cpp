/*
 * Drives the pop-up dialogs and enters their types, with those of several small screens, in the
 * component registry. The rising text keeps its own clock, zeroed in OnEnable and advanced in
 * Update until the object turns itself off. A box button hands its box type and stored action to
 * HideThenRun, which hides the box through the event dispatcher. The busy indicator runs a timed
 * routine that ends by reporting to UIManager.
 */
#include "ui/Dialogs.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "ui/GuideUIMethod.h"
#include "ui/NotificationController.h"
#include "ui/ObtainController.h"
#include "ui/SettingUIMethod.h"
#include "ui/ShareUI.h"
#include "ui/ShortageUIMethod.h"
#include "ui/UIManager.h"

namespace {

// Hides the box through "HideUI", then runs the action (taken first: it may show the box again).
void HideThenRun(UIType box, const std::function<void()>& action) {
    // The copy keeps the callable alive while it runs, even if the action stores a new one in the
    // member it came from.
    std::function<void()> run = action;
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, box);
    // A box without an action just closes; calling an empty std::function would throw.
    if (run)
        run();
}

}  // namespace

void TipsController::Awake() {
    Init();
    m_RectTransform = engine::GetRectTransform(GetGameObject());
}

void TipsController::OnEnable() {
    m_Elapsed = 0.0f;
    if (engine::RectTransform* rect = m_RectTransform.Get()) {
        // The start x is read afresh on each activation, since a finished rise leaves x at 0 and
        // other code may have moved the text since.
        m_StartX = rect->AnchoredPosition().x;
        rect->SetAnchoredPosition({m_StartX, m_MinY});
    }
}

void TipsController::Update() {
    m_Elapsed += engine::Time::DeltaTime();
    // Clamping t at 1 makes the last frame land exactly on the end position however long that
    // frame took.
    const float t = m_Elapsed >= kRiseSeconds ? 1.0f : m_Elapsed / kRiseSeconds;
    // OutQuad starts fast and slows down: at t = 0.5 eased is 0.75, so with heights -100 and 160
    // the text is already at y = 95 and has a quarter of its start x left.
    const float eased = m_Ease == "OutQuad" ? 1.0f - (1.0f - t) * (1.0f - t) : t;
    if (engine::RectTransform* rect = m_RectTransform.Get())
        rect->SetAnchoredPosition({m_StartX * (1.0f - eased), m_MinY + (m_MaxY - m_MinY) * eased});
    // Deactivation comes after the final position is set; the next activation starts again from
    // OnEnable.
    if (t >= 1.0f)
        GetGameObject().SetActive(false);
}

void TipsOneController::ClickButton() {
    HideThenRun(UIType::tipsone, m_BtnAction);
}

void TipsTwoController::LeftButtonClick() {
    HideThenRun(UIType::tipstwo, LeftBtnClick);
}

void TipsTwoController::RightButtonClick() {
    HideThenRun(UIType::tipstwo, RightBtnClick);
}

void BusyingUI::OnEnable() {
    StartRoutine(SafetyClose());
}

engine::Routine BusyingUI::SafetyClose() {
    co_await engine::WaitSeconds(kSafetySeconds);
    engine::Object::Destroy(&GetGameObject());
    // This goes through the singleton and uses no member, because the component's own object has
    // just been given up for destruction.
    UIManager::GetInstance().BusyingClosedItself();
}

void RegisterDialogComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    // The strings are the names templates use, so renaming a C++ member must leave its string
    // alone or the template data no longer matches.
    registry.Register<TipsController>("TipsController")
        .Field("m_Text", &TipsController::m_Text)
        .Field("m_Ease", &TipsController::m_Ease)
        .Field("m_MinY", &TipsController::m_MinY)
        .Field("m_MaxY", &TipsController::m_MaxY);
    registry.Register<TipsOneController>("TipsOneController")
        .Field("m_ShowText", &TipsOneController::m_ShowText)
        .Field("m_BtnText", &TipsOneController::m_BtnText)
        .Method("ClickButton", &TipsOneController::ClickButton);
    registry.Register<TipsTwoController>("TipsTwoController")
        .Field("m_ShowText", &TipsTwoController::m_ShowText)
        .Field("m_LfBtnText", &TipsTwoController::m_LfBtnText)
        .Field("m_RtBtnText", &TipsTwoController::m_RtBtnText)
        .Method("LeftButtonClick", &TipsTwoController::LeftButtonClick)
        .Method("RightButtonClick", &TipsTwoController::RightButtonClick);
    registry.Register<BusyingUI>("BusyingUI");
    registry.Register<NotificationController>("NotificationController");
    registry.Register<ShortageUIMethod>("ShortageUIMethod").Field("isDiamond", &ShortageUIMethod::isDiamond);
    registry.Register<ObtainedUIMethod>("ObtainedUIMethod");
    registry.Register<SettingUIMethod>("SettingUIMethod")
        .Field("isMusic", &SettingUIMethod::isMusic)
        .Field("isSounds", &SettingUIMethod::isSounds)
        .Method("onGuide", &SettingUIMethod::onGuide)
        .Method("onClose", &SettingUIMethod::onClose)
        .Method("onLogout", &SettingUIMethod::onLogout)
        .Method("onOperate", &SettingUIMethod::onOperate)
        .Method("onBindPhone", &SettingUIMethod::onBindPhone)
        .Method("onAbout", &SettingUIMethod::onAbout);
    registry.Register<GuideUIMethod>("GuideUIMethod");
    // The host calls the share screen back by name: ShareSuccess is the one method it reaches.
    registry.Register<ShareUI>("ShareUI")
        .Field("m_Slider", &ShareUI::m_Slider)
        .Method("ShareSuccess", static_cast<void (ShareUI::*)(const std::string&)>(&ShareUI::ShareSuccess));
    registry.Register<ShareTipsUI>("ShareTipsUI");
    registry.Register<DescriptionMethod>("DescriptionMethod");
}
