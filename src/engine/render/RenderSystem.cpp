/*
 * Turns the Render phase of an engine into drawing calls: DrawFrame prepares the device,
 * DrawCameras goes through the cameras, and DrawCamera draws one camera's renderers, debug lines
 * and overlays inside its clip. The overlay list and the current system are shared by the whole
 * process. Screen must hold the target's size before cameras are drawn, because viewports are
 * flipped with its height.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct Overlay {
    std::uint64_t token;
    int order;
    OverlayDrawer drawer;
};

std::vector<Overlay>& Overlays() {
    static std::vector<Overlay> overlays;
    return overlays;
}

std::uint64_t g_NextOverlay = 1;
RenderSystem* g_Current = nullptr;

// The camera's viewport in device pixels (upper-left origin).
RectInt DeviceViewport(const Camera& camera) {
    const Rect r = camera.PixelRect();
    // Rounds the edges rather than the width, so viewports meeting at 640.5 both use 641 and leave
    // no gap.
    const int x0 = static_cast<int>(r.x + 0.5f), x1 = static_cast<int>(r.XMax() + 0.5f);
    // Flips y: on a 720-high screen a viewport from y 0 to 360 gets top 360 and bottom 720.
    const int top = Screen::Height() - static_cast<int>(r.YMax() + 0.5f);
    const int bottom = Screen::Height() - static_cast<int>(r.y + 0.5f);
    return {x0, top, x1 - x0, bottom - top};
}

void DrawCamera(RenderDevice& device, const Camera& camera) {
    const RectInt viewport = DeviceViewport(camera);
    // An empty viewport skips the camera's overlays as well.
    if (viewport.Empty())
        return;
    device.SetClip(viewport);
    if (camera.ClearFlags() == CameraClearFlags::SolidColor)
        device.Clear(camera.BackgroundColor());
    const RenderContext context(device, camera);
    for (const Renderer* renderer : Renderer::Visible(camera)) {
        // Caught per renderer, so one failure does not stop the renderers after it.
        try {
            renderer->Draw(context);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("render: drawing {} of \"{}\" failed: {}", renderer->TypeName(),
                                   renderer->Name(), e.what()));
        }
    }
    for (const DebugLines::Line& line : DebugLines::Lines())
        context.DrawLine(line.from, line.to, line.color);
    // Runs before the clip is lifted, so the overlays start out limited to this viewport.
    RenderOverlays::Draw(device, &camera);
    device.SetClip(std::nullopt);
}

}  // namespace

std::uint64_t RenderOverlays::Add(OverlayDrawer drawer, int order) {
    auto& overlays = Overlays();
    const std::uint64_t token = g_NextOverlay++;
    Overlay overlay{token, order, std::move(drawer)};
    // upper_bound finds the place after equal orders: adding order 0 to 0, 0, 5 inserts at index
    // 2.
    const auto at = std::upper_bound(overlays.begin(), overlays.end(), order,
                                     [](int o, const Overlay& existing) { return o < existing.order; });
    overlays.insert(at, std::move(overlay));
    return token;
}

void RenderOverlays::Remove(std::uint64_t token) {
    auto& overlays = Overlays();
    overlays.erase(std::remove_if(overlays.begin(), overlays.end(),
                                  [token](const Overlay& o) { return o.token == token; }),
                   overlays.end());
}

void RenderOverlays::Draw(RenderDevice& device, const Camera* camera) {
    // A drawer may add or remove overlays: run over a copy.
    const std::vector<Overlay> overlays = Overlays();
    // Because of the copy, an overlay removed by an earlier drawer still runs in this pass, and
    // one added waits for the next pass.
    for (const Overlay& o : overlays) {
        try {
            o.drawer(device, camera);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("render: an overlay failed: {}", e.what()));
        }
    }
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<RenderDevice> device)
    : m_Engine(engine), m_Device(std::move(device)) {
    // Set here too, so the size is right before the first frame.
    Screen::SetSize(m_Device->Width(), m_Device->Height());
    // The hook captures this, so the destructor must remove it.
    m_Hook = m_Engine.AddPhaseHook(FramePhase::Render, [this](float) { DrawFrame(); });
    g_Current = this;
}

RenderSystem::~RenderSystem() {
    m_Engine.RemovePhaseHook(m_Hook);
    // A system made later may have taken over as current; it must stay so.
    if (g_Current == this)
        g_Current = nullptr;
}

RenderSystem* RenderSystem::Current() {
    return g_Current;
}

void RenderSystem::DrawCameras(RenderDevice& device, std::span<Camera* const> cameras, bool screenOverlays) {
    for (Camera* camera : cameras)
        if (camera)
            DrawCamera(device, *camera);
    if (screenOverlays)
        RenderOverlays::Draw(device, nullptr);
}

void RenderSystem::DrawFrame() {
    m_Device->BeginFrame();
    Screen::SetSize(m_Device->Width(), m_Device->Height());
    // Lifts any clip left on the device, which would otherwise limit the clear to black.
    m_Device->SetClip(std::nullopt);
    m_Device->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    const std::vector<Camera*> cameras = Camera::AllCameras();
    DrawCameras(*m_Device, cameras, true);
    if (m_ReadBackRequested) {
        // Dropped before reading, so a failed read is not tried again on the next frame.
        m_ReadBackRequested = false;
        std::string error;
        m_ReadBack = m_Device->ReadPixels({0, 0, m_Device->Width(), m_Device->Height()}, &error);
        if (!m_ReadBack)
            Log::Warning(fmt::format("render: cannot keep the frame's pixels: {}", error));
    }
    m_Device->Present();
    // Comes after all cameras have drawn, so each of them shows a 0 s line.
    DebugLines::Expire(Time::GameTime());
}

std::optional<RgbPicture> RenderSystem::TakeReadBack() {
    std::optional<RgbPicture> picture = std::move(m_ReadBack);
    // A moved-from optional still holds a value, so without the reset a second call would return a
    // picture again.
    m_ReadBack.reset();
    return picture;
}

}  // namespace engine
