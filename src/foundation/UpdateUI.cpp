/*
 * Carries the update's text, file count and progress from the threads that do the work to the
 * screen. The setters write two shared states, each under its own mutex; Update copies both once a
 * frame and then sets the widgets, which the setters do not touch. The states exist apart from the
 * component, so values can be set before the screen wakes or after it is gone.
 */
#include "foundation/UpdateUI.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace {

struct TextState {
    std::mutex ShowObj;
    std::string text;
    int done = 0;
    int total = 0;
};

struct ProgressState {
    std::mutex ProObj;
    float value = 0.0f;
};

// Allocated and not freed: a plain static would be destroyed at exit while a worker may still lock
// its mutex.
TextState& Text() {
    static TextState* state = new TextState();  // written by worker threads until the end
    return *state;
}

ProgressState& Bar() {
    static ProgressState* state = new ProgressState();
    return *state;
}

}  // namespace

std::string UpdateUI::ShowText() {
    TextState& state = Text();
    std::lock_guard lock(state.ShowObj);
    if (state.total <= 0)
        return state.text;
    // Text "Files" with 3 done of 20 reads "Files (3/20)".
    return state.text + " (" + std::to_string(state.done) + "/" + std::to_string(state.total) + ")";
}

void UpdateUI::SetShowText(std::string text) {
    TextState& state = Text();
    std::lock_guard lock(state.ShowObj);
    state.text = std::move(text);
}

void UpdateUI::SetFileCount(int done, int total) {
    TextState& state = Text();
    std::lock_guard lock(state.ShowObj);
    state.done = std::max(0, done);
    state.total = std::max(0, total);
}

float UpdateUI::Progress() {
    ProgressState& state = Bar();
    std::lock_guard lock(state.ProObj);
    return state.value;
}

void UpdateUI::SetProgress(float value) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);  // NaN stays out: clamp keeps the bounds
    ProgressState& state = Bar();
    std::lock_guard lock(state.ProObj);
    // The bar does not move back within a phase: after 0.6 a 0.4 is ignored, until BeginPhase sets
    // 0 again.
    if (clamped > state.value)
        state.value = clamped;
}

void UpdateUI::BeginPhase(std::string text) {
    {
        TextState& state = Text();
        std::lock_guard lock(state.ShowObj);
        state.text = std::move(text);
        state.done = 0;
        state.total = 0;
    }
    // The first lock is released before this one is taken, so a frame in between can show the new
    // text with the old bar.
    ProgressState& state = Bar();
    std::lock_guard lock(state.ProObj);
    state.value = 0.0f;
}

void UpdateUI::ResetForTests() {
    BeginPhase({});
}

void UpdateUI::Awake() {
    s_Instance = this;
    engine::Transform& self = GetTransform();
    if (engine::Transform* text = self.Find("Text"))
        m_ShowText = engine::Ref<engine::Text>(text->GetGameObject().GetComponent<engine::Text>());
    if (engine::Transform* slider = self.Find("Slider"))
        m_Slider = engine::Ref<engine::Slider>(slider->GetGameObject().GetComponent<engine::Slider>());
    if (!HasWidgets())
        engine::Log::Warning("update screen: the text of \"Text\" or the slider of \"Slider\" is missing");
}

void UpdateUI::Update() {
    m_ShownProgress = Progress();  // under ProObj, then ShowObj: never both at once
    m_ShownText = ShowText();
    if (engine::Slider* slider = m_Slider.Get())
        slider->SetValueWithoutNotify(m_ShownProgress);
    if (engine::Text* text = m_ShowText.Get())
        text->SetText(m_ShownText);
}

void UpdateUI::OnDestroy() {
    // A newer screen may have taken s_Instance since; its entry must stay.
    if (s_Instance == this)
        s_Instance = nullptr;
}
