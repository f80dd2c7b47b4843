#include "ui/UIManager.h"

#include "foundation/NormalEvent.h"
#include "foundation/ScreenService.h"

UIManager& UIManager::GetInstance() {
    static UIManager* instance = new UIManager();  // lives for the run
    return *instance;
}

UIManager::UIManager() {
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::AddEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

void UIManager::ShowUI(UIType type, std::any param) {
    ScreenService::Get().ShowUI(type, std::move(param));
}

void UIManager::HideUI(UIType type) {
    ScreenService::Get().HideUI(type);
}

void UIManager::ShowBusyingUI(bool isshow, std::string_view type) {
    ScreenService::Get().ShowBusyingUI(isshow, type);
}

void UIManager::ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                              std::function<void()> btnaction) {
    ScreenService::Get().ShowTipsOneUI(std::move(text), std::move(btntext), std::move(btnaction));
}

void UIManager::LoadingLoginUI(std::function<void()> action) {
    ScreenService::Get().LoadingLoginUI(std::move(action));
}

void UIManager::ShowMainUI(std::function<void()> action) {
    ScreenService::Get().ShowMainUI(std::move(action));
}

void UIManager::ShowNoticeUI() {
    ScreenService::Get().ShowNoticeUI();
}

void UIManager::RemoveAllUI() {
    ScreenService::Get().RemoveAllUI();
}

void UIManager::Clear() {
    EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::RemoveEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

UIType UIManager::CurrentUI() const {
    return ScreenService::Get().CurrentUI();
}
