// RenderSystem: draws every frame of an Engine onto a RenderDevice, in the Render phase of the
// frame (FramePhase::Render, after the interface events; see engine/core/Engine.h).
//
// A frame: the device starts the frame and the Screen takes the device's size; the whole output is
// cleared to black; then each camera (Camera::AllCameras, by depth) clears its viewport as its
// clear flags say, draws its visible renderers in sorting order (Renderer.h) clipped to its
// viewport, then the live debug lines (DebugLines.h), and draws the overlays bound to it; then the
// overlays bound to no camera (an interface over the whole screen) are drawn; then the frame is
// shown, and the debug lines whose time is over are dropped.
//
// Overlays are drawing that is not a renderer of the world: the interface canvases. An overlay
// drawer is called once for every camera drawn (with that camera) and once at the end (with no
// camera); it draws only for the camera its canvas belongs to.
//
// Main thread only. Lifetime: the launcher makes one for the run after the Engine and destroys it
// before the Engine; while it lives it is RenderSystem::Current().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "engine/render/RenderDevice.h"

namespace engine {

class Camera;
class Engine;

// Draws overlays for camera (nullptr: the screen overlay pass at the end of a frame).
using OverlayDrawer = std::function<void(RenderDevice& device, const Camera* camera)>;

class RenderOverlays {
public:
    // Adds a drawer; lower order draws first (equal orders in the order added). Returns a token for
    // Remove. The drawer lives until removed; it must not outlive what it captures.
    static std::uint64_t Add(OverlayDrawer drawer, int order = 0);
    static void Remove(std::uint64_t token);
    // Runs the drawers for camera. An exception escaping a drawer is logged and the others still run.
    static void Draw(RenderDevice& device, const Camera* camera);
};

class RenderSystem {
public:
    // Draws engine's frames onto device from the next Render phase on.
    RenderSystem(Engine& engine, std::unique_ptr<RenderDevice> device);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The live render system, or nullptr.
    static RenderSystem* Current();

    RenderDevice& Device() const { return *m_Device; }

    // Draws one frame now and shows it (the Render phase calls this).
    void DrawFrame();
    // Keeps the pixels of the next frame drawn (read just before it is shown) for TakeReadBack.
    void RequestReadBack() { m_ReadBackRequested = true; }
    // The pixels kept by the last requested frame, once; none when nothing was kept (the null
    // device has no pixels).
    std::optional<RgbPicture> TakeReadBack();

    // Draws cameras (null entries skipped) in the given order onto device, each with its overlays;
    // with screenOverlays also the overlays bound to no camera. Neither starts nor shows a frame.
    static void DrawCameras(RenderDevice& device, std::span<Camera* const> cameras, bool screenOverlays);

private:
    Engine& m_Engine;
    std::unique_ptr<RenderDevice> m_Device;
    std::uint64_t m_Hook = 0;
    bool m_ReadBackRequested = false;
    std::optional<RgbPicture> m_ReadBack;
};

}  // namespace engine
