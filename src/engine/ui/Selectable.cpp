/*
 * Turns pointer events into widget state, tints, anchor positions and value-changed events. The
 * base class keeps two pointer flags and derives one tint from them; the derived widgets call its
 * handlers and add their own step. Toggle, slider and scrollbar setters pass through a private
 * Set, which stores the value, updates the visuals and then fires the event, so a listener reads
 * the new state. A group switches its other toggles off by writing their state directly. Slider
 * and scrollbar map the pointer to a fraction of an area, turn it into a value, and show that
 * value by moving anchors.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// Axis 0 is x and 1 is y, the convention the helpers below share.
int AxisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}

// True where the value grows against the axis, so fractions have to be flipped (1 - f) both when
// drawing and when reading the pointer.
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

// Anchors a rectangle over [from, to] (fractions) of its parent along axis, full span across.
void AnchorSpan(RectTransform& rect, int axis, float from, float to) {
    // Both anchors are read first so that the components on the other axis are written back
    // unchanged.
    Vector2 min = rect.AnchorMin();
    Vector2 max = rect.AnchorMax();
    if (axis == 0) {
        min.x = from;
        max.x = to;
    } else {
        min.y = from;
        max.y = to;
    }
    rect.SetAnchorMin(min);
    rect.SetAnchorMax(max);
}

// The pointer's position as 0..1 along axis of area (none when it cannot be mapped).
std::optional<float> PointerFraction(const RectTransform& area, const PointerEventData& data, int axis) {
    const auto local = area.ScreenToLocal(data.position);
    if (!local)
        return std::nullopt;
    const UIRect r = area.Rect();
    const float length = axis == 0 ? r.width : r.height;
    // A collapsed area has no usable fraction, and dividing by its length would fail.
    if (length <= 0.0f)
        return std::nullopt;
    // Distance from the low edge of the area. With r.x = -100, a width of 200 and a local x of
    // -50, the offset is 50 and the fraction 0.25. The clamp below holds the value at an end when
    // the pointer is dragged past it.
    const float offset = axis == 0 ? local->x - r.x : local->y - r.y;
    return std::clamp(offset / length, 0.0f, 1.0f);
}

// Picks the parent of the first rectangle that has a RectTransform as parent, trying preferred
// before fallback. The parent is used because the anchors set by AnchorSpan are fractions of it.
// Without such a parent the widget's own rectangle serves.
RectTransform* AreaOf(RectTransform* preferred, RectTransform* fallback, Component& self) {
    for (RectTransform* r : {preferred, fallback})
        if (r)
            if (auto* parent = dynamic_cast<RectTransform*>(r->Parent()))
                return parent;
    return GetRectTransform(self);
}

}  // namespace

// ---- Selectable -------------------------------------------------------------------------------

Selectable::Selectable(const Selectable& other)
    : Component(other),
      m_TargetGraphic(other.m_TargetGraphic),
      m_Interactable(other.m_Interactable),
      m_Colors(other.m_Colors) {}

void Selectable::Awake() {
    // A graphic assigned beforehand is kept; the lookup on the same object is a default.
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool value) {
    m_Interactable = value;
    UpdateTransition();
}

void Selectable::OnEnable() {
    UpdateTransition();
}

// The flags are cleared here so that a widget disabled while pressed does not come back with the
// pressed tint when OnEnable recomputes it.
void Selectable::OnDisable() {
    m_PointerDown = false;
    m_PointerInside = false;
    UpdateTransition();
}

// The order of the tests sets the precedence: disabled, pressed, highlighted, normal. Pressed
// needs both flags, so a press dragged off the widget shows normal again. This has to be called
// after a change to the flags or to m_Interactable, since nothing recomputes the tint by itself.
void Selectable::UpdateTransition() {
    Graphic* graphic = m_TargetGraphic.Get();
    if (!graphic)
        return;
    Color tint = m_Colors.normalColor;
    if (!m_Interactable) {
        tint = m_Colors.disabledColor;
    } else if (m_PointerDown && m_PointerInside) {
        tint = m_Colors.pressedColor;
    } else if (m_PointerInside) {
        tint = m_Colors.highlightedColor;
    }
    graphic->SetRendererTint(tint);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_PointerInside = true;
    UpdateTransition();
}

// m_PointerDown is left set: sliding back on with the button still held shows the pressed tint
// again.
void Selectable::OnPointerExit(PointerEventData&) {
    m_PointerInside = false;
    UpdateTransition();
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    m_PointerDown = true;
    EventSystem::Get().SetSelectedGameObject(&GetGameObject());
    UpdateTransition();
}

// Unlike the press, the release is accepted while not interactable; otherwise a widget switched
// off in mid-press would keep m_PointerDown set.
void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left)
        return;
    m_PointerDown = false;
    UpdateTransition();
}

void Selectable::OnSelect(BaseEventData&) {}

void Selectable::OnDeselect(BaseEventData&) {}

// Points the references at their counterparts in the clone. An override has to call its base
// version as well, or the references held there are left out.
void Selectable::RemapReferences(const CloneMap& map) {
    m_TargetGraphic = map.Remap(m_TargetGraphic);
}

// ---- Button -----------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    onClick.Invoke();
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    onClick.Remap(map);
}

// ---- Toggle -----------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

// Shared path of both setters. An unchanged state returns early, which also keeps listeners that
// set the same state again from looping.
void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = m_Group.Get();
    if (m_IsOn == on)
        return;
    // Refuses to switch off the last toggle that is on in a group that demands one. m_IsOn is
    // still true here, so this toggle may be in ActiveToggles itself and has to be skipped in the
    // search. A toggle that is inactive or disabled is not held back.
    if (!on && group && group->Toggles().size() > 0 && !group->AllowSwitchOff() && IsActiveAndEnabled()) {
        bool othersOn = false;
        for (Toggle* t : group->ActiveToggles())
            othersOn = othersOn || t != this;
        if (!othersOn)
            return;  // the group keeps one on
    }
    // The state is stored before the group is told. The group then turns the others off and fires
    // their events, and this toggle's own event comes last: switching from A to B reports A false,
    // then B true.
    m_IsOn = on;
    UpdateGraphic();
    if (on && group && IsActiveAndEnabled())
        group->NotifyToggleOn(*this, notify);
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::SetGraphic(Graphic* graphic) {
    m_Graphic = graphic;
    UpdateGraphic();
}

// Visibility is done through the renderer alpha, so the graphic's own colour is not touched.
void Toggle::UpdateGraphic() {
    if (Graphic* g = m_Graphic.Get())
        g->SetRendererAlpha(m_IsOn ? 1.0f : 0.0f);
}

// Leaves the old group before the reference is replaced, as the old group could not be reached
// afterwards. An inactive toggle just stores the group and registers later in OnEnable.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_Group.Get())
        old->Unregister(*this);
    m_Group = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        // Joining while on turns the others off, here with their events.
        if (m_IsOn)
            group->NotifyToggleOn(*this, true);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
    if (ToggleGroup* group = m_Group.Get()) {
        group->Register(*this);
        // Silent, unlike in SetGroup. If A and B both start on, enabling A and then B leaves B on
        // and A off with no event fired.
        if (m_IsOn)
            group->NotifyToggleOn(*this, false);
    }
}

// Leaves the group but keeps m_IsOn, so the state is still there when the toggle is enabled again.
void Toggle::OnDisable() {
    if (ToggleGroup* group = m_Group.Get())
        group->Unregister(*this);
    Selectable::OnDisable();
}

// The check sees registered toggles alone, so it relies on OnEnable having registered this one
// first.
void Toggle::Start() {
    if (ToggleGroup* group = m_Group.Get())
        group->EnsureValidState();
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    // Clicking the toggle that is on asks for off, and Set refuses that when the group needs one
    // on.
    SetIsOn(!m_IsOn);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_Graphic = map.Remap(m_Graphic);
    m_Group = map.Remap(m_Group);
    onValueChanged.Remap(map);
}

// ---- ToggleGroup ------------------------------------------------------------------------------

void ToggleGroup::Register(Toggle& toggle) {
    // SetGroup and OnEnable can both register the same toggle, so duplicates are filtered out. The
    // order of joining is kept, and EnsureValidState depends on it.
    Ref<Toggle> ref(&toggle);
    if (std::find(m_Toggles.begin(), m_Toggles.end(), ref) == m_Toggles.end())
        m_Toggles.push_back(ref);
}

// Compares ids and drops references to destroyed toggles in the same pass.
void ToggleGroup::Unregister(Toggle& toggle) {
    const std::int32_t id = toggle.InstanceId();
    std::erase_if(m_Toggles, [id](const Ref<Toggle>& t) { return t.Id() == id || !t; });
}

// Returns a fresh list, so a listener that joins or leaves the group while a caller loops over the
// result does not disturb that loop.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : m_Toggles)
        if (Toggle* toggle = t.Get())
            out.push_back(toggle);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->IsOn())
            out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

// Writes m_IsOn directly instead of calling Set, which would apply the keep-one-on rule and look
// at the group again. The toggle that came on is skipped, and its own event is left to the caller.
void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    for (Toggle* t : Toggles()) {
        if (t == &on || !t->IsOn())
            continue;
        t->m_IsOn = false;
        t->UpdateGraphic();
        if (notify)
            t->onValueChanged.Invoke(false);
    }
}

// Bypasses Toggle::Set because its rule would refuse to turn the last one off.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* t : Toggles()) {
        if (!t->IsOn())
            continue;
        t->m_IsOn = false;
        t->UpdateGraphic();
        if (notify)
            t->onValueChanged.Invoke(false);
    }
}

// If none is on, the toggle that joined first comes on, and its event fires.
void ToggleGroup::EnsureValidState() {
    const auto toggles = Toggles();
    if (!m_AllowSwitchOff && !toggles.empty() && !AnyTogglesOn())
        toggles.front()->SetIsOn(true);
}

// ---- Slider -----------------------------------------------------------------------------------

void Slider::Awake() {
    Selectable::Awake();
    // Brings the anchors in line with the stored value before any setter has run.
    UpdateVisuals();
}

void Slider::SetMinValue(float value) {
    m_Min = value;
    // Passing the current value through Set fits it to the new range. With a value of 0.2, raising
    // the minimum to 0.5 moves it to 0.5 and fires the event.
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    m_Max = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    m_WholeNumbers = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    // std::clamp needs its bounds in order, and m_Min may be above m_Max, so they are sorted here.
    float v = std::clamp(value, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    if (m_WholeNumbers)
        v = std::round(v);
    // The visuals are refreshed even for an equal value: after a change of range the same value
    // sits at another fraction.
    if (v == m_Value) {
        UpdateVisuals();
        return;
    }
    m_Value = v;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(v);
}

// Equal bounds would divide by zero and give 0. A range that runs downwards works as well: from 10
// to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
float Slider::NormalizedValue() const {
    if (m_Max == m_Min)
        return 0.0f;
    return std::clamp((m_Value - m_Min) / (m_Max - m_Min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(m_Min + (m_Max - m_Min) * std::clamp(value, 0.0f, 1.0f));
}

void Slider::SetDirection(SliderDirection direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    m_FillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    m_HandleRect = rect;
    UpdateVisuals();
}

// With n = 0.3 the fill spans 0 to 0.3 and the handle sits at 0.3; reversed, the fill spans 0.7 to
// 1 and the handle sits at 0.7. Both handle anchors coincide, so the anchors move it without
// stretching it along the axis.
void Slider::UpdateVisuals() {
    const int axis = AxisOf(m_Direction);
    const float n = NormalizedValue();
    const bool reversed = Reversed(m_Direction);
    if (RectTransform* fill = m_FillRect.Get()) {
        if (reversed) {
            AnchorSpan(*fill, axis, 1.0f - n, 1.0f);
        } else {
            AnchorSpan(*fill, axis, 0.0f, n);
        }
    }
    if (RectTransform* handle = m_HandleRect.Get()) {
        const float at = reversed ? 1.0f - n : n;
        AnchorSpan(*handle, axis, at, at);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& data) {
    // The handle's parent is preferred over the fill's, so that the pointer is measured on the
    // track the handle moves along.
    RectTransform* area = AreaOf(m_HandleRect.Get(), m_FillRect.Get(), *this);
    if (!area)
        return;
    const auto fraction = PointerFraction(*area, data, AxisOf(m_Direction));
    if (fraction)
        SetNormalizedValue(Reversed(m_Direction) ? 1.0f - *fraction : *fraction);
}

// The base runs first to select and tint; the value then jumps to the pointer on the press itself,
// without waiting for a drag.
void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button == PointerButton::Left && IsInteractable())
        UpdateFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsInteractable())
        UpdateFromPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // Lets a drag start at the first movement, so the handle follows small moves too.
    data.useDragThreshold = false;
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_FillRect = map.Remap(m_FillRect);
    m_HandleRect = map.Remap(m_HandleRect);
    onValueChanged.Remap(map);
}

// ---- Scrollbar --------------------------------------------------------------------------------

void Scrollbar::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Scrollbar::SetValue(float value) {
    Set(value, true);
}

void Scrollbar::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Scrollbar::Set(float value, bool notify) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    // Returning without a redraw is enough here, since the setters for size, direction and handle
    // redraw by themselves.
    if (v == m_Value)
        return;
    m_Value = v;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(v);
}

// Changes the handle's length and place; the value stays as it is and no event fires.
void Scrollbar::SetSize(float size) {
    m_Size = std::clamp(size, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::SetDirection(SliderDirection direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
    m_HandleRect = rect;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = m_HandleRect.Get();
    if (!handle)
        return;
    // The handle can travel over what its length leaves free. With a value of 0.25 and a size of
    // 0.2, start is 0.2 and the span 0.2 to 0.4; reversed it is 0.6 to 0.8.
    const float start = m_Value * (1.0f - m_Size);
    if (Reversed(m_Direction)) {
        AnchorSpan(*handle, AxisOf(m_Direction), 1.0f - start - m_Size, 1.0f - start);
    } else {
        AnchorSpan(*handle, AxisOf(m_Direction), start, start + m_Size);
    }
}

void Scrollbar::UpdateFromPointer(const PointerEventData& data) {
    RectTransform* area = AreaOf(m_HandleRect.Get(), nullptr, *this);
    if (!area)
        return;
    const auto fraction = PointerFraction(*area, data, AxisOf(m_Direction));
    // A handle that fills the track has no travel, and the division below would be by zero.
    if (!fraction || m_Size >= 1.0f)
        return;
    const float f = Reversed(m_Direction) ? 1.0f - *fraction : *fraction;
    // Inverts the formula in UpdateVisuals so that the handle is centred on the pointer. With a
    // size of 0.2, f = 0.5 gives 0.4 / 0.8 = 0.5, and f = 0.05 gives a negative value that Set
    // clamps to 0.
    SetValue((f - m_Size * 0.5f) / (1.0f - m_Size));
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button == PointerButton::Left && IsInteractable())
        UpdateFromPointer(data);
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsInteractable())
        UpdateFromPointer(data);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Scrollbar::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_HandleRect = map.Remap(m_HandleRect);
    onValueChanged.Remap(map);
}

}  // namespace engine
