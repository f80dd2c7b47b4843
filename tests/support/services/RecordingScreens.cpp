/*
 * Notes screen requests in Calls instead of showing anything. Requests go through Record, which
 * sets operation and type and returns the entry for the caller to complete. The tips-one dialog is
 * also kept as state, so that PressTipsOneButton can play its button.
 */
#include "services/RecordingScreens.h"

UICall& RecordingScreens::Record(std::string op, UIType type) {
    Calls.push_back(UICall{});
    Calls.back().Op = std::move(op);
    Calls.back().Type = type;
    return Calls.back();
}

void RecordingScreens::ShowUI(UIType type, std::any param) {
    Record("ShowUI", type).Param = std::move(param);
}

void RecordingScreens::HideUI(UIType type) {
    Record("HideUI", type);
    if (type == UIType::tipsone) {
        m_TipsOne.Visible = false;
    }
}

void RecordingScreens::ShowBusyingUI(bool isshow, std::string_view type) {
    UICall& call = Record("ShowBusyingUI", UIType::busying);
    call.IsShow = isshow;
    call.Text = std::string(type);
}

void RecordingScreens::ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                                     std::function<void()> btnaction) {
    UICall& call = Record("ShowTipsOneUI", UIType::tipsone);
    // Copied here because the same arguments are moved into the dialog state below.
    call.Text = text;
    call.BtnText = btntext;
    call.Action = btnaction;
    m_TipsOne.Visible = true;
    m_TipsOne.Text = std::move(text);
    // Without btntext the dialog state keeps its current button text, while the recorded call
    // holds none.
    if (btntext) {
        m_TipsOne.BtnText = std::move(*btntext);
    }
    m_TipsOne.Action = std::move(btnaction);
}

void RecordingScreens::PressTipsOneButton() {
    // Hidden before the action runs, so a dialog the action shows again stays visible.
    m_TipsOne.Visible = false;
    // A copy: the action may show the dialog again with another action.
    const std::function<void()> action = m_TipsOne.Action;
    if (action) {
        action();
    }
}

void RecordingScreens::LoadingLoginUI(std::function<void()> action) {
    Record("LoadingLoginUI", UIType::login).Action = std::move(action);
}

void RecordingScreens::ShowMainUI(std::function<void()> action) {
    Record("ShowMainUI", UIType::main).Action = std::move(action);
}

void RecordingScreens::ShowNoticeUI() {
    Record("ShowNoticeUI", UIType::notice);
}

void RecordingScreens::RemoveAllUI() {
    Record("RemoveAllUI", UIType::tips);
}

const UICall* RecordingScreens::LastCall(std::string_view op) const {
    // Searches from the newest entry back; the pointer refers into Calls, so use it before Calls
    // changes.
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it) {
        if (it->Op == op) {
            return &*it;
        }
    }
    return nullptr;
}

std::size_t RecordingScreens::CallCount(std::string_view op) const {
    std::size_t count = 0;
    for (const UICall& call : Calls) {
        count += call.Op == op ? 1 : 0;
    }
    return count;
}
