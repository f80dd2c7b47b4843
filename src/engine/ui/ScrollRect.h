// ScrollRect: a scroll view. Content() is the rectangle that moves; Viewport() (its own rectangle
// when none is set) is the window it is seen through, normally with a Mask. Dragging moves the
// content on the enabled axes; on release it glides on with Inertia() (velocity decays by
// DecelerationRate() per second) and, with MovementType Elastic, springs back within bounds
// (Clamped never leaves them; Unrestricted has none). The mouse wheel scrolls too. Units: canvas
// pixels; velocities in canvas pixels per second; the motion advances in LateUpdate.
//
// NormalizedPosition: 0..1 per axis, (0, 0) with the content's bottom-left at the viewport's
// bottom-left, 1 with its top-right at the viewport's top-right (so vertical 1 is the top).
// Scrollbars set with SetHorizontalScrollbar / SetVerticalScrollbar follow the content and move it.
// onValueChanged fires with the normalized position whenever the content moves.
//
// The drag's end: every component on the scroll view's object that implements IEndDragHandler gets
// the end-drag event too (EventSystem.h), so a component there can read the gesture (press and
// release positions) and pass it on to OnEndDrag here; calling it again is harmless.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIEventData.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    UIEvent<Vector2> onValueChanged;

    RectTransform* Content() const { return m_Content.Get(); }
    void SetContent(RectTransform* content) { m_Content = content; }
    RectTransform* Viewport() const { return m_Viewport.Get(); }
    void SetViewport(RectTransform* viewport) { m_Viewport = viewport; }
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool value) { m_Horizontal = value; }
    bool Vertical() const { return m_Vertical; }
    void SetVertical(bool value) { m_Vertical = value; }
    engine::ScrollRect::MovementType GetMovementType() const { return m_MovementType; }
    void SetMovementType(engine::ScrollRect::MovementType type) { m_MovementType = type; }
    float Elasticity() const { return m_Elasticity; }
    void SetElasticity(float seconds) { m_Elasticity = seconds; }
    bool Inertia() const { return m_Inertia; }
    void SetInertia(bool value) { m_Inertia = value; }
    float DecelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float rate) { m_DecelerationRate = rate; }
    float ScrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float value) { m_ScrollSensitivity = value; }
    Vector2 Velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 velocity) { m_Velocity = velocity; }
    Scrollbar* HorizontalScrollbar() const { return m_HorizontalScrollbar.Get(); }
    void SetHorizontalScrollbar(Scrollbar* bar);
    Scrollbar* VerticalScrollbar() const { return m_VerticalScrollbar.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar);
    bool Dragging() const { return m_Dragging; }

    Vector2 NormalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);
    // Stops the glide.
    void StopMovement() { m_Velocity = {}; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void LateUpdate() override;
    void OnEnable() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
    };
    RectTransform* ViewRect() const;
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    float Normalized(int axis);
    void UpdateScrollbars();
    void Notify();

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;

    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PointerStart;
    Vector2 m_ContentStart;
    Bounds m_ViewBounds;
    Bounds m_ContentBounds;
    Vector2 m_PrevPosition;
    Bounds m_PrevViewBounds;
    Bounds m_PrevContentBounds;
    bool m_UpdatingScrollbars = false;
};

// Row recycling for long lists on a vertical scroll view: the list holds only the rows that can be
// seen (plus one), made from RowTemplate() (an inactive object is fine; it is cloned under the
// content) and reused as the list scrolls. The data source is SetCount plus a bind callback that
// fills a row object for an index; rows are RowHeight() + Spacing() apart from the content's top.
// The content's height is set to fit every row. Refresh() rebinds the visible rows (after the data
// changed); ScrollToIndex brings a row to the top.
//
// Put it on the object of a ScrollRect whose content is anchored to the top of the viewport.
// Main thread only. The bind callback must not outlive what it captures (WeakCallback.h).
class RecycledList : public Component {
public:
    using BindRow = std::function<void(GameObject& row, int index)>;

    GameObject* RowTemplate() const { return m_Template.Get(); }
    void SetRowTemplate(GameObject* row) { m_Template = row; }
    float RowHeight() const { return m_RowHeight; }
    void SetRowHeight(float height) { m_RowHeight = height > 1.0f ? height : 1.0f; }
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { m_Spacing = spacing; }
    int Count() const { return m_Count; }
    // The number of rows and the callback that fills one (called for every row coming into view).
    void SetDataSource(int count, BindRow bind);
    void SetCount(int count);
    // Rebinds every visible row.
    void Refresh();
    void ScrollToIndex(int index);
    // The row objects made so far (visible or parked inactive).
    std::size_t PooledRowCount() const { return m_Rows.size(); }
    // The index shown by a row object, or -1.
    int IndexOf(const GameObject& row) const;
    // Lays the visible rows out now (LateUpdate does it every frame).
    void UpdateRows();

    void RemapReferences(const CloneMap& map) override;

protected:
    void LateUpdate() override;

private:
    struct Row {
        Ref<GameObject> object;
        int index = -1;
    };
    ScrollRect* Scroll() const { return GetComponent<ScrollRect>(); }
    Ref<GameObject> m_Template;
    float m_RowHeight = 100.0f;
    float m_Spacing = 0.0f;
    int m_Count = 0;
    BindRow m_Bind;
    std::vector<Row> m_Rows;
    bool m_Dirty = true;
};

}  // namespace engine
