// Transform: the placement of a GameObject (local position, Euler rotation, scale) and its place in
// the scene tree (parent, children in order).
//
// Every GameObject has exactly one Transform, created with it. A UI object uses a subclass that
// adds rect fields (anchors, pivot, size, anchored position): adding such a subclass with
// AddComponent replaces the plain Transform and keeps its placement and children.
//
// World placement composes the parents: world position = parent's world position + parent's world
// rotation applied to (parent's lossy scale * local position). Positions are in world units,
// angles in degrees, scales are factors. Main thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other) = default;
    Transform& operator=(const Transform& other) = default;

    // Local placement, relative to the parent (or the world for a root). A subclass that derives
    // the position from other fields (RectTransform: anchors and anchored position) overrides both;
    // every other placement call of this class goes through them.
    virtual Vector3 LocalPosition() const { return m_LocalPosition; }
    virtual void SetLocalPosition(Vector3 position);
    Vector3 LocalEulerAngles() const { return m_LocalRotation.ToEuler(); }
    void SetLocalEulerAngles(Vector3 degrees);
    Quaternion LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 scale);

    // World placement (composed through the parents). The setters change the local values so that
    // the world value becomes the given one (a parent scale of 0 on an axis leaves that axis' local
    // position at 0).
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().ToEuler(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::FromEuler(degrees)); }
    // The product of the scales up the chain (exact without rotated parents).
    Vector3 LossyScale() const;
    // Maps a point between this transform's local space and the world.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // The parent's Transform, or nullptr for a root.
    Transform* Parent() const;
    // Moves the object under parent (nullptr: a root of the scene the object is in), as its last
    // child. With worldPositionStays the world placement is kept (the local values change),
    // otherwise the local values are kept. Refused (error in the log, nothing changes) when parent
    // is the object itself or one of its descendants. Activation callbacks run when the move changes
    // whether the object is active in the hierarchy.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;

    // Children in order.
    std::size_t ChildCount() const;
    // The child at index (nullptr when out of range).
    Transform* GetChild(std::size_t index) const;
    // A descendant by name or slash path relative to this transform ("img_bg/btn/bt_qq"), inactive
    // objects included; the first child of that name at each step. nullptr when there is none (also
    // for an empty path or empty segments).
    Transform* Find(std::string_view path) const;
    // Index among the parent's children (or among the scene's roots).
    std::size_t GetSiblingIndex() const;
    // Moves the object to index among its siblings (clamped to the last place).
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

protected:
    // Called after the parent changed (for subclasses that keep layout state).
    virtual void OnParentChanged() {}

private:
    friend class Engine;
    friend class GameObject;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale = Vector3::One();
};

}  // namespace engine
