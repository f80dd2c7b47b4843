#include "ui/ObtainController.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "ui/UIManager.h"

void ObtainController::RunEndAction() {
    std::function<void()> action = std::move(EndAction);
    EndAction = nullptr;
    if (action)
        action();
}

void ObtainController::Close() {
    RunEndAction();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::obtain);
}

void ObtainController::OnDestroy() {
    RunEndAction();
    UIManager::GetInstance().ObtainGone();
}
