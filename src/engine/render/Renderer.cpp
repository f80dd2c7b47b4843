/*
 * Keeps the list of enabled renderers, picks and orders those a camera draws, and maps their world
 * positions to device pixels. OnEnable and OnDisable keep the list up to date; Visible filters it
 * by layer mask and view, then sorts what is left. A RenderContext takes its scale and offset from
 * the camera once, when built, so a camera that moves or resizes needs a new one.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {

std::vector<Renderer*>& Live() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

// Only ever counts up, so a renderer that is disabled and enabled again sorts as the newest among
// equals.
std::uint64_t g_NextSequence = 1;

// Compares x and y only, and boxes that just touch count as overlapping.
bool Overlaps(const Bounds& a, const Bounds& b) {
    const Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y;
}

}  // namespace

RenderContext::RenderContext(RenderDevice& device, const Camera& camera)
    : m_Device(device), m_Camera(camera) {
    // Screen points are lower-left based; the device's pixels are upper-left based.
    const Rect pixels = camera.PixelRect();
    const Bounds view = camera.ViewBounds();
    const Vector3 lo = view.Min();
    // The floor keeps an empty view from dividing by zero below.
    const float w = std::max(view.Size().x, 1e-6f), h = std::max(view.Size().y, 1e-6f);
    m_ScaleX = pixels.width / w;
    m_ScaleY = pixels.height / h;
    // For a view from -8 to 8 across 1280 pixels at x 0, the scale is 80 and the offset 640, so
    // world x 0 lands on pixel 640. The y offset starts from the screen height because world y is
    // subtracted in WorldToDevice.
    m_OffsetX = pixels.x - lo.x * m_ScaleX;
    m_OffsetY = static_cast<float>(Screen::Height()) - pixels.y + lo.y * m_ScaleY;
}

Vector2 RenderContext::WorldToDevice(Vector3 world) const {
    return {m_OffsetX + world.x * m_ScaleX, m_OffsetY - world.y * m_ScaleY};
}

void RenderContext::DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                             const std::array<Vector3, 4>& worldCorners, Color tint) const {
    m_Device.DrawQuad(picture, source,
                      {WorldToDevice(worldCorners[0]), WorldToDevice(worldCorners[1]),
                       WorldToDevice(worldCorners[2]), WorldToDevice(worldCorners[3])},
                      tint);
}

void RenderContext::DrawTriangles(const std::shared_ptr<const Sprite>& picture,
                                  std::span<const Vertex> worldVertices, std::span<const int> indices) const {
    // The caller's vertices are read-only, so the positions are mapped in a copy; colours and
    // texture coordinates pass through as they are.
    std::vector<Vertex> mapped(worldVertices.begin(), worldVertices.end());
    for (Vertex& v : mapped)
        v.position = WorldToDevice({v.position.x, v.position.y, 0.0f});
    m_Device.DrawTriangles(picture, mapped, indices);
}

void RenderContext::DrawLine(Vector3 from, Vector3 to, Color color) const {
    m_Device.DrawLine(WorldToDevice(from), WorldToDevice(to), color);
}

int Renderer::SortingLayerID() const {
    // NameToID gives -1 for an unknown name, which becomes 0, the id of "Default".
    return std::max(SortingLayer::NameToID(m_SortingLayerName), 0);
}

void Renderer::SetSortingLayerID(int id) {
    const std::string name = SortingLayer::IDToName(id);
    m_SortingLayerName = name.empty() ? "Default" : name;
}

void Renderer::OnEnable() {
    m_EnableSequence = g_NextSequence++;
    Live().push_back(this);
}

void Renderer::OnDisable() {
    auto& renderers = Live();
    renderers.erase(std::remove(renderers.begin(), renderers.end(), this), renderers.end());
}

// This is the live list itself: do not enable or disable a renderer while walking it.
const std::vector<Renderer*>& Renderer::AllRenderers() {
    return Live();
}

std::vector<Renderer*> Renderer::Visible(const Camera& camera) {
    struct Keyed {
        int layer;
        int order;
        float z;
        std::uint64_t sequence;
        Renderer* renderer;
    };
    const Bounds view = camera.ViewBounds();
    const std::uint32_t mask = camera.CullingMask();
    std::vector<Keyed> keyed;
    keyed.reserve(Live().size());
    for (Renderer* r : Live()) {
        const int objectLayer = r->GetGameObject().Layer();
        // One bit per layer: layer 5 tests mask value 32. The layer must lie in 0..31 for the
        // shift to be defined.
        if ((mask & (1u << objectLayer)) == 0)
            continue;
        if (!Overlaps(r->GetBounds(), view))
            continue;
        keyed.push_back({SortingLayer::GetLayerValueFromID(r->SortingLayerID()), r->m_SortingOrder,
                         r->GetTransform().Position().z, r->m_EnableSequence, r});
    }
    // std::sort does not keep equal elements in order, so the unique enable sequence settles ties
    // and overlapping renderers do not swap places between frames.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.z != b.z)
            return a.z > b.z;
        return a.sequence < b.sequence;
    });
    std::vector<Renderer*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed)
        out.push_back(k.renderer);
    return out;
}

}  // namespace engine
