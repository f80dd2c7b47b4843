/*
 * Computes world placement on demand by recursing through the parents, since only local values are
 * stored, and reorders siblings. The world getters combine the parent's world values with the
 * local one; the setters undo the parent's part and store the rest. Nothing is cached, so a moved
 * ancestor shows in the next read and the cost grows with depth. Reparenting goes through the
 * Engine, while sibling moves edit the owning list, a parent's children or the scene's roots,
 * directly.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Keeps a zero scale from putting infinity or NaN into the inverse mapping.
float SafeDivide(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

void Transform::SetLocalPosition(Vector3 position) {
    m_LocalPosition = position;
}
void Transform::SetLocalEulerAngles(Vector3 degrees) {
    m_LocalRotation = Quaternion::FromEuler(degrees);
}
void Transform::SetLocalRotation(Quaternion rotation) {
    m_LocalRotation = rotation;
}
void Transform::SetLocalScale(Vector3 scale) {
    m_LocalScale = scale;
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    // Read through the virtual getter, not the field, so a subclass that derives its position is
    // respected.
    const Vector3 local = LocalPosition();
    return parent ? parent->TransformPoint(local) : local;
}

void Transform::SetPosition(Vector3 position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* parent = Parent();
    // Solves parent * local = rotation for local; the inverse must stand on the left because
    // quaternion products do not commute.
    m_LocalRotation = parent ? parent->Rotation().Inverse() * rotation : rotation;
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? Vector3::Scale(parent->LossyScale(), m_LocalScale) : m_LocalScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Position() + Rotation().Rotate(Vector3::Scale(LossyScale(), local));
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse order. With position (10, 0, 0), no rotation and scale 2,
    // world (14, 0, 0) becomes (4, 0, 0) here and (2, 0, 0) after the division.
    const Vector3 unrotated = Rotation().Inverse().Rotate(world - Position());
    const Vector3 scale = LossyScale();
    return {SafeDivide(unrotated.x, scale.x), SafeDivide(unrotated.y, scale.y),
            SafeDivide(unrotated.z, scale.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    Engine::Get().Reparent(GetGameObject(), parent ? &parent->GetGameObject() : nullptr, worldPositionStays);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent())
        t = p;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor)
            return true;
    return false;
}

std::size_t Transform::ChildCount() const {
    return GetGameObject().Children().size();
}

Transform* Transform::GetChild(std::size_t index) const {
    const auto& children = GetGameObject().Children();
    return index < children.size() ? &children[index]->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    if (path.empty())
        return nullptr;
    const Transform* current = this;
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (segment.empty())
            return nullptr;
        const Transform* next = nullptr;
        for (const auto& child : current->GetGameObject().Children())
            if (child->Name() == segment) {
                next = &child->GetTransform();
                break;
            }
        if (!next)
            return nullptr;
        if (slash == std::string_view::npos)
            return const_cast<Transform*>(next);
        // For "a/b" the search goes on from the first child named "a" with "b" left; a later
        // sibling also named "a" is not tried.
        current = next;
        path.remove_prefix(slash + 1);
    }
}

std::size_t Transform::GetSiblingIndex() const {
    GameObject& o = GetGameObject();
    const auto& list = o.Parent() ? o.Parent()->Children() : o.GetScene().m_Roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &o)
            return i;
    return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
    GameObject& o = GetGameObject();
    if (o.IsDestroyed())
        return;
    auto& list = o.m_Parent ? o.m_Parent->m_Children : o.GetScene().m_Roots;
    auto it = std::find_if(list.begin(), list.end(), [&o](const auto& p) { return p.get() == &o; });
    if (it == list.end())
        return;
    // Ownership is moved out first, since erasing a filled unique_ptr would delete the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    // Clamped after the erase, when the list is one shorter: of 3 siblings, index 5 becomes 2, the
    // last place.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

void Transform::SetAsLastSibling() {
    // The largest size_t, which the clamp turns into the last place.
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

}  // namespace engine
