// Camera: an orthographic 2-D camera component. It looks down the world's +z axis from its
// object's position (its rotation is not used) and shows a box of 2 x OrthographicSize() world
// units high and Aspect() times that wide, centred on it, in its viewport rectangle of the screen.
//
// Every enabled camera on an active object draws each frame, in ascending Depth(): first it clears
// its viewport (ClearFlags), then it draws the renderers whose object's layer is in its culling
// mask, sorted (Renderer.h), then the overlays bound to it (RenderOverlays in RenderSystem.h).
//
// Units: world units for positions and sizes; screen points in pixels with the origin at the
// lower-left corner of the screen and y up (engine/core/Screen.h); viewport points 0..1 across the
// camera's viewport, also from the lower-left corner. z is kept through the mappings as the
// distance in front of the camera (world z minus the camera's z).
//
// Main thread only. Lifetime: a component of the scene tree.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class ComponentRegistry;

enum class CameraClearFlags {
    SolidColor,  // fill the viewport with the background colour first
    Nothing,     // draw over what earlier cameras drew (an interface camera over the world)
};

class Camera : public Component {
public:
    Camera() = default;
    Camera(const Camera&) = default;

    // Half the height of the view, world units (> 0; smaller values are refused and leave it; a
    // template's value that is not a positive number reads as 5).
    float OrthographicSize() const;
    void SetOrthographicSize(float size);
    // Width over height of the viewport in pixels.
    float Aspect() const;
    // Drawing order among cameras (lower first).
    float Depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    // Bit i set: objects on layer i are drawn (all layers by default).
    std::uint32_t CullingMask() const { return m_CullingMask; }
    void SetCullingMask(std::uint32_t mask) { m_CullingMask = mask; }
    CameraClearFlags ClearFlags() const {
        return m_ClearFlags == 1 ? CameraClearFlags::Nothing : CameraClearFlags::SolidColor;
    }
    void SetClearFlags(CameraClearFlags flags) { m_ClearFlags = flags == CameraClearFlags::Nothing ? 1 : 0; }
    Color BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(Color color) { m_BackgroundColor = color; }
    // The viewport as fractions of the screen (x, y from the lower-left corner), (0, 0, 1, 1) by
    // default; clamped into the screen when used.
    Rect ViewportRect() const { return m_Rect; }
    void SetViewportRect(Rect rect) { m_Rect = rect; }
    // The viewport in screen pixels (lower-left origin), from the current Screen size.
    Rect PixelRect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // The world box the camera shows (z: the camera's z).
    Bounds ViewBounds() const;

    // The enabled cameras on active objects, by Depth (equal depths in the order they were
    // enabled). The pointers are valid until the end of the frame.
    static std::vector<Camera*> AllCameras();
    // The camera of the object named "Main Camera" when that one is enabled, else the first of
    // AllCameras(), else nullptr.
    static Camera* Main();

    // Binds the fields for templates: orthographicSize, depth, cullingMask, clearFlags (0 SolidColor, 1
    // Nothing), backgroundColor, rect.
    static void Register(ComponentRegistry& registry);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    std::uint32_t m_CullingMask = 0xFFFFFFFFu;
    int m_ClearFlags = 0;  // CameraClearFlags as written in templates
    Color m_BackgroundColor{0.10f, 0.12f, 0.16f, 1.0f};
    Rect m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    std::uint64_t m_EnableSequence = 0;
};

}  // namespace engine
