// EventSystem: pointer, key and text input for the UI, and the selection.
//
// Input is injected (the renderer feeds what its window receives; tests inject directly) and queued;
// the queue is delivered in the frame phase UIEvents, in order, after the canvases are laid out.
// For each pointer event the topmost graphic under the pointer with RaycastTarget() set is hit (see
// Canvas.h for the order); the events go to the first object from the hit upwards through its
// parents that handles them (UIEventData.h):
//   - move: exit to the objects the pointer left, enter to those it entered (parents included);
//     while pressed, once the pointer has moved DragThreshold() pixels from the press: begin drag on
//     the drag handler (and, when that is not the pressed object, an early up to the pressed object,
//     which then gets no click), then a drag event on every move;
//   - down: selection changes to the pressed object's select handler (or none); down to the down
//     handler (or, without one, the click handler becomes the pressed object); initialize-potential-
//     drag to the drag handler;
//   - up: up to the pressed object, then click when the release hits the same click handler and no
//     drag has begun, then end drag to the dragging object. Up always comes before click.
//   - scroll: to the scroll handler under the pointer.
// Key presses and text go to the selected object's ITextInputHandler components; arrow keys that
// none consumes become a move event for the selected object. Every frame the selected object gets
// an update-selected event.
//
// Coordinates of the injection calls, by Space: Window (the window's pixels, origin top-left, y down:
// what SDL reports), Screen (pixels, origin bottom-left, y up: what event data carries) or Canvas
// (canvas pixels of the first root canvas, origin bottom-left). Pointer 0 is the mouse; other ids are
// touches.
//
// Main thread only. One per engine, made with the UI system (UISystem::Get); lives as long as the
// engine.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIEventData.h"

namespace engine {

class UISystem;

// Running handlers on objects (the event system's own dispatch, also for components that pass an
// event on). A handler is an enabled component, on an active object, deriving from H.
namespace ExecuteEvents {
// The first object from root upwards that has a handler of kind H, or nullptr.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* o = root; o; o = o->Parent()) {
        for (Component* c : o->Components())
            if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled())
                return o;
    }
    return nullptr;
}
// Calls fn on every handler of kind H of target, in component order (each guarded: an exception is
// logged and the next handler runs). Returns whether there was one.
template <class H, class Fn>
bool Execute(GameObject* target, Fn&& fn) {
    if (!target)
        return false;
    bool any = false;
    for (Component* c : target->Components()) {
        H* handler = dynamic_cast<H*>(c);
        if (!handler || !c->IsActiveAndEnabled())
            continue;
        any = true;
        Engine::Guard("UI event handler", *c, [&] { fn(*handler); });
    }
    return any;
}
// Execute on GetEventHandler<H>(root); returns the object that handled it, or nullptr.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* root, Fn&& fn) {
    GameObject* target = GetEventHandler<H>(root);
    if (target)
        Execute<H>(target, fn);
    return target;
}
}  // namespace ExecuteEvents

class EventSystem {
public:
    enum class Space { Window, Screen, Canvas };
    // Called when an input field starts (active, with its rectangle in window pixels) or stops
    // taking text: the renderer starts or stops its platform's text input and places the input
    // method's window.
    using TextInputListener = std::function<void(bool active, UIRect windowRect)>;

    // The event system of the current engine (creates the UI system when needed).
    static EventSystem& Get();

    void InjectPointerDown(Vector2 position, Space space = Space::Window,
                           PointerButton button = PointerButton::Left, int pointerId = 0);
    void InjectPointerMove(Vector2 position, Space space = Space::Window, int pointerId = 0);
    void InjectPointerUp(Vector2 position, Space space = Space::Window,
                         PointerButton button = PointerButton::Left, int pointerId = 0);
    // Down and up at the same place.
    void InjectClick(Vector2 position, Space space = Space::Window);
    // A wheel turn over position (positive y: away from the user).
    void InjectScroll(Vector2 position, Vector2 delta, Space space = Space::Window);
    void InjectKey(UIKey key);
    void InjectText(std::string utf8);
    void InjectComposition(std::string utf8, int cursor);
    // Whether events wait for the next UIEvents phase.
    bool HasQueuedInput() const { return !m_Queue.empty(); }

    // A point converted to screen pixels.
    Vector2 ToScreen(Vector2 position, Space space) const;
    // Screen pixels to window pixels (and back: the same flip).
    static Vector2 ScreenToWindow(Vector2 screen);

    GameObject* SelectedGameObject() const { return m_Selected.Get(); }
    // Deselects the current object (deselect event) and selects object (select event; nullptr:
    // nothing selected).
    void SetSelectedGameObject(GameObject* object);

    // Whether the pointer is over a raycast-target graphic (as of the last event of that pointer).
    bool IsPointerOverGameObject(int pointerId = 0) const;
    // The state of a pointer (nullptr before its first event).
    const PointerEventData* GetPointer(int pointerId = 0) const;

    // Pixels the pointer must move from the press before a drag begins (10 by default).
    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float pixels) { m_DragThreshold = pixels; }

    void SetTextInputListener(TextInputListener listener) { m_TextInputListener = std::move(listener); }
    // The listener of every event system that has none of its own (process-wide; UIInputBridge
    // installs one that switches the platform's text entry).
    static void SetDefaultTextInputListener(TextInputListener listener);
    // For input fields: ask the platform to start (or stop) text input.
    void RequestTextInput(bool active, UIRect windowRect);

    // Delivers the queued input (the UIEvents hook calls this every frame).
    void Process();

private:
    friend class UISystem;
    explicit EventSystem(UISystem& ui) : m_UI(ui) {}

    struct Input {
        enum class Kind { Down, Move, Up, Scroll, Key, Text, Composition } kind = Kind::Move;
        Vector2 position;
        Vector2 delta;
        PointerButton button = PointerButton::Left;
        int pointerId = 0;
        UIKey key = UIKey::Return;
        std::string text;
        int cursor = 0;
    };

    PointerEventData& Pointer(int id);
    void HandlePointer(const Input& input);
    void Press(PointerEventData& data, GameObject* hit);
    void Release(PointerEventData& data, GameObject* hit);
    void Move(PointerEventData& data);
    void UpdateHover(PointerEventData& data, GameObject* target);
    void HandleKey(UIKey key);
    void SendUpdateSelected();
    RaycastResult Raycast(Vector2 screen);

    UISystem& m_UI;
    std::deque<Input> m_Queue;
    std::map<int, PointerEventData> m_Pointers;
    Ref<GameObject> m_Selected;
    float m_DragThreshold = 10.0f;
    TextInputListener m_TextInputListener;
};

}  // namespace engine
