// The SDL render device: an SDL renderer drawing into a window, or SDL's software renderer drawing
// into a memory surface (no display needed: captures, headless pictures, benchmarks).
//
// Pictures are copied into SDL textures on first use and kept while their Sprite lives (see
// RenderDevice.h). Axis-aligned quads are blitted (mirroring included); other quads and triangle
// lists go through SDL's geometry drawing.
//
// Thread: main thread only (SDL's video functions). Lifetime: the window device starts SDL's video
// subsystem and stops it when destroyed; several devices may live at once.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Client";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    // Waits for the display's refresh between frames (the launcher paces frames itself).
    bool vsync = false;
};

class SdlRenderDevice final : public RenderDevice {
public:
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    // Opens a window with a renderer (accelerated when the system has one, else software). None
    // (and *error) when there is no display or the window cannot be made.
    static std::unique_ptr<SdlRenderDevice> OpenWindow(const WindowOptions& options, std::string* error);
    // A software renderer over a surface of width x height pixels (1..16384 each). None (and *error)
    // when it cannot be made.
    static std::unique_ptr<SdlRenderDevice> OpenSoftware(int width, int height, std::string* error);

    const char* Name() const override { return m_Window ? "window" : "software"; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }

    void BeginFrame() override;
    void SetClip(const std::optional<RectInt>& rect) override;
    void Clear(Color color) override;
    void FillRect(const Rect& rect, Color color) override;
    void DrawLine(Vector2 from, Vector2 to, Color color) override;
    void DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                  const std::array<Vector2, 4>& corners, Color tint) override;
    void DrawTriangles(const std::shared_ptr<const Sprite>& picture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void Present() override;
    std::optional<RgbPicture> ReadPixels(const RectInt& rect, std::string* error) override;

    // The window (null for a software device); for the window's own calls (title, events).
    SDL_Window* Window() const { return m_Window; }
    // Pictures held as textures now.
    std::size_t TextureCount() const;

private:
    struct TextureCache;
    SdlRenderDevice();
    void* TextureFor(const std::shared_ptr<const Sprite>& picture);  // SDL_Texture*
    void RefreshSize();

    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    SDL_Surface* m_Surface = nullptr;  // software target
    bool m_OwnsVideo = false;
    int m_Width = 0;
    int m_Height = 0;
    std::optional<RectInt> m_Clip;
    std::unique_ptr<TextureCache> m_Textures;
};

}  // namespace engine
