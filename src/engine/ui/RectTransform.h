// RectTransform: the placement of a UI object as a rectangle inside its parent's rectangle.
//
// Units are canvas pixels (the canvas scaler maps them to screen pixels). The rectangle is given by
//   - anchors (AnchorMin, AnchorMax): fractions of the parent's rectangle, (0, 0) its bottom-left and
//     (1, 1) its top-right corner; equal anchors pin the object to one point of the parent, spread
//     anchors stretch it with the parent;
//   - SizeDelta: the size minus the anchored span of the parent (with equal anchors: the size);
//   - Pivot: the point of the own rectangle, as fractions of it, that AnchoredPosition places and
//     that rotation and scale turn about;
//   - AnchoredPosition: the pivot's offset from the anchor reference point (the anchors lerped by
//     the pivot); AnchoredPosition3D adds the local z.
// OffsetMin / OffsetMax are the distances of the own bottom-left / top-right corner from the
// bottom-left / top-right anchors (both 0 with anchors 0 and 1: the object covers its parent).
// Rect() is the own rectangle relative to the pivot; its size is Size().
//
// The local position of the Transform follows from these: LocalPosition() is computed from the
// parent's rectangle and SetLocalPosition changes AnchoredPosition3D, so the plain Transform calls
// (world position, reparenting with worldPositionStays, Instantiate) keep working. A parent without
// a rectangle counts as a zero-size rectangle at its origin.
//
// Screen space: a root canvas maps its children to screen pixels (origin bottom-left, y up); the
// screen helpers below work in that space and use the placement as it is now (no layout pass).
// A local z-scale of 0 is harmless: only x and y take part in the mapping.
//
// Main thread only. Owned by its GameObject like every Transform; added with
// AddComponent<RectTransform>() (which replaces the plain Transform and keeps its placement) or by a
// template node with a "rect".
#pragma once

#include <array>
#include <optional>

#include "engine/core/Transform.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

// A 2-D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct UIMatrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The map applied after other.
    UIMatrix operator*(const UIMatrix& other) const;
    // The inverse map, or none when the map is degenerate (a scale of 0).
    std::optional<UIMatrix> Inverse() const;
    static UIMatrix Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform&) = default;
    RectTransform& operator=(const RectTransform&) = default;

    Vector2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 value) { m_AnchorMin = value; }
    Vector2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 value) { m_AnchorMax = value; }
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 value) { m_Pivot = value; }
    Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 value) { m_SizeDelta = value; }
    Vector2 AnchoredPosition() const { return {m_AnchoredPosition.x, m_AnchoredPosition.y}; }
    void SetAnchoredPosition(Vector2 value) { m_AnchoredPosition = {value.x, value.y, m_AnchoredPosition.z}; }
    Vector3 AnchoredPosition3D() const { return m_AnchoredPosition; }
    void SetAnchoredPosition3D(Vector3 value) { m_AnchoredPosition = value; }
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The own rectangle relative to the pivot, in the object's local canvas units.
    UIRect Rect() const;
    Vector2 Size() const { return Rect().Size(); }
    // Sets the size along one axis, keeping the anchors (SizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Pins the object to one edge of the parent at distance inset with the given size along that
    // edge's axis (both anchors of the axis move to the edge).
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Covers the parent: anchors (0, 0) and (1, 1), both offsets (0, 0).
    void Stretch();

    // Transform: the local position follows the anchors (see above).
    Vector3 LocalPosition() const override;
    void SetLocalPosition(Vector3 position) override;

    // The map from this rectangle's local space (pivot at the origin) to screen pixels, through the
    // parents up to the root canvas (which maps canvas pixels to screen pixels; what lies above it
    // does not count).
    UIMatrix LocalToScreen() const;
    // The four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetScreenCorners() const;
    // A screen point in the local space of this rectangle (pivot at the origin); none when the
    // placement is degenerate (a scale of 0).
    std::optional<Vector2> ScreenToLocal(Vector2 screenPoint) const;
    // Whether the screen point lies inside the rectangle (edges included).
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // The parent's rectangle (zero size at its origin when the parent has none or there is none).
    UIRect ParentRect() const;
    // Rect() and LocalPosition() for a given parent rectangle (the layout pass knows it already).
    UIRect RectIn(const UIRect& parentRect) const;
    Vector3 LocalPositionIn(const UIRect& parentRect) const;
    // The anchor reference point in the parent's local space for a parent rectangle.
    Vector2 AnchorReference(const UIRect& parentRect) const;
    // The local map of one transform (position, rotation and scale, x and y only).
    static UIMatrix LocalMatrix(const Transform& transform);
    static UIMatrix LocalMatrix(const Transform& transform, Vector3 localPosition);

private:
    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100.0f, 100.0f};
    Vector3 m_AnchoredPosition;
};

// The RectTransform of an object, or nullptr when it has a plain Transform.
RectTransform* GetRectTransform(const GameObject& object);
RectTransform* GetRectTransform(const Component& component);

}  // namespace engine
