// The data of UI events and the handler interfaces that components implement to receive them.
//
// A component receives an event by deriving from the handler interface (IPointerClickHandler, ...)
// besides Component. The event system (EventSystem.h) finds, for each event, the first object from
// the target upwards through its parents that has an active, enabled component implementing the
// event's interface, and calls every such component of that object, in component order: what a
// widget does not handle passes to its parents. Handlers run on the main thread inside the frame
// phase UIEvents; an exception escaping a handler is logged and the other handlers still run.
//
// Positions in event data are screen pixels: origin at the bottom-left corner of the window, x to
// the right, y upwards (Screen.h gives the size). Canvas units are screen pixels divided by the
// root canvas's scale factor (Canvas::ScreenToCanvas).
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Graphic;

enum class PointerButton { Left, Right, Middle };

// One hit of a raycast: the topmost first.
struct RaycastResult {
    Ref<GameObject> gameObject;  // the object of the graphic hit
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int depth = 0;  // position in the drawing order (higher is drawn later, on top)
    bool IsValid() const { return static_cast<bool>(gameObject); }
};

// What every event carries. `used` may be set by a handler; the event system does not look at it.
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    // The object currently selected (the one that receives key and text input), if any.
    Ref<GameObject> selectedObject;
};

// The state of one pointer (mouse or touch) through a press, drag and release.
class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;        // now (screen pixels)
    Vector2 delta;           // since the last event of this pointer
    Vector2 pressPosition;   // where the current or last press began
    Vector2 scrollDelta;     // of a wheel event (positive y: away from the user)
    float clickTime = 0.0f;  // real time of the last press
    int clickCount = 0;      // presses within the double-click time, counting this one
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // a handler of InitializePotentialDrag may clear it

    Ref<GameObject> pointerEnter;     // the object the pointer is over (its hover target)
    Ref<GameObject> pointerPress;     // the object that received the press (down handler or click)
    Ref<GameObject> rawPointerPress;  // the object hit at the press, handler or not
    Ref<GameObject> lastPress;        // the press before the current one
    Ref<GameObject> pointerDrag;      // the object that receives the drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;  // objects between pointerEnter and its root that were entered

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

// A navigation event (arrow keys) for the selected object.
class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

struct IEventHandler {
    virtual ~IEventHandler() = default;
};
struct IPointerEnterHandler : virtual IEventHandler {
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler : virtual IEventHandler {
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler : virtual IEventHandler {
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
// Release of a press on the object that received it (before the click).
struct IPointerUpHandler : virtual IEventHandler {
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// A press and release on the same object without a drag in between.
struct IPointerClickHandler : virtual IEventHandler {
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent at the press to the object that would receive the drag.
struct IInitializePotentialDragHandler : virtual IEventHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler : virtual IEventHandler {
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : virtual IEventHandler {
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : virtual IEventHandler {
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// The mouse wheel over the object.
struct IScrollHandler : virtual IEventHandler {
    virtual void OnScroll(PointerEventData& data) = 0;
};
struct ISelectHandler : virtual IEventHandler {
    virtual void OnSelect(BaseEventData& data) = 0;
};
struct IDeselectHandler : virtual IEventHandler {
    virtual void OnDeselect(BaseEventData& data) = 0;
};
// Once per frame to the selected object.
struct IUpdateSelectedHandler : virtual IEventHandler {
    virtual void OnUpdateSelected(BaseEventData& data) = 0;
};
// Arrow keys while the object is selected.
struct IMoveHandler : virtual IEventHandler {
    virtual void OnMove(AxisEventData& data) = 0;
};

// Keys the UI understands (the renderer maps its platform's key codes to these).
enum class UIKey {
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Return,
    Escape,
    Tab,
};

// Key and text input for the selected object (input fields). The event system hands each queued
// key press, text entry and composition to the selected object's handlers; a key that no handler
// consumes and that is an arrow key becomes a Move event.
struct ITextInputHandler : virtual IEventHandler {
    // Returns true when the key was consumed.
    virtual bool OnKey(UIKey key) = 0;
    // Committed text (UTF-8), as typed or chosen in an input method.
    virtual void OnTextInput(const std::string& text) = 0;
    // The input method's composition in progress (UTF-8; empty when it ends); cursor in code points.
    virtual void OnTextComposition(const std::string& text, int cursor) = 0;
};

}  // namespace engine
