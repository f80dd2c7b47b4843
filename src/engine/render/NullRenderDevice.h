// The null render device: keeps an output size and counts what would be drawn; has no pixels.
// The default of headless runs and of every test that does not look at pixels.
//
// With recording on it also keeps, per frame, one line per drawing call, so tests can check what
// was drawn and in which order without pixels. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

// One drawing call seen by the null device.
struct DrawRecord {
    enum class Kind { Clear, Fill, Line, Quad, Triangles };
    Kind kind = Kind::Quad;
    std::string picture;  // the Sprite's name (empty for fills, lines and untextured triangles)
    Rect area;            // bounding box of what was drawn, device pixels
    Color color;          // the tint or fill colour (the first vertex's for triangles)
    std::optional<RectInt> clip;
};

class NullRenderDevice final : public RenderDevice {
public:
    explicit NullRenderDevice(int width = 1280, int height = 720);

    const char* Name() const override { return "null"; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    // Changes the pretended output size (a window resize in tests).
    void Resize(int width, int height);

    void BeginFrame() override;
    void SetClip(const std::optional<RectInt>& rect) override { m_Clip = rect; }
    void Clear(Color color) override;
    void FillRect(const Rect& rect, Color color) override;
    void DrawLine(Vector2 from, Vector2 to, Color color) override;
    void DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                  const std::array<Vector2, 4>& corners, Color tint) override;
    void DrawTriangles(const std::shared_ptr<const Sprite>& picture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void Present() override;
    std::optional<RgbPicture> ReadPixels(const RectInt& rect, std::string* error) override;

    // Recording (off by default). Records() holds the calls since the last BeginFrame.
    void SetRecording(bool on) { m_Recording = on; }
    const std::vector<DrawRecord>& Records() const { return m_Records; }

private:
    void Record(DrawRecord record);

    int m_Width;
    int m_Height;
    std::optional<RectInt> m_Clip;
    bool m_Recording = false;
    std::vector<DrawRecord> m_Records;
};

}  // namespace engine
