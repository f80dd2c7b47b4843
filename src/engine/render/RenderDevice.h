// RenderDevice: what the renderer draws through. Two back ends implement it: the null device
// (NullRenderDevice.h: no pixels, the default of headless runs and of tests that do not look at
// pixels) and the SDL device (SdlRenderDevice.h: a window, or a software surface for captures and
// headless pictures).
//
// Coordinates are device pixels: origin at the upper-left corner, y down. Colours are 0..1 per
// channel; pictures are drawn with alpha blending, tinted by multiplying with the colour.
//
// Pictures are engine Sprites (RGBA). A device keeps its own copy of a picture (a texture) for as
// long as the Sprite lives and frees it on a later frame once the last shared_ptr to the Sprite is
// gone, so callers pass the shared_ptr they hold and never manage textures.
//
// Thread: a device is used on the main thread only. Lifetime: owned by whoever opened it (the
// launcher's RenderSystem, a capture, a test).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Sprite;

// Work done since the last ResetStats (for tests and benchmarks).
struct DrawStats {
    int quads = 0;      // DrawQuad calls that drew
    int triangles = 0;  // triangles of DrawTriangles calls
    int fills = 0;      // Clear and FillRect calls
    int lines = 0;
    int uploads = 0;  // pictures copied into the device (cache misses)
    int frames = 0;   // Present calls
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // "null", "window" or "software", for logs.
    virtual const char* Name() const = 0;
    // Output size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Starts a frame: picks up a change of the output size and drops the copies of pictures that
    // are gone.
    virtual void BeginFrame() {}
    // Limits drawing to rect (nothing: the whole output). Also limits Clear.
    virtual void SetClip(const std::optional<RectInt>& rect) = 0;
    // Sets every pixel of the clip area (the whole output without one) to color, alpha included.
    virtual void Clear(Color color) = 0;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    virtual void DrawLine(Vector2 from, Vector2 to, Color color) = 0;
    // Draws the source rectangle of picture (picture pixels, origin upper-left) onto the quad whose
    // corners are given in the order upper-left, upper-right, lower-right, lower-left of the
    // source; a mirrored order draws the picture mirrored. A null picture draws nothing.
    virtual void DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                          const std::array<Vector2, 4>& corners, Color tint) = 0;
    // Draws triangles (three indices each into vertices); a null picture fills them with the
    // vertex colours. Indices out of range make the call draw nothing.
    virtual void DrawTriangles(const std::shared_ptr<const Sprite>& picture, std::span<const Vertex> vertices,
                               std::span<const int> indices) = 0;
    // Ends the frame: shows it (a window) or makes it readable (software).
    virtual void Present() = 0;
    // The pixels of rect (device pixels) as RGB, as drawn since the last Present. None (and *error)
    // when the device has no pixels (the null device) or rect is not inside the output.
    virtual std::optional<RgbPicture> ReadPixels(const RectInt& rect, std::string* error) = 0;

    const DrawStats& Stats() const { return m_Stats; }
    void ResetStats() { m_Stats = {}; }

protected:
    DrawStats m_Stats;
};

}  // namespace engine
