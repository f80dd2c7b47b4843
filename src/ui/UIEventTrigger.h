// UIEventTrigger: the way screens attach click and pointer handlers to a scene object, with an
// optional click sound; and UIUtils, points laid out on a circle.
//
// Each handler slot is a chain: assigning a handler replaces the chain, += appends to it; a raise
// runs the chain's handlers in the order added. The void slots pass the object that carries the
// trigger, the pointer slots the UI toolkit's pointer event data.
//
// Main thread only. The trigger is owned by its object.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/EventTrigger.h"

template <class... Args>
class HandlerChain {
public:
    using Handler = std::function<void(Args...)>;

    HandlerChain& operator=(Handler handler) {
        m_Handlers.clear();
        return *this += std::move(handler);
    }
    HandlerChain& operator+=(Handler handler) {
        if (handler)
            m_Handlers.push_back(std::move(handler));
        return *this;
    }
    void Clear() { m_Handlers.clear(); }
    explicit operator bool() const { return !m_Handlers.empty(); }
    std::size_t size() const { return m_Handlers.size(); }
    // Runs a copy of the chain, so a handler may change the chain it is on.
    void Invoke(Args... args) const {
        const std::vector<Handler> handlers = m_Handlers;
        for (const Handler& handler : handlers)
            handler(args...);
    }

private:
    std::vector<Handler> m_Handlers;
};

class UIEventTrigger : public engine::EventTrigger {
public:
    using VoidDelegate = HandlerChain<engine::GameObject*>;
    using PointerDelegate = HandlerChain<engine::PointerEventData&>;

    // The object's trigger (added when it has none) with IsPlaySound set to bPlaySound; none for a
    // missing or destroyed object.
    static UIEventTrigger* Get(engine::GameObject* obj, bool bPlaySound);

    VoidDelegate onClick;
    PointerDelegate onPointerDown;
    VoidDelegate onEnter;
    VoidDelegate onExit;
    VoidDelegate onUp;
    VoidDelegate onSelect;
    VoidDelegate onUpdateSelect;
    VoidDelegate onMove;
    PointerDelegate onPointerUp;

    // When set, a click and a pointer-enter with a handler play the sound "press" first.
    bool IsPlaySound() const { return m_IsPlaySound; }
    void SetIsPlaySound(bool value) { m_IsPlaySound = value; }

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnUpdateSelected(engine::BaseEventData& eventData) override;
    void OnSelect(engine::BaseEventData& eventData) override;
    void OnMove(engine::AxisEventData& eventData) override;

private:
    bool m_IsPlaySound = false;
};

// A point placed on a circle and the signed angle, in degrees, it was placed at.
struct CircleInfo {
    engine::Vector2 Pos;
    float Angle = 0.0f;
};

class UIUtils {
public:
    // count points at radius around center in a fan symmetric about the upward direction, on
    // alternating sides, `angle` degrees apart (positive angles turn counter-clockwise): with
    // angle 20, 3 points at 0, -20, 20 and 4 points at 10, -10, 30, -30. Empty for count <= 0.
    static std::vector<CircleInfo> CreateCircle(engine::Vector2 center, float radius, float angle,
                                                std::int32_t count);
    // Orders by Pos.x: negative, 0 or positive.
    static int Compare(const CircleInfo& a, const CircleInfo& b);
};
