// UISystem: the per-engine machinery of the UI toolkit: the canvases, their layout, the drawing
// order, the event system and the draw list.
//
// It is made on first use for the current engine (UISystem::Get; an active Canvas makes it) and
// installs itself into the engine's frame: in the phase UIEvents it lays out every active canvas
// (Layout.h) and then delivers the queued input (EventSystem.h). A renderer calls BuildDrawList in
// its Render hook; headless runs never need to. It lives as long as the engine: the next engine gets
// a new one.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Canvas;
class Graphic;

class UISystem {
public:
    // The UI system of the current engine, made (and hooked into the frame) on first use. Throws
    // std::logic_error without an engine.
    static UISystem& Get();
    // The one of the current engine if it has been made, else nullptr.
    static UISystem* Current();

    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    EventSystem& Events() { return m_Events; }

    // Fits every root canvas to the screen, lays out all canvases and works out the drawing order
    // (the frame does this in UIEvents; call it to see the effect of a change at once).
    void Layout();
    // Lays out, then builds the frame's draw list (UIDrawList.h). The list stays valid until the
    // next call.
    const UIDrawList& BuildDrawList();

    // Every raycast-target graphic under a screen point, topmost first (as of the last Layout).
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // Marks the layout as stale so that the next raycast lays out again (events call it).
    void Invalidate() { m_Stale = true; }

    // The active root canvases in the order they were enabled.
    std::vector<Canvas*> RootCanvases() const;
    // Number of graphics in the drawing order of the last Layout.
    std::size_t GraphicCount() const { return m_Ops.size(); }

    // Canvas bookkeeping (Canvas calls these).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    friend class EventSystem;
    UISystem();

    struct Op {
        Graphic* graphic = nullptr;
        Ref<Graphic> ref;
        UIMatrix toScreen;
        UIRect rect;
        std::optional<UIRect> clip;  // screen pixels
        bool draw = true;            // false for a mask's hidden graphic
    };
    struct Group;
    void LayoutCanvas(Canvas& root);
    void Collect();
    void EnsureLayout();

    EventSystem m_Events;
    std::vector<Ref<Canvas>> m_Canvases;
    std::vector<Op> m_Ops;
    UIDrawList m_DrawList;
    bool m_Stale = true;
    std::uint64_t m_Hook = 0;
};

}  // namespace engine
