/*
 * Turns pointer and selection events into calls on handler chains, and lays out points in a fan.
 * Screens obtain a trigger through Get, which reuses the one on the object, and then fill its
 * chains. Only click and enter can play the sound, and they do so before their handlers run.
 */
#include "ui/UIEventTrigger.h"

#include <cmath>
#include <numbers>

#include "foundation/SoundManager.h"

namespace {

void PlayPress(bool playSound) {
    if (playSound)
        SoundManager::GetInstance().PlaySound("press");
}

}  // namespace

UIEventTrigger* UIEventTrigger::Get(engine::GameObject* obj, bool bPlaySound) {
    if (obj == nullptr || obj->IsDestroyed())
        return nullptr;
    UIEventTrigger* trigger = obj->GetComponent<UIEventTrigger>();
    if (trigger == nullptr)
        trigger = obj->AddComponent<UIEventTrigger>();
    // The flag belongs to the whole trigger, so the last Get decides the sound for handlers added
    // earlier too.
    if (trigger != nullptr)
        trigger->m_IsPlaySound = bPlaySound;
    return trigger;
}

void UIEventTrigger::OnPointerEnter(engine::PointerEventData&) {
    if (!onEnter)
        return;
    PlayPress(m_IsPlaySound);
    onEnter.Invoke(&GetGameObject());
}

void UIEventTrigger::OnPointerExit(engine::PointerEventData&) {
    onExit.Invoke(&GetGameObject());
}

void UIEventTrigger::OnPointerDown(engine::PointerEventData& eventData) {
    onPointerDown.Invoke(eventData);
}

void UIEventTrigger::OnPointerUp(engine::PointerEventData& eventData) {
    onPointerUp.Invoke(eventData);
    onUp.Invoke(&GetGameObject());
}

void UIEventTrigger::OnPointerClick(engine::PointerEventData&) {
    if (!onClick)
        return;
    PlayPress(m_IsPlaySound);
    onClick.Invoke(&GetGameObject());
}

void UIEventTrigger::OnUpdateSelected(engine::BaseEventData&) {
    onUpdateSelect.Invoke(&GetGameObject());
}

void UIEventTrigger::OnSelect(engine::BaseEventData&) {
    onSelect.Invoke(&GetGameObject());
}

void UIEventTrigger::OnMove(engine::AxisEventData&) {
    onMove.Invoke(&GetGameObject());
}

std::vector<CircleInfo> UIUtils::CreateCircle(engine::Vector2 center, float radius, float angle,
                                              std::int32_t count) {
    std::vector<CircleInfo> points;
    if (count <= 0)
        return points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Integer division pairs the steps: i / 2 runs 0, 0, 1, 1 and (i + 1) / 2 runs 0, 1, 1, 2.
        // The sign flip at the end of each pass puts the two points of a pair on opposite sides.
        const float a = count % 2 == 1 ? angle * static_cast<float>((i + 1) / 2)
                                       : angle / 2.0f + angle * static_cast<float>(i / 2);
        const float radians = a * std::numbers::pi_v<float> / 180.0f;
        // Angle 0 is straight up and the minus turns positive angles to the left: radius 100 at 90
        // degrees lands 100 left of the center.
        points.push_back({{center.x - radius * std::sin(radians), center.y + radius * std::cos(radians)}, a});
        angle = -angle;
    }
    return points;
}

int UIUtils::Compare(const CircleInfo& a, const CircleInfo& b) {
    return a.Pos.x < b.Pos.x ? -1 : (b.Pos.x < a.Pos.x ? 1 : 0);
}
