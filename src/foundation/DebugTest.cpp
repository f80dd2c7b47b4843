/*
 * Shows queued debug lines in a text widget, newest first, and handles the panel's two buttons.
 */
#include "foundation/DebugTest.h"

#include <string>

#include "engine/core/ComponentRegistry.h"

#include "foundation/GlobalData.h"

void DebugTest::RegisterType() {
    engine::ComponentRegistry::Instance()
        .Register<DebugTest>("DebugTest")
        .Field("m_Text", &DebugTest::m_Text)
        .Field("m_CloseLabel", &DebugTest::m_CloseLabel)
        .Method("OnClickClose", &DebugTest::OnClickClose)
        .Method("OnClickClear", &DebugTest::OnClickClear);
}

void DebugTest::Update() {
    // While ShowDebug is off the queue is left alone, so its lines appear once it is switched on
    // again.
    if (!GlobalData::ShowDebug || GlobalData::DebugList.empty())
        return;
    std::string text = m_Text ? m_Text->GetText() : std::string();
    // With text "t" and "a", "b" queued, the result is "b\na\nt"; without a text widget the lines
    // are still taken.
    while (!GlobalData::DebugList.empty()) {
        std::string line = std::move(GlobalData::DebugList.front());
        GlobalData::DebugList.pop_front();
        text = text.empty() ? std::move(line) : line + "\n" + text;
    }
    if (m_Text)
        m_Text->SetText(std::move(text));
}

void DebugTest::OnClickClose() {
    GlobalData::ShowDebug = !GlobalData::ShowDebug;
    if (m_CloseLabel)
        m_CloseLabel->SetText(GlobalData::ShowDebug ? "开启" : "关闭");
}

void DebugTest::OnClickClear() {
    if (m_Text)
        m_Text->SetText(std::string());
}
