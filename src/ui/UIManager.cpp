#include "ui/UIManager.h"

#include "foundation/NormalEvent.h"

UIManager& UIManager::GetInstance() {
    static UIManager* instance = new UIManager();  // lives for the run
    return *instance;
}

UIManager::UIManager() {
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::AddEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

UICall& UIManager::Record(std::string op) {
    // The log keeps the newest calls only, so a long run on the stand-in does not grow without end.
    constexpr std::size_t kMaxCalls = 4096;
    if (Calls.size() >= kMaxCalls) {
        Calls.erase(Calls.begin(), Calls.begin() + kMaxCalls / 2);
    }
    Calls.push_back(UICall{});
    Calls.back().Op = std::move(op);
    return Calls.back();
}

void UIManager::ShowUI(UIType type, std::any param) {
    UICall& call = Record("ShowUI");
    call.Type = type;
    call.Param = std::move(param);
}

void UIManager::HideUI(UIType type) {
    Record("HideUI").Type = type;
    if (type == UIType::tipsone) {
        m_TipsOne.Visible = false;
    }
}

void UIManager::ShowBusyingUI(bool isshow, std::string_view type) {
    UICall& call = Record("ShowBusyingUI");
    call.Type = UIType::busying;
    call.IsShow = isshow;
    call.Text = std::string(type);
}

void UIManager::ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                              std::function<void()> btnaction) {
    UICall& call = Record("ShowTipsOneUI");
    call.Type = UIType::tipsone;
    call.Text = text;
    call.BtnText = btntext;
    call.Action = btnaction;
    m_TipsOne.Visible = true;
    m_TipsOne.Text = std::move(text);
    if (btntext) {
        m_TipsOne.BtnText = std::move(*btntext);
    }
    m_TipsOne.Action = std::move(btnaction);
}

void UIManager::PressTipsOneButton() {
    m_TipsOne.Visible = false;
    // A copy: the action may show the dialog again with another action.
    const std::function<void()> action = m_TipsOne.Action;
    if (action) {
        action();
    }
}

void UIManager::LoadingLoginUI(std::function<void()> action) {
    UICall& call = Record("LoadingLoginUI");
    call.Type = UIType::login;
    call.Action = std::move(action);
}

void UIManager::ShowMainUI(std::function<void()> action) {
    UICall& call = Record("ShowMainUI");
    call.Type = UIType::main;
    call.Action = std::move(action);
}

void UIManager::ShowNoticeUI() {
    Record("ShowNoticeUI").Type = UIType::notice;
}

void UIManager::RemoveAllUI() {
    Record("RemoveAllUI");
}

void UIManager::Clear() {
    Record("Clear");
    EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::RemoveEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

const UICall* UIManager::LastCall(std::string_view op) const {
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it) {
        if (it->Op == op) {
            return &*it;
        }
    }
    return nullptr;
}

std::size_t UIManager::CallCount(std::string_view op) const {
    std::size_t count = 0;
    for (const UICall& call : Calls) {
        count += call.Op == op ? 1 : 0;
    }
    return count;
}
