/*
 * Converts points between world, viewport and screen for an orthographic camera and keeps the list
 * of enabled cameras. The mappings are computed on each call from the object's position,
 * OrthographicSize and PixelRect, so a resized screen or moved camera counts at once. The screen
 * mappings are built on the viewport ones. OnEnable and OnDisable maintain the shared list, which
 * AllCameras copies and sorts and Main searches.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderFields.h"

namespace engine {
namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised. The list does not own the cameras.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> cameras;
    return cameras;
}

std::uint64_t g_NextSequence = 1;

// Fields written by templates bypass the setters: a size that is not a positive number draws as
// the default, a viewport value that is not a number as the whole screen's.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

void Camera::SetOrthographicSize(float size) {
    // NaN fails this comparison too and leaves the size unchanged.
    if (size > 0.0f)
        m_OrthographicSize = size;
}

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const float rx = Finite(m_Rect.x, 0.0f), ry = Finite(m_Rect.y, 0.0f);
    const float rw = Finite(m_Rect.width, 1.0f), rh = Finite(m_Rect.height, 1.0f);
    // The edges are clamped, not the width: on an 800 pixel wide screen, x 0.75 with width 0.5
    // runs from 0.75 to 1.0, giving 200 pixels from pixel 600.
    const float x0 = std::clamp(rx, 0.0f, 1.0f), y0 = std::clamp(ry, 0.0f, 1.0f);
    const float x1 = std::clamp(rx + rw, 0.0f, 1.0f);
    const float y1 = std::clamp(ry + rh, 0.0f, 1.0f);
    // A negative width or height puts the far edge before the near one; max turns that into an
    // empty viewport.
    return {x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    // A viewport without height has no ratio; 1 avoids dividing by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

float Camera::OrthographicSize() const {
    return m_OrthographicSize > 0.0f && std::isfinite(m_OrthographicSize) ? m_OrthographicSize : 5.0f;
}

Bounds Camera::ViewBounds() const {
    const Vector3 c = GetTransform().Position();
    const float size = OrthographicSize();
    // The second part holds half sizes: size 5 at aspect 2 gives 10 by 5, a view 20 wide and 10
    // high.
    return {c, {size * Aspect(), size, 0.0f}};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 c = GetTransform().Position();
    const float halfH = OrthographicSize();
    const float halfW = halfH * Aspect();
    // With the camera at x 0, size 5 and aspect 2, halfW is 10, so world x 5 gives (5 + 10) / 20 =
    // 0.75.
    return {(world.x - c.x + halfW) / (2.0f * halfW), (world.y - c.y + halfH) / (2.0f * halfH),
            world.z - c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Vector3 c = GetTransform().Position();
    const float halfH = OrthographicSize();
    const float halfW = halfH * Aspect();
    // The exact reverse of WorldToViewportPoint: 0 - 10 + 0.75 * 20 = 5 in the same example.
    // Change both together.
    return {c.x - halfW + viewport.x * 2.0f * halfW, c.y - halfH + viewport.y * 2.0f * halfH,
            c.z + viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Rect r = PixelRect();
    const Vector3 v = WorldToViewportPoint(world);
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect r = PixelRect();
    // In a viewport without width, each point maps to its left edge instead of dividing by zero.
    const float vx = r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f;
    const float vy = r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

void Camera::OnEnable() {
    // Each enable takes a new number, so a camera switched off and on again comes after the others
    // of equal depth.
    m_EnableSequence = g_NextSequence++;
    Live().push_back(this);
}

void Camera::OnDisable() {
    auto& cameras = Live();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

std::vector<Camera*> Camera::AllCameras() {
    // Sorting a copy leaves the live list alone, and a caller can enable or disable cameras while
    // looping over the result.
    std::vector<Camera*> cameras = Live();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->m_Depth != b->m_Depth)
            return a->m_Depth < b->m_Depth;
        return a->m_EnableSequence < b->m_EnableSequence;
    });
    return cameras;
}

Camera* Camera::Main() {
    const std::vector<Camera*> cameras = AllCameras();
    // If several objects have this name, the first in drawing order wins.
    for (Camera* camera : cameras)
        if (camera->GetGameObject().Name() == "Main Camera")
            return camera;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::Register(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera")
        .Field("orthographicSize", &Camera::m_OrthographicSize)
        .Field("depth", &Camera::m_Depth)
        .Field("cullingMask", &Camera::m_CullingMask)
        .Field("clearFlags", &Camera::m_ClearFlags)
        .Field("backgroundColor", &Camera::m_BackgroundColor)
        .Field("rect", &Camera::m_Rect);
}

}  // namespace engine
