// The loading screen's component (template "Prefabs/UI/Load/Loading.prefab", children "tips",
// "progresstext" and "Slider"). Once per rendered frame it calls the progress callback (the room's
// loading state machine) with the progress, shows "拼命加载中... " and the progress capped at 100,
// sets the slider to progress / 100, and adds 2 to the progress (which is not capped).
//
// When it wakes it loads "Json/tips.json", a JSON array of strings, and shows one tip drawn from its
// first seven entries, or from all of them when the file holds fewer (none for an empty or broken
// file).
//
// Thread: main thread only. Lifetime: lives with the loading screen; destroying it drops the
// callback (and with it the room-entry record the callback holds).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class LoadingController : public engine::Component {
public:
    using Action = std::function<void(float)>;

    // The progress callback; none stops the calls.
    const Action& ProgressAction() const { return m_ProgressAction; }
    void SetProgressAction(Action action) { m_ProgressAction = std::move(action); }
    void SetAction(Action action) { SetProgressAction(std::move(action)); }

    // The progress: 0 at first, 2 more after every rendered frame.
    float Progress() const { return m_Progress; }

    // The index of the tip shown for a tip list of `count` entries: uniform over the first seven, or
    // over all of them when there are fewer; none when the list is empty.
    static std::optional<int> PickTip(std::size_t count);

    // The tip and progress texts as shown (empty when a widget is missing).
    std::string TipText() const;
    std::string ProgressText() const;

    void ShowTips(const std::vector<std::string>& tips);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Text> m_TipsText;
    engine::Ref<engine::Text> m_ProgressText;
    engine::Ref<engine::Slider> m_Slider;
    float m_Progress = 0.0f;
    Action m_ProgressAction;
};
