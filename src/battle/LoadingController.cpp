/*
 * Runs the loading screen: a frame counter that drives the room's loading steps and mirrors itself
 * into a text and a slider. Awake finds the widgets and starts loading the tips, whose callback
 * ends in ShowTips; Update calls the progress action first and refreshes the widgets after it.
 * Each widget may be missing, and its part is then skipped.
 */
#include "battle/LoadingController.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/WeakCallback.h"

#include "foundation/LoadManager.h"

namespace {

constexpr std::size_t kTipChoices = 7;  // the tips drawn from

// Gives an empty reference when either the child or its component is missing, so users test Get()
// before each use.
template <class T>
engine::Ref<T> ChildComponent(engine::GameObject& self, const char* name) {
    engine::Transform* child = self.GetTransform().Find(name);
    return engine::Ref<T>(child ? child->GetGameObject().GetComponent<T>() : nullptr);
}

}  // namespace

// The result must stay below count, because ShowTips indexes the list with it: 10 tips give 0 to
// 6, 3 tips give 0 to 2.
std::optional<int> LoadingController::PickTip(std::size_t count) {
    const std::size_t choices = std::min(count, kTipChoices);
    if (choices == 0) {
        return std::nullopt;
    }
    return engine::Random::Range(0, static_cast<int>(choices));
}

void LoadingController::Awake() {
    engine::GameObject& self = GetGameObject();
    m_TipsText = ChildComponent<engine::Text>(self, "tips");
    m_ProgressText = ChildComponent<engine::Text>(self, "progresstext");
    m_Slider = ChildComponent<engine::Slider>(self, "Slider");
    m_Progress = 0.0f;
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        "Json/tips.json", engine::WeakCallback(this, [this](std::shared_ptr<engine::TextAsset> asset) {
            if (!asset) {
                return;  // the loader has logged the missing file
            }
            // With exceptions switched off, broken JSON yields a discarded value; is_array() is
            // false for it, so it ends in the warning below.
            const nlohmann::json list = nlohmann::json::parse(asset->Text(), nullptr, false);
            std::vector<std::string> tips;
            if (list.is_array()) {
                for (const auto& entry : list) {
                    // Entries of other types are skipped: ["a", 5, "b"] yields two tips.
                    if (entry.is_string()) {
                        tips.push_back(entry.get<std::string>());
                    }
                }
            } else {
                engine::Log::Warning("loading screen: Json/tips.json is not a list of texts");
            }
            ShowTips(tips);
        }));
}

void LoadingController::ShowTips(const std::vector<std::string>& tips) {
    const std::optional<int> index = PickTip(tips.size());
    if (engine::Text* text = m_TipsText.Get(); text != nullptr && index) {
        text->SetText(tips[static_cast<std::size_t>(*index)]);
    }
}

void LoadingController::Update() {
    if (m_ProgressAction) {
        const Action action = m_ProgressAction;  // the callback may replace itself
        action(m_Progress);
    }
    if (engine::Text* text = m_ProgressText.Get()) {
        text->SetText(fmt::format("拼命加载中... {}", static_cast<int>(std::min(m_Progress, 100.0f))));
    }
    if (engine::Slider* slider = m_Slider.Get()) {
        slider->SetValue(m_Progress / 100.0f);
    }
    // Added after the action has run, so its first call gets 0 and the 51st gets 100. The count
    // goes on past 100 while the room still waits, though the text stays at 100.
    m_Progress += 2.0f;
}

void LoadingController::OnDestroy() {
    m_ProgressAction = nullptr;
}

std::string LoadingController::TipText() const {
    const engine::Text* text = m_TipsText.Get();
    return text ? text->GetText() : std::string();
}

std::string LoadingController::ProgressText() const {
    const engine::Text* text = m_ProgressText.Get();
    return text ? text->GetText() : std::string();
}
