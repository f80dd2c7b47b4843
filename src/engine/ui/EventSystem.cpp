/*
 * Queues injected input and turns it into handler calls on game objects. The Inject calls convert
 * positions to screen pixels and append to one queue. Process empties it in order: pointer input
 * goes through HandlePointer, keys through HandleKey, text and composition straight to the
 * selected object. HandlePointer refreshes the pointer's stored state with a new raycast, and
 * UpdateHover, Press, Move and Release then work on that state, so what a press records is there
 * for later moves and the release. The selection is shared by the pointers and the keyboard.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// Measured from press to press on the same object. Presses at 1.0 s and 1.2 s give clickCount 2; a
// third at 1.6 s comes 0.4 s after the second and starts again at 1.
constexpr float kDoubleClickSeconds = 0.3f;

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* o) {
    return std::any_of(list.begin(), list.end(), [o](const Ref<GameObject>& r) { return r.Get() == o; });
}

// The nearest object that is o itself or one of its parents and also target or one of target's.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    // Walks up from a, so the first match is the deepest shared object; when b lies below a, that
    // is a itself.
    for (GameObject* x = a; x; x = x->Parent())
        for (GameObject* y = b; y; y = y->Parent())
            if (x == y)
                return x;
    // Also reached when either argument is null. The walks in UpdateHover then run up to the top
    // of the hierarchy.
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::Get() {
    return UISystem::Get().Events();
}

// The flip is its own inverse: on a screen 600 pixels high, y = 100 becomes 500 and 500 becomes
// 100. That is why ToScreen can use it for window input.
Vector2 EventSystem::ScreenToWindow(Vector2 screen) {
    return {screen.x, static_cast<float>(Screen::Height()) - screen.y};
}

Vector2 EventSystem::ToScreen(Vector2 position, Space space) const {
    switch (space) {
        case Space::Window:
            return ScreenToWindow(position);
        case Space::Screen:
            return position;
        case Space::Canvas: {
            const auto roots = m_UI.RootCanvases();
            // Without a root canvas the position is taken as screen pixels unchanged.
            return roots.empty() ? position : roots.front()->CanvasToScreen(position);
        }
    }
    return position;
}

// The position is converted now, not at delivery, so a change of screen height before Process does
// not shift queued input.
void EventSystem::InjectPointerDown(Vector2 position, Space space, PointerButton button, int pointerId) {
    Input in;
    in.kind = Input::Kind::Down;
    in.position = ToScreen(position, space);
    in.button = button;
    in.pointerId = pointerId;
    m_Queue.push_back(std::move(in));
}

void EventSystem::InjectPointerMove(Vector2 position, Space space, int pointerId) {
    Input in;
    in.kind = Input::Kind::Move;
    in.position = ToScreen(position, space);
    // Has no effect on delivery: HandlePointer copies the button for down and up only, so during
    // moves the event data keeps the button of the last press or release.
    in.button = PointerButton::Left;
    in.pointerId = pointerId;
    m_Queue.push_back(std::move(in));
}

void EventSystem::InjectPointerUp(Vector2 position, Space space, PointerButton button, int pointerId) {
    Input in;
    in.kind = Input::Kind::Up;
    in.position = ToScreen(position, space);
    in.button = button;
    in.pointerId = pointerId;
    m_Queue.push_back(std::move(in));
}

// Left button of pointer 0, by the defaults. Handlers run once Process reaches the two inputs.
void EventSystem::InjectClick(Vector2 position, Space space) {
    InjectPointerDown(position, space);
    InjectPointerUp(position, space);
}

// The pointer id stays 0, so a scroll also updates the position and hover of pointer 0.
void EventSystem::InjectScroll(Vector2 position, Vector2 delta, Space space) {
    Input in;
    in.kind = Input::Kind::Scroll;
    in.position = ToScreen(position, space);
    in.delta = delta;
    m_Queue.push_back(std::move(in));
}

void EventSystem::InjectKey(UIKey key) {
    Input in;
    in.kind = Input::Kind::Key;
    in.key = key;
    m_Queue.push_back(std::move(in));
}

void EventSystem::InjectText(std::string utf8) {
    Input in;
    in.kind = Input::Kind::Text;
    in.text = std::move(utf8);
    m_Queue.push_back(std::move(in));
}

void EventSystem::InjectComposition(std::string utf8, int cursor) {
    Input in;
    in.kind = Input::Kind::Composition;
    in.text = std::move(utf8);
    in.cursor = cursor;
    m_Queue.push_back(std::move(in));
}

namespace {
// A function-local static is built on first use, so a listener can be installed during static
// initialisation whatever the order of the source files.
EventSystem::TextInputListener& DefaultTextInputListener() {
    static EventSystem::TextInputListener listener;
    return listener;
}
}  // namespace

void EventSystem::SetDefaultTextInputListener(TextInputListener listener) {
    DefaultTextInputListener() = std::move(listener);
}

void EventSystem::RequestTextInput(bool active, UIRect windowRect) {
    // The system's own listener wins over the process-wide one; with neither set, the request is
    // dropped.
    if (m_TextInputListener) {
        m_TextInputListener(active, windowRect);
    } else if (const TextInputListener& fallback = DefaultTextInputListener()) {
        fallback(active, windowRect);
    }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetPointer(pointerId);
    return data && data->pointerCurrentRaycast.IsValid();
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = m_Pointers.find(pointerId);
    return it == m_Pointers.end() ? nullptr : &it->second;
}

// Creates the state on a pointer's first input. Nodes of a std::map do not move, so the reference
// HandlePointer holds stays valid when a pointer with another id is added.
PointerEventData& EventSystem::Pointer(int id) {
    auto [it, added] = m_Pointers.try_emplace(id);
    if (added)
        it->second.pointerId = id;
    return it->second;
}

RaycastResult EventSystem::Raycast(Vector2 screen) {
    const auto hits = m_UI.RaycastAll(screen);
    return hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = m_Selected.Get();
    if (old == object)
        return;
    BaseEventData data;
    data.selectedObject = object;
    // Stored before the deselect event, so a handler that asks for the selection sees the new
    // object, and a nested call made by that handler is not overwritten afterwards.
    m_Selected = object;
    if (old)
        ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    // The deselect handler may have selected something else. That nested call has sent its own
    // select event, so this one is skipped.
    if (object && m_Selected.Get() == object)
        ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
}

void EventSystem::Process() {
    while (!m_Queue.empty()) {
        // Taken off the queue before dispatch, so handlers can inject more input; the loop
        // delivers that in the same call.
        Input in = std::move(m_Queue.front());
        m_Queue.pop_front();
        switch (in.kind) {
            case Input::Kind::Down:
            case Input::Kind::Move:
            case Input::Kind::Up:
            case Input::Kind::Scroll:
                HandlePointer(in);
                // Done after each input, not once after the loop, because handlers may have
                // changed the objects that the next queued input is raycast against.
                m_UI.Invalidate();
                break;
            case Input::Kind::Key:
                HandleKey(in.key);
                m_UI.Invalidate();
                break;
            case Input::Kind::Text:
                // The selection is read at delivery, so text queued behind a click goes to
                // whatever is selected once that click has been handled.
                if (GameObject* selected = m_Selected.Get())
                    ExecuteEvents::Execute<ITextInputHandler>(
                        selected, [&](ITextInputHandler& h) { h.OnTextInput(in.text); });
                m_UI.Invalidate();
                break;
            case Input::Kind::Composition:
                if (GameObject* selected = m_Selected.Get())
                    ExecuteEvents::Execute<ITextInputHandler>(
                        selected, [&](ITextInputHandler& h) { h.OnTextComposition(in.text, in.cursor); });
                m_UI.Invalidate();
                break;
        }
    }
    // Runs after the queue, even when it was empty, so the event goes to the object that this
    // call's input left selected.
    SendUpdateSelected();
}

void EventSystem::SendUpdateSelected() {
    GameObject* selected = m_Selected.Get();
    if (!selected)
        return;
    BaseEventData data;
    data.selectedObject = selected;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(
        selected, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
}

void EventSystem::HandleKey(UIKey key) {
    GameObject* selected = m_Selected.Get();
    if (!selected)
        return;
    bool consumed = false;
    ExecuteEvents::Execute<ITextInputHandler>(
        selected, [&](ITextInputHandler& h) { consumed = h.OnKey(key) || consumed; });
    if (consumed)
        return;
    AxisEventData data;
    data.selectedObject = selected;
    switch (key) {
        case UIKey::Left:
            data.moveDir = MoveDirection::Left;
            data.moveVector = {-1, 0};
            break;
        case UIKey::Right:
            data.moveDir = MoveDirection::Right;
            data.moveVector = {1, 0};
            break;
        case UIKey::Up:
            data.moveDir = MoveDirection::Up;
            data.moveVector = {0, 1};
            break;
        case UIKey::Down:
            data.moveDir = MoveDirection::Down;
            data.moveVector = {0, -1};
            break;
        // Keys other than the arrows have no move event and end here.
        default:
            return;
    }
    // Goes to the nearest move handler from the selected object upwards, while selectedObject in
    // the data still names the selected one.
    ExecuteEvents::ExecuteHierarchy<IMoveHandler>(selected, [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::HandlePointer(const Input& in) {
    PointerEventData& data = Pointer(in.pointerId);
    // Movement since this pointer's previous input: from (100, 100) to (104, 97) gives (4, -3).
    // Must be computed before position is overwritten.
    data.delta = in.position - data.position;
    data.position = in.position;
    data.scrollDelta = {};
    data.used = false;
    data.selectedObject = m_Selected;
    data.pointerCurrentRaycast = Raycast(in.position);
    GameObject* hit = data.pointerCurrentRaycast.gameObject.Get();
    switch (in.kind) {
        case Input::Kind::Down:
            data.button = in.button;
            // Hover comes first, so a touch whose first input is a down gets its enter before the
            // down event.
            UpdateHover(data, hit);
            Press(data, hit);
            break;
        case Input::Kind::Move:
            UpdateHover(data, hit);
            Move(data);
            break;
        case Input::Kind::Up:
            data.button = in.button;
            // An up can arrive at a new place without a move before it. With a threshold of 10,
            // down at (0, 0) and up at (30, 0) still begins the drag here, and Release then ends
            // it.
            Move(data);
            Release(data, hit);
            // Read again through the Ref instead of using hit, since the up, click or end-drag
            // handlers may have destroyed that object.
            UpdateHover(data, data.pointerCurrentRaycast.gameObject.Get());
            break;
        case Input::Kind::Scroll:
            // A wheel turn is not pointer movement, so it is carried in scrollDelta alone.
            data.delta = {};
            data.scrollDelta = in.delta;
            UpdateHover(data, hit);
            ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit,
                                                            [&](IScrollHandler& h) { h.OnScroll(data); });
            break;
        default:
            break;
    }
}

void EventSystem::UpdateHover(PointerEventData& data, GameObject* target) {
    GameObject* current = data.pointerEnter.Get();
    // A null target goes on even when current is null: the entered object may be gone while its
    // parents in hovered still need their exit.
    if (current == target && target)
        return;
    std::erase_if(data.hovered, [](const Ref<GameObject>& r) { return !r; });
    if (!target) {
        for (auto it = data.hovered.rbegin(); it != data.hovered.rend(); ++it)
            ExecuteEvents::Execute<IPointerExitHandler>(
                it->Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        data.hovered.clear();
        data.pointerEnter.Reset();
        return;
    }
    // Moving from button A to button B in the same panel makes the panel the common object: A
    // exits, B enters, and the panel gets neither event.
    GameObject* common = CommonRoot(current, target);
    // leave what is not shared with the new target, deepest first
    for (GameObject* o = current; o && o != common; o = o->Parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(o,
                                                    [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        std::erase_if(data.hovered, [o](const Ref<GameObject>& r) { return r.Get() == o; });
    }
    data.pointerEnter = target;
    for (GameObject* o = target; o && o != common; o = o->Parent()) {
        // If the old target is gone, common is null and this walk reaches parents that were
        // entered earlier; the check spares them a second enter.
        if (Contains(data.hovered, o))
            continue;
        ExecuteEvents::Execute<IPointerEnterHandler>(
            o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        data.hovered.emplace_back(o);
    }
}

void EventSystem::Press(PointerEventData& data, GameObject* hit) {
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    // Reset on each press. An initialize-potential-drag handler may clear it, and Move then begins
    // the drag without waiting for the distance.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Runs before the down event so that a selection made by a down handler survives. This step
    // just clears; pressing inside the selected object leaves the selection alone.
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    if (selectHandler != m_Selected.Get())
        SetSelectedGameObject(nullptr);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Lets an object with a click handler but no down handler be pressed. Release clicks only when
    // the pressed object is also the click handler, so a down handler on a child takes the press
    // and its parent gets no click.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);

    const float now = static_cast<float>(Time::RealtimeSinceStartup());
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickSeconds) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = hit;
    // Unlike pointerPress, this is kept through Release, so the next press can be compared with
    // it.
    data.lastPress = pressed;

    // Looked up separately from the pressed object, so the drag may belong to a parent, such as a
    // scroll view around a button.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (GameObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(PointerEventData& data) {
    // Null unless the last press found a drag handler, and reset by Release, so plain hovering
    // stops here.
    GameObject* drag = data.pointerDrag.Get();
    if (!drag)
        return;
    if (!data.dragging) {
        const Vector2 moved = data.position - data.pressPosition;
        // The distance is taken from the press position, not the previous input. With a threshold
        // of 10, an offset of (6, 0) waits and (6, 8), exactly 10 long, begins the drag.
        if (data.useDragThreshold && moved.Magnitude() < m_DragThreshold)
            return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        // The drag takes the press away from another object: it gets its up now, and with
        // pointerPress reset Release neither repeats the up nor clicks. When both are the same
        // object, the press stays.
        if (GameObject* pressed = data.pointerPress.Get(); pressed && pressed != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.eligibleForClick = false;
            data.pointerPress.Reset();
            data.rawPointerPress.Reset();
        }
    }
    // Fetched again because the begin-drag or up handlers may have destroyed the object.
    if (GameObject* dragging = data.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(dragging, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release(PointerEventData& data, GameObject* hit) {
    GameObject* pressed = data.pointerPress.Get();
    if (pressed)
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // pointerPress is checked again because the up handler just called may have destroyed the
    // pressed object.
    if (pressed && pressed == clickHandler && data.eligibleForClick && data.pointerPress.Get() == pressed)
        ExecuteEvents::Execute<IPointerClickHandler>(
            pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    // Cleared after the handlers, so up, click and end-drag handlers can still see that a drag was
    // under way.
    data.dragging = false;
    data.pointerDrag.Reset();
}

}  // namespace engine
