// Renderer: the base of every component that draws into the world through the cameras (sprites;
// skeletons and other meshes derive from it the same way).
//
// Sorting: for each camera, the enabled renderers on active objects whose layer is in the camera's
// culling mask are drawn back to front by, in this order:
//   1. the sorting layer's drawing position (SortingLayer.h), lower first;
//   2. the order in layer, lower first;
//   3. the world z of the object, larger (farther from the camera) first;
//   4. the order in which the renderers were enabled, earlier first.
// Renderers whose bounds lie wholly outside the camera's view are skipped.
//
// A subclass supplies its world bounds and draws itself through the RenderContext, which maps world
// positions to the device's pixels for the camera being drawn.
//
// Main thread only. Lifetime: a component of the scene tree.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Camera;
class RenderDevice;
class Sprite;

// What a Renderer draws through while one camera is drawn.
class RenderContext {
public:
    RenderContext(RenderDevice& device, const Camera& camera);

    RenderDevice& Device() const { return m_Device; }
    const Camera& GetCamera() const { return m_Camera; }
    // World point to device pixels (upper-left origin, y down).
    Vector2 WorldToDevice(Vector3 world) const;

    // Draws source (picture pixels) of picture onto the world-space quad whose corners are the
    // source's upper-left, upper-right, lower-right and lower-left, tinted.
    void DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                  const std::array<Vector3, 4>& worldCorners, Color tint) const;
    // Draws triangles whose vertex positions are world x, y (the camera's plane).
    void DrawTriangles(const std::shared_ptr<const Sprite>& picture, std::span<const Vertex> worldVertices,
                       std::span<const int> indices) const;
    // A line between two world points (debug drawing).
    void DrawLine(Vector3 from, Vector3 to, Color color) const;

private:
    RenderDevice& m_Device;
    const Camera& m_Camera;
    // device = (world - origin) * scale, y flipped
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
};

class Renderer : public Component {
public:
    ~Renderer() override = default;

    // The sorting layer by name ("Default" unless set; an unknown name draws with "Default").
    const std::string& SortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
    // The sorting layer's id (SortingLayer::NameToID of the name; 0 when unknown).
    int SortingLayerID() const;
    void SetSortingLayerID(int id);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // The world box of what the renderer draws.
    virtual Bounds GetBounds() const = 0;
    // Draws for one camera.
    virtual void Draw(const RenderContext& context) const = 0;

    // The enabled renderers on active objects, in the order they were enabled. Valid until the end
    // of the frame.
    static const std::vector<Renderer*>& AllRenderers();
    // The renderers camera draws, in drawing order (see above).
    static std::vector<Renderer*> Visible(const Camera& camera);

protected:
    Renderer() = default;
    Renderer(const Renderer& other)
        : Component(other),
          m_SortingLayerName(other.m_SortingLayerName),
          m_SortingOrder(other.m_SortingOrder) {}

    void OnEnable() override;
    void OnDisable() override;

    // For subclasses' Register functions: the template fields sortingLayerName and sortingOrder.
    std::string m_SortingLayerName = "Default";
    int m_SortingOrder = 0;

private:
    std::uint64_t m_EnableSequence = 0;
};

}  // namespace engine
