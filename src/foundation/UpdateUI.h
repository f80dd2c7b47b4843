// The update screen: a status line and a progress bar that the start-up writes from any thread and
// the screen copies into its widgets once per rendered frame.
//
// The status line is the phase ("检测更新...", "正在下载更新", ...) followed, while files are
// counted, by " (done/total)". The bar is a fraction 0 to 1 that never moves backwards within a
// phase: BeginPhase starts a phase at 0; SetProgress clamps to [0, 1] and ignores a value below
// the one shown. Text and count are guarded by the lock ShowObj, the fraction by ProObj; the two
// are never held together.
//
// The screen (the scene object with the children "Text" and "Slider") sets Instance when it wakes
// and clears it when destroyed; the values stay after it is gone but are shown no more. Each frame
// the fraction goes to the slider of the child "Slider" and the line to the text widget of the
// child "Text" (a missing widget is warned about once, when the screen wakes).
//
// Thread: the static values from any thread; the component on the main thread.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UpdateUI : public engine::Component {
public:
    // The status line as the screen shows it.
    static std::string ShowText();
    // Sets the phase text (the file count stays).
    static void SetShowText(std::string text);
    // Shows "(done/total)" after the phase text; total 0 hides it.
    static void SetFileCount(int done, int total);
    static float Progress();
    static void SetProgress(float value);
    // A new phase: its text, no file count, the bar at 0.
    static void BeginPhase(std::string text);

    // The screen while it exists, else null.
    static UpdateUI* Instance() { return s_Instance; }
    // Back to the first state (tests).
    static void ResetForTests();

    // What the widgets were given in the last frame.
    const std::string& ShownText() const { return m_ShownText; }
    float ShownProgress() const { return m_ShownProgress; }
    bool HasWidgets() const { return m_ShowText.Get() != nullptr && m_Slider.Get() != nullptr; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline UpdateUI* s_Instance = nullptr;
    engine::Ref<engine::Text> m_ShowText;  // of the child "Text"
    engine::Ref<engine::Slider> m_Slider;  // of the child "Slider"
    std::string m_ShownText;
    float m_ShownProgress = 0.0f;
};
