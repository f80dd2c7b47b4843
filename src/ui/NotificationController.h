// The notification ticker (screen type notification, template "Common/Notification"): scrolls the
// texts queued in GlobalData::NotifyQueue from right to left across its bar, one after the other.
//
// When it starts it hides its bar, listens to "WorldNotify" (until it is destroyed) and looks at the
// queue. Refresh starts the next text when the bar is idle: the text goes into the label, and one
// frame later (when the label's width follows the text) the label is put just beyond the bar's
// right edge; it then moves left at Speed canvas pixels a second until it has left the bar on the
// left, the bar hides, and the next queued text starts. Texts queued meanwhile wait their turn.
//
// Main thread only. Owned by its object; the screen manager keeps the object as a reusable dialog.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class NotificationController : public engine::Component {
public:
    engine::Ref<engine::Text> m_Text;  // child "Text"
    engine::Vector2 StartPos;          // not used
    // Local x (and y) at which the running text has left the bar; (0, 0) while idle.
    engine::Vector2 EndPos;
    float Speed = 0.0f;  // canvas pixels per second; 40 from the start on

    void Refresh();
    // Its start has run (it listens and runs the queue from then on).
    bool Started() const { return m_Listening; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ShowText();

    engine::Ref<engine::RectTransform> m_BarRect;
    engine::Ref<engine::RectTransform> m_TextRect;
    bool m_Listening = false;
};
