// DebugTest: a debug log panel for scene data; nothing of a normal run places it. Once per rendered
// frame, while GlobalData::ShowDebug is set, it takes every line queued in GlobalData::DebugList
// (oldest first) and puts each before the panel's text, so the newest line comes first (lines are
// separated by '\n'). Its close button flips ShowDebug and labels itself "开启" when ShowDebug is
// then set and "关闭" when not; its clear button empties the text.
//
// Template form: {"type": "DebugTest", "fields": {"m_Text": {"$ref": "Text"},
// "m_CloseLabel": {"$ref": "Close/Text"}}} with the buttons' onClick bound to "OnClickClose" and
// "OnClickClear" (RegisterType makes the names known; the launcher or a test calls it once).
//
// Thread: main thread only. Lifetime: the scene's; the widgets are held weakly.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class DebugTest : public engine::Component {
public:
    // The panel's text and the label of its close button (either may be missing).
    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::Text> m_CloseLabel;

    // Registers the component, its two fields and its two handlers by the names above.
    static void RegisterType();

    void OnClickClose();
    void OnClickClear();

protected:
    void Update() override;
};
