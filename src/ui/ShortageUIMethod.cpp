/*
 * Handles the player's answer to a currency-shortage popup. Start ties two buttons to handlers,
 * and each handler destroys the popup's own object, which Start has stored in shortageUI;
 * confirming also asks for the top-up screen through an event.
 */
#include "ui/ShortageUIMethod.h"

#include <any>

#include "engine/core/Log.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIType.h"

void ShortageUIMethod::Start() {
    shortageUI = &GetGameObject();
    const auto bind = [this](const char* path, void (ShortageUIMethod::*handler)(engine::GameObject*)) {
        engine::Transform* button = GetTransform().Find(path);
        if (UIEventTrigger* trigger = UIEventTrigger::Get(button ? &button->GetGameObject() : nullptr, true))
            trigger->onClick = [this, handler](engine::GameObject* object) { (this->*handler)(object); };
    };
    bind("Shortage/bt_confirm", &ShortageUIMethod::onConfirmEvent);
    bind("Shortage/bt_cancel", &ShortageUIMethod::onCancelEvent);
}

void ShortageUIMethod::onConfirmEvent(engine::GameObject*) {
    engine::Log::Info("\n === onConfirmEvent ===");
    // isDiamond is read at the click, not at start, so the opener may set it after creating the
    // popup.
    const UIType topUp = isDiamond ? UIType::purchase : UIType::coin;
    engine::Object::Destroy(shortageUI.Get());
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, topUp, std::any());
}

void ShortageUIMethod::onCancelEvent(engine::GameObject*) {
    engine::Log::Info("\n === onCancelEvent ===");
    engine::Object::Destroy(shortageUI.Get());
}
