/*
 * Runs queued texts across a bar, one at a time, with the object's active state as the busy mark.
 * Refresh activates the object and starts ShowText, which takes one text, places the label and
 * sets EndPos. Update then moves the label until it reaches EndPos, hides the object and calls
 * Refresh for the next text. While EndPos is (0, 0), Update does nothing, which also covers the
 * frame ShowText waits.
 */
#include "ui/NotificationController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/NormalEvent.h"

void NotificationController::Start() {
    Speed = 40.0f;
    engine::GameObject& own = GetGameObject();
    m_BarRect = engine::GetRectTransform(own);
    if (engine::Transform* label = own.GetTransform().Find("Text")) {
        m_Text = label->GetGameObject().GetComponent<engine::Text>();
        m_TextRect = engine::GetRectTransform(label->GetGameObject());
    }
    EventsDispatcher::AddEventListener(NormalEvent::WorldNotify,
                                       EventListener(this, &NotificationController::Refresh));
    m_Listening = true;
    // Must come before Refresh, which takes an active object for a running text and would return.
    own.SetActive(false);
    Refresh();
}

void NotificationController::OnDestroy() {
    if (m_Listening)
        EventsDispatcher::RemoveEventListener(NormalEvent::WorldNotify,
                                              EventListener(this, &NotificationController::Refresh));
    m_Listening = false;
}

void NotificationController::Refresh() {
    engine::GameObject& own = GetGameObject();
    if (own.ActiveSelf())
        return;  // a text is running
    if (GlobalData::NotifyQueue().empty())
        return;
    own.SetActive(true);
    StartRoutine(ShowText());
}

engine::Routine NotificationController::ShowText() {
    std::deque<std::string>& queue = GlobalData::NotifyQueue();
    if (queue.empty())
        co_return;
    std::string text = std::move(queue.front());
    queue.pop_front();
    if (m_Text)
        m_Text->SetText(text);
    co_await engine::NextFrame();
    // The label's width follows the text at the frame's layout; lay out now in case that has not
    // run since the text changed (a text started outside a frame).
    if (engine::UISystem* ui = engine::UISystem::Current())
        ui->Layout();
    if (!m_TextRect || !m_BarRect)
        co_return;
    const float w = m_TextRect->Size().x;
    const float b = m_BarRect->Size().x;
    // With a label 200 wide and a bar 600 wide, x runs from 400 to -400; at 40 a second that takes
    // 20 seconds.
    m_TextRect->SetLocalPosition({w / 2.0f + b / 2.0f, 0.0f, 0.0f});
    EndPos = {-(w / 2.0f + b / 2.0f), m_TextRect->LocalPosition().y};
}

void NotificationController::Update() {
    if (EndPos.x == 0.0f && EndPos.y == 0.0f)
        return;
    if (!m_TextRect)
        return;
    engine::Vector3 at = m_TextRect->LocalPosition();
    at.x -= Speed * engine::Time::DeltaTime();
    m_TextRect->SetLocalPosition(at);
    if (at.x > EndPos.x)
        return;
    // Cleared before Refresh, so that Update does not move the next text towards the old end
    // before ShowText has placed it.
    EndPos = {0.0f, 0.0f};
    GetGameObject().SetActive(false);
    // Parks the label at y 100, off the line of the bar, until ShowText puts it back at y 0.
    m_TextRect->SetLocalPosition({at.x, 100.0f, 0.0f});
    Refresh();
}
