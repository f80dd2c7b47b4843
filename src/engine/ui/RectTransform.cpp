/*
 * Turns anchors, pivot, size delta and anchored position into rectangles, and those into screen
 * positions. Nothing is cached: Rect() asks the parent for its own Rect() first, and so on up the
 * chain, so a change to an ancestor shows at the next query and deep trees cost more. The setters
 * work backwards, storing whatever size delta or anchored position yields the requested result.
 * Screen queries multiply local maps up to the root canvas, and hit tests invert that product.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Rectangles that don't overlap give zero width or height, never a negative one: spans 0..10 and
// 20..30 yield x = 20, width 0.
UIRect UIRect::Intersect(const UIRect& a, const UIRect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax());
    const float y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The right operand acts first, so its translation passes through this map's linear part before tx
// and ty are added.
UIMatrix UIMatrix::operator*(const UIMatrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::optional<UIMatrix> UIMatrix::Inverse() const {
    const float det = a * d - b * c;
    // NaN fails the less-than comparison, so the finite check is what rejects it.
    if (std::fabs(det) < 1e-12f || !std::isfinite(det))
        return std::nullopt;
    const float ia = d / det;
    const float ib = -b / det;
    const float ic = -c / det;
    const float id = a / det;
    // The translation is carried through the inverted linear part and negated, so that applying
    // both maps returns the starting point.
    return UIMatrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Vector2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Vector2{m_SizeDelta.x * m_Pivot.x, m_SizeDelta.y * m_Pivot.y};
}

// Moves the bottom-left corner while the top-right stays put. With pivot 0.5, size 100 and
// position 0, changing the offset from -50 to -30 gives size 80 and position 10, so OffsetMax
// remains 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 offset = value - OffsetMin();
    m_SizeDelta = m_SizeDelta - offset;
    SetAnchoredPosition(AnchoredPosition() +
                        Vector2{offset.x * (1.0f - m_Pivot.x), offset.y * (1.0f - m_Pivot.y)});
}

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() +
           Vector2{m_SizeDelta.x * (1.0f - m_Pivot.x), m_SizeDelta.y * (1.0f - m_Pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - OffsetMax();
    m_SizeDelta = m_SizeDelta + offset;
    SetAnchoredPosition(AnchoredPosition() + Vector2{offset.x * m_Pivot.x, offset.y * m_Pivot.y});
}

UIRect RectTransform::ParentRect() const {
    const Transform* parent = Parent();
    // The cast yields null both for a missing parent and for a plain Transform.
    const auto* rect = dynamic_cast<const RectTransform*>(parent);
    return rect ? rect->Rect() : UIRect{};
}

UIRect RectTransform::Rect() const {
    return RectIn(ParentRect());
}

// Only the parent's size matters here. A parent 200 wide, anchors 0 and 1, size delta -20 and
// pivot 0.5 give width 180 and x = -90.
UIRect RectTransform::RectIn(const UIRect& parentRect) const {
    const Vector2 parentSize = parentRect.Size();
    const Vector2 size{parentSize.x * (m_AnchorMax.x - m_AnchorMin.x) + m_SizeDelta.x,
                       parentSize.y * (m_AnchorMax.y - m_AnchorMin.y) + m_SizeDelta.y};
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

// Solves RectIn's size formula for the size delta. The anchored position is untouched, so the
// rectangle grows about its pivot; with spread anchors the size holds only until the parent's
// changes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Vector2 parentSize = ParentRect().Size();
    if (axis == Axis::Horizontal) {
        m_SizeDelta.x = size - parentSize.x * (m_AnchorMax.x - m_AnchorMin.x);
    } else {
        m_SizeDelta.y = size - parentSize.y * (m_AnchorMax.y - m_AnchorMin.y);
    }
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool farEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEnd ? 1.0f : 0.0f;
    if (vertical) {
        m_AnchorMin.y = m_AnchorMax.y = anchor;
        m_SizeDelta.y = size;
        // Top with inset 10, size 40 and pivot 0.5 gives -30, so the rectangle spans -50 to -10
        // below the parent's top edge.
        m_AnchoredPosition.y = farEnd ? -inset - size * (1.0f - m_Pivot.y) : inset + size * m_Pivot.y;
    } else {
        m_AnchorMin.x = m_AnchorMax.x = anchor;
        m_SizeDelta.x = size;
        m_AnchoredPosition.x = farEnd ? -inset - size * (1.0f - m_Pivot.x) : inset + size * m_Pivot.x;
    }
}

void RectTransform::Stretch() {
    m_AnchorMin = {0.0f, 0.0f};
    m_AnchorMax = {1.0f, 1.0f};
    SetOffsetMin({0.0f, 0.0f});
    SetOffsetMax({0.0f, 0.0f});
}

Vector2 RectTransform::AnchorReference(const UIRect& parentRect) const {
    const Vector2 anchor{m_AnchorMin.x + (m_AnchorMax.x - m_AnchorMin.x) * m_Pivot.x,
                         m_AnchorMin.y + (m_AnchorMax.y - m_AnchorMin.y) * m_Pivot.y};
    return {parentRect.x + parentRect.width * anchor.x, parentRect.y + parentRect.height * anchor.y};
}

Vector3 RectTransform::LocalPosition() const {
    return LocalPositionIn(ParentRect());
}

Vector3 RectTransform::LocalPositionIn(const UIRect& parentRect) const {
    const Vector2 reference = AnchorReference(parentRect);
    return {reference.x + m_AnchoredPosition.x, reference.y + m_AnchoredPosition.y, m_AnchoredPosition.z};
}

// Inverse of LocalPositionIn for the parent's present rectangle; a later parent resize can move
// the object again.
void RectTransform::SetLocalPosition(Vector3 position) {
    const Vector2 reference = AnchorReference(ParentRect());
    m_AnchoredPosition = {position.x - reference.x, position.y - reference.y, position.z};
}

UIMatrix RectTransform::LocalMatrix(const Transform& t) {
    return LocalMatrix(t, t.LocalPosition());
}

UIMatrix RectTransform::LocalMatrix(const Transform& t, Vector3 position) {
    const Vector3 scale = t.LocalScale();
    const Quaternion rotation = t.LocalRotation();
    const Vector3 xAxis = rotation.Rotate({scale.x, 0.0f, 0.0f});
    const Vector3 yAxis = rotation.Rotate({0.0f, scale.y, 0.0f});
    // Dropping z from the rotated axes flattens the result, so a turn about x or y appears as
    // foreshortening.
    return {xAxis.x, xAxis.y, yAxis.x, yAxis.y, position.x, position.y};
}

UIMatrix RectTransform::LocalToScreen() const {
    UIMatrix m;
    for (const Transform* t = this; t; t = t->Parent()) {
        // Parent maps multiply from the left because they act last. The canvas's own map is
        // included before the loop stops; a disabled canvas doesn't stop it.
        m = LocalMatrix(*t) * m;
        const Canvas* canvas = t->GetGameObject().GetComponent<Canvas>();
        if (canvas && canvas->Enabled() && canvas->IsRootCanvas())
            break;
    }
    return m;
}

std::array<Vector2, 4> RectTransform::GetScreenCorners() const {
    const UIRect r = Rect();
    const UIMatrix m = LocalToScreen();
    return {m.Apply({r.x, r.y}), m.Apply({r.x, r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
            m.Apply({r.XMax(), r.y})};
}

std::optional<Vector2> RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    const auto inverse = LocalToScreen().Inverse();
    if (!inverse)
        return std::nullopt;
    return inverse->Apply(screenPoint);
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    const auto local = ScreenToLocal(screenPoint);
    // Testing in local space keeps the check exact for rotated rectangles; a degenerate placement
    // contains no point.
    return local && Rect().Contains(*local);
}

RectTransform* GetRectTransform(const GameObject& object) {
    return dynamic_cast<RectTransform*>(&object.GetTransform());
}

RectTransform* GetRectTransform(const Component& component) {
    return dynamic_cast<RectTransform*>(&component.GetTransform());
}

}  // namespace engine
