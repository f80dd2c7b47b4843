/*
 * Moves a content rectangle behind a view, and recycles row objects for long lists inside it.
 * ScrollRect measures both rectangles in the view's space with UpdateBounds, and CalculateOffset
 * turns those bounds into the correction that dragging, wheel and glide share. Input handlers move
 * the content at once, while LateUpdate runs spring and inertia, then compares with the previous
 * frame to update scrollbars and notify listeners. RecycledList reads the content's position in
 * its own LateUpdate and binds rows to the indices in view. Bounds are cached, so they must be
 * refreshed after a move before they are used again.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/WeakCallback.h"

namespace engine {
namespace {

float At(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

void SetAt(Vector2& v, int axis, float value) {
    if (axis == 0) {
        v.x = value;
    } else {
        v.y = value;
    }
}

// Maps an overshoot to a shorter distance that approaches viewSize but never reaches it, keeping
// the sign. An overshoot of 100 in a view of 400 gives (1 - 1 / 1.1375) * 400, about 48.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    const float s = std::fabs(overStretching);
    return (1.0f - (1.0f / ((s * 0.55f / viewSize) + 1.0f))) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target (smoothTime: roughly the time to get there).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step has reached or passed the target from the side it started on; landing
    // exactly there prevents oscillation.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* view = m_Viewport.Get())
        return view;
    return GetRectTransform(*this);
}

// Seeds the previous-frame state, so that the next LateUpdate reports changes made since enabling
// and not the starting position itself.
void ScrollRect::OnEnable() {
    UpdateBounds();
    m_PrevPosition = m_Content ? m_Content->AnchoredPosition() : Vector2{};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = ViewRect();
    RectTransform* content = m_Content.Get();
    if (!view) {
        m_ViewBounds = m_ContentBounds = {};
        return;
    }
    const UIRect vr = view->Rect();
    m_ViewBounds = {vr.Min(), vr.Max()};
    if (!content) {
        // Bounds equal to the view's make every correction zero.
        m_ContentBounds = m_ViewBounds;
        return;
    }
    const auto toView = view->LocalToScreen().Inverse();
    const UIMatrix m = toView ? *toView * content->LocalToScreen() : UIMatrix{};
    const UIRect cr = content->Rect();
    // All four corners are needed because a rotated content can have its extremes at any of them.
    const Vector2 corners[4] = {m.Apply({cr.x, cr.y}), m.Apply({cr.x, cr.YMax()}), m.Apply({cr.XMax(), cr.y}),
                                m.Apply({cr.XMax(), cr.YMax()})};
    Vector2 min = corners[0];
    Vector2 max = corners[0];
    for (const Vector2& c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
    // content smaller than the view: pin it as its pivot says
    Vector2 size = max - min;
    Vector2 center = (min + max) * 0.5f;
    const Vector2 viewSize = m_ViewBounds.Size();
    const Vector2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = At(viewSize, axis) - At(size, axis);
        if (excess > 0.0f) {
            // Grows the bounds to the view's size while the edge chosen by the pivot stays put.
            // With pivot y 1, view 400 and content 100, the excess is 300 and the centre drops by
            // 150, so the top stays where it was. This also guarantees bounds at least as large as
            // the view, so a gap can open on one side at a time.
            SetAt(center, axis, At(center, axis) - excess * (At(pivot, axis) - 0.5f));
            SetAt(size, axis, At(viewSize, axis));
        }
    }
    m_ContentBounds = {center - size * 0.5f, center + size * 0.5f};
}

// Returns what must be added to a move of delta to leave no gap between content and view edges;
// zero means the move is within bounds. With the view's top at 0 and the content's top at 0, a
// delta y of -30 puts the content's top at -30 and yields +30. Disabled axes yield zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min = m_ContentBounds.min;
    Vector2 max = m_ContentBounds.max;
    if (m_Horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > m_ViewBounds.min.x) {
            offset.x = m_ViewBounds.min.x - min.x;
        } else if (max.x < m_ViewBounds.max.x) {
            offset.x = m_ViewBounds.max.x - max.x;
        }
    }
    if (m_Vertical) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < m_ViewBounds.max.y) {
            offset.y = m_ViewBounds.max.y - max.y;
        } else if (min.y > m_ViewBounds.min.y) {
            offset.y = m_ViewBounds.min.y - min.y;
        }
    }
    return offset;
}

// Moves the content on enabled axes only and refreshes the bounds, so a following CalculateOffset
// starts from the new position. It does not notify; LateUpdate detects the move.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = m_Content.Get();
    if (!content)
        return;
    const Vector2 current = content->AnchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (position == current)
        return;
    content->SetAnchoredPosition(position);
    UpdateBounds();
}

// A press stops the glide even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left)
        m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* view = ViewRect();
    if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !view || !m_Content)
        return;
    UpdateBounds();
    // Both starting points are kept for the whole drag, since OnDrag works from them rather than
    // from the last event.
    m_PointerStart = view->ScreenToLocal(data.position).value_or(Vector2{});
    m_ContentStart = m_Content->AnchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* view = ViewRect();
    if (!m_Dragging || data.button != PointerButton::Left || !IsActiveAndEnabled() || !view || !m_Content)
        return;
    const auto local = view->ScreenToLocal(data.position);
    if (!local)
        return;
    UpdateBounds();
    // Total pointer travel added to the starting position, so rubber-band shortening does not
    // build up from event to event.
    Vector2 position = m_ContentStart + (*local - m_PointerStart);
    // The bounds describe the current position, so the delta passed must be relative to it and not
    // to the drag's start.
    const Vector2 offset = CalculateOffset(position - m_Content->AnchoredPosition());
    position = position + offset;
    // The position now sits exactly on the edge. Subtracting the damped offset lets it pass the
    // edge again by a shortened distance: an offset of 100 in a view of 400 leaves it about 48
    // beyond.
    if (m_MovementType == MovementType::Elastic) {
        const Vector2 viewSize = m_ViewBounds.Size();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity gathered during the drag is kept, and LateUpdate uses it for the glide.
void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left)
        return;
    m_Dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !m_Content)
        return;
    UpdateBounds();
    Vector2 delta = data.scrollDelta;
    delta.y *= -1.0f;
    // With a single enabled axis, the stronger wheel direction drives it, so a sideways wheel can
    // also scroll a vertical view.
    if (m_Vertical && !m_Horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = m_Content->AnchoredPosition() + delta * m_ScrollSensitivity;
    // Only Clamped is corrected here; an Elastic view may pass its edge and is pulled back by
    // LateUpdate.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - m_Content->AnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// Advances the motion when no drag is active, or samples the velocity when one is, then reports
// changes. Moves made by input handlers, scrollbars or code since the last frame are picked up by
// the same comparison.
void ScrollRect::LateUpdate() {
    RectTransform* content = m_Content.Get();
    if (!content)
        return;
    UpdateBounds();
    const float dt = Time::DeltaTime();
    const Vector2 offset = CalculateOffset({});
    if (!m_Dragging &&
        (offset.x != 0.0f || offset.y != 0.0f || m_Velocity.x != 0.0f || m_Velocity.y != 0.0f)) {
        Vector2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float velocity = At(m_Velocity, axis);
            if (m_MovementType == MovementType::Elastic && std::fabs(At(offset, axis)) < 0.01f) {
                SetAt(position, axis, At(position, axis) + At(offset, axis));  // the spring has arrived
            }
            // Out of bounds, the spring replaces inertia but starts from the current velocity, so
            // a fling carries on smoothly into the pull back.
            if (m_MovementType == MovementType::Elastic && std::fabs(At(offset, axis)) >= 0.01f) {
                const float p = At(position, axis);
                SetAt(position, axis, SmoothDamp(p, p + At(offset, axis), velocity, m_Elasticity, dt));
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
            } else if (m_Inertia) {
                // The power of dt makes the decay independent of frame rate: at 0.135, one second
                // leaves 13.5% of the speed whether it took 30 frames or 60.
                velocity *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                SetAt(position, axis, At(position, axis) + velocity * dt);
            } else {
                velocity = 0.0f;
            }
            SetAt(m_Velocity, axis, velocity);
        }
        // The bounds still belong to the position before this step, which is why the delta is
        // taken from the content's current position.
        if (m_MovementType == MovementType::Clamped)
            position = position + CalculateOffset(position - content->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia && dt > 0.0f) {
        const Vector2 now = (content->AnchoredPosition() - m_PrevPosition) / dt;
        // Blends towards the newest speed, by about 0.17 at 60 frames per second and fully from
        // 0.1 s upwards. Holding the pointer still therefore fades the velocity before release.
        const float t = std::min(1.0f, dt * 10.0f);
        m_Velocity = m_Velocity + (now - m_Velocity) * t;
    }
    const bool moved = content->AnchoredPosition() != m_PrevPosition;
    const bool resized =
        m_ViewBounds.min != m_PrevViewBounds.min || m_ViewBounds.max != m_PrevViewBounds.max ||
        m_ContentBounds.min != m_PrevContentBounds.min || m_ContentBounds.max != m_PrevContentBounds.max;
    if (moved || resized) {
        UpdateScrollbars();
        Notify();
    }
    // Stored last, because the velocity sample and the change test above need the previous frame's
    // values.
    m_PrevPosition = content->AnchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::Notify() {
    onValueChanged.Invoke(NormalizedPosition());
}

// The share of the hidden length lying before the view's minimum edge. With content 1000, view 400
// and minimums of -850 and -400, it is 450 / 600 = 0.75. The result is not clamped, so it leaves
// 0..1 while the content is past an edge.
float ScrollRect::Normalized(int axis) {
    UpdateBounds();
    const float contentSize = At(m_ContentBounds.Size(), axis);
    const float viewSize = At(m_ViewBounds.Size(), axis);
    const float viewMin = At(m_ViewBounds.min, axis);
    const float contentMin = At(m_ContentBounds.min, axis);
    // Nothing is hidden, so there is no length to divide by; the answer is one end or the other.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// The inverse of Normalized: finds where the content's minimum edge should be and shifts the
// position by the difference. With content 1000, view 400 and value 0.75, that edge goes 450 below
// the view's. It writes the position directly, so it also works on an axis that is disabled for
// dragging.
void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* content = m_Content.Get();
    if (!content)
        return;
    UpdateBounds();
    const float hidden = At(m_ContentBounds.Size(), axis) - At(m_ViewBounds.Size(), axis);
    const float contentMinTarget = At(m_ViewBounds.min, axis) - value * hidden;
    Vector2 position = content->AnchoredPosition();
    const float next = At(position, axis) + contentMinTarget - At(m_ContentBounds.min, axis);
    if (std::fabs(next - At(position, axis)) > 0.01f) {
        SetAt(position, axis, next);
        content->SetAnchoredPosition(position);
        // Stops the glide on this axis, which would otherwise carry the content away from the
        // requested place.
        SetAt(m_Velocity, axis, 0.0f);
        UpdateBounds();
    }
}

Vector2 ScrollRect::NormalizedPosition() {
    return {Normalized(0), Normalized(1)};
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

float ScrollRect::HorizontalNormalizedPosition() {
    return Normalized(0);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}

float ScrollRect::VerticalNormalizedPosition() {
    return Normalized(1);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
    m_HorizontalScrollbar = bar;
    if (bar)
        bar->onValueChanged.AddListener(WeakCallback(this, [](ScrollRect* self, float v) {
            // Ignores value changes raised while UpdateScrollbars is setting the bar; without this
            // the bar would move the content in reply.
            if (!self->m_UpdatingScrollbars)
                self->SetNormalized(v, 0);
        }));
    UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
    m_VerticalScrollbar = bar;
    if (bar)
        bar->onValueChanged.AddListener(WeakCallback(this, [](ScrollRect* self, float v) {
            if (!self->m_UpdatingScrollbars)
                self->SetNormalized(v, 1);
        }));
    UpdateScrollbars();
}

// Pushes the content's state to the bars. The flag blocks re-entry and also tells the bar
// listeners that the change did not come from the user.
void ScrollRect::UpdateScrollbars() {
    if (m_UpdatingScrollbars)
        return;
    m_UpdatingScrollbars = true;
    const Vector2 content = m_ContentBounds.Size();
    const Vector2 view = m_ViewBounds.Size();
    if (Scrollbar* bar = m_HorizontalScrollbar.Get()) {
        // The handle covers the visible share: view 400 over content 1000 gives 0.4, and an empty
        // content gives a full bar.
        bar->SetSize(content.x > 0.0f ? std::clamp(view.x / content.x, 0.0f, 1.0f) : 1.0f);
        bar->SetValue(Normalized(0));
    }
    if (Scrollbar* bar = m_VerticalScrollbar.Get()) {
        bar->SetSize(content.y > 0.0f ? std::clamp(view.y / content.y, 0.0f, 1.0f) : 1.0f);
        bar->SetValue(Normalized(1));
    }
    m_UpdatingScrollbars = false;
}

// Passes the four references and the event through the map; the remaining fields are plain values.
void ScrollRect::RemapReferences(const CloneMap& map) {
    m_Content = map.Remap(m_Content);
    m_Viewport = map.Remap(m_Viewport);
    m_HorizontalScrollbar = map.Remap(m_HorizontalScrollbar);
    m_VerticalScrollbar = map.Remap(m_VerticalScrollbar);
    onValueChanged.Remap(map);
}

// ---- RecycledList -----------------------------------------------------------------------------

void RecycledList::SetDataSource(int count, BindRow bind) {
    // Stored before SetCount, which lays out rows at once and calls it.
    m_Bind = std::move(bind);
    SetCount(count);
}

void RecycledList::SetCount(int count) {
    m_Count = std::max(0, count);
    // Index -1 marks a row as free, so UpdateRows binds it again even if the same index is still
    // in view.
    for (Row& row : m_Rows)
        row.index = -1;
    m_Dirty = true;
    UpdateRows();
}

void RecycledList::Refresh() {
    for (Row& row : m_Rows)
        row.index = -1;
    UpdateRows();
}

void RecycledList::ScrollToIndex(int index) {
    ScrollRect* scroll = Scroll();
    RectTransform* content = scroll ? scroll->Content() : nullptr;
    if (!content)
        return;
    const float pitch = m_RowHeight + m_Spacing;
    Vector2 position = content->AnchoredPosition();
    // The inner max keeps the clamp range valid for an empty list. With rows of 100 and spacing
    // 10, index 5 gives a position of 550.
    position.y = std::max(0.0f, static_cast<float>(std::clamp(index, 0, std::max(0, m_Count - 1))) * pitch);
    content->SetAnchoredPosition(position);
    // A glide still running would move the list off the chosen row.
    scroll->StopMovement();
    UpdateRows();
}

int RecycledList::IndexOf(const GameObject& row) const {
    for (const Row& r : m_Rows)
        if (r.object.Get() == &row)
            return r.index;
    return -1;
}

void RecycledList::LateUpdate() {
    UpdateRows();
}

// Fits the content's height, finds the range of indices in view, frees rows outside it and then
// fills the missing ones. Rows already showing an index in the range are left alone, so the bind
// callback runs just for newly assigned rows.
void RecycledList::UpdateRows() {
    ScrollRect* scroll = Scroll();
    RectTransform* content = scroll ? scroll->Content() : nullptr;
    RectTransform* view =
        scroll ? (scroll->Viewport() ? scroll->Viewport() : GetRectTransform(*this)) : nullptr;
    if (!content || !view)
        return;
    const float pitch = m_RowHeight + m_Spacing;
    // Spacing lies between rows and not after the last: 10 rows of 100 with spacing 10 make 1090.
    const float total = m_Count > 0 ? static_cast<float>(m_Count) * pitch - m_Spacing : 0.0f;
    if (m_Dirty || std::fabs(content->Size().y - total) > 0.01f) {
        content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, total);
        m_Dirty = false;
    }
    // how far the content's top lies above the view's top, in the view's space
    const auto toView = view->LocalToScreen().Inverse();
    const UIMatrix m = toView ? *toView * content->LocalToScreen() : UIMatrix{};
    const float contentTop = m.Apply({0.0f, content->Rect().YMax()}).y;
    const float offset = contentTop - view->Rect().YMax();
    const float viewHeight = view->Rect().height;
    // With a pitch of 110, an offset of 250 and a view height of 400, first is 2 and last is 5.
    // Content pulled below the view's top gives a negative first, raised to 0 below; an empty list
    // gives last = -1, so nothing is filled.
    int first = static_cast<int>(std::floor(offset / pitch));
    int last = static_cast<int>(std::floor((offset + viewHeight) / pitch));
    first = std::max(first, 0);
    last = std::min(last, m_Count - 1);

    // Drops rows whose object is gone, since the loops below dereference it.
    std::erase_if(m_Rows, [](const Row& r) { return !r.object; });
    // Runs before the filling loop so that rows leaving the view can be reused in the same pass.
    for (Row& row : m_Rows) {
        if (row.index >= 0 && (row.index < first || row.index > last)) {
            row.index = -1;
            row.object->SetActive(false);
        }
    }
    for (int index = first; index <= last; ++index) {
        const bool shown =
            std::any_of(m_Rows.begin(), m_Rows.end(), [index](const Row& r) { return r.index == index; });
        if (shown)
            continue;
        Row* free = nullptr;
        for (Row& row : m_Rows)
            if (row.index < 0) {
                free = &row;
                break;
            }
        // The pool grows only when no row is free, so its size follows the number of rows in view
        // and not the list's length.
        if (!free) {
            GameObject* source = m_Template.Get();
            if (!source)
                return;
            GameObject* made = Object::Instantiate(*source, &content->GetTransform(), false);
            m_Rows.push_back({made, -1});
            free = &m_Rows.back();
        }
        GameObject& object = *free->object;
        // Set before the callback runs, so IndexOf already answers for this row inside it.
        free->index = index;
        object.SetActive(true);
        if (RectTransform* rect = GetRectTransform(object))
            rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, static_cast<float>(index) * pitch,
                                                m_RowHeight);
        if (m_Bind)
            m_Bind(object, index);
    }
}

// The pool is emptied instead of remapped, so UpdateRows makes this list's rows from the remapped
// template.
void RecycledList::RemapReferences(const CloneMap& map) {
    m_Template = map.Remap(m_Template);
    m_Rows.clear();
}

}  // namespace engine
