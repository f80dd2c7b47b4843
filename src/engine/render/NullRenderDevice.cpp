/*
 * Stands in for a real output by counting drawing calls and, with recording on, reducing each to a
 * bounding box and a colour. The drawing methods update the counters first and then hand a record
 * to Record, which stamps the current clip on it. Counters therefore advance with recording off
 * too, and BeginFrame empties the records but leaves the counters and the clip as they are.
 */
#include "engine/render/NullRenderDevice.h"

#include <algorithm>

#include "engine/assets/Asset.h"

namespace engine {
namespace {

Rect BoxOf(std::span<const Vector2> points) {
    // Without points there is no points[0] to start from, so the box is all zero.
    if (points.empty())
        return {};
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (const Vector2& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

NullRenderDevice::NullRenderDevice(int width, int height)
    : m_Width(std::max(width, 1)), m_Height(std::max(height, 1)) {}

void NullRenderDevice::Resize(int width, int height) {
    // A side is at least 1, as in the constructor, so Resize(0, -5) gives 1 x 1.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

void NullRenderDevice::BeginFrame() {
    m_Records.clear();
}

void NullRenderDevice::Record(DrawRecord record) {
    if (!m_Recording)
        return;
    record.clip = m_Clip;
    m_Records.push_back(std::move(record));
}

void NullRenderDevice::Clear(Color color) {
    ++m_Stats.fills;
    // The recorded area is the clip itself, not cut to the output size.
    const Rect area =
        m_Clip ? Rect{float(m_Clip->x), float(m_Clip->y), float(m_Clip->width), float(m_Clip->height)}
               : Rect{0, 0, float(m_Width), float(m_Height)};
    Record({DrawRecord::Kind::Clear, {}, area, color, {}});
}

void NullRenderDevice::FillRect(const Rect& rect, Color color) {
    ++m_Stats.fills;
    Record({DrawRecord::Kind::Fill, {}, rect, color, {}});
}

void NullRenderDevice::DrawLine(Vector2 from, Vector2 to, Color color) {
    ++m_Stats.lines;
    const Vector2 points[] = {from, to};
    Record({DrawRecord::Kind::Line, {}, BoxOf(points), color, {}});
}

void NullRenderDevice::DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                                const std::array<Vector2, 4>& corners, Color tint) {
    (void)source;
    // Returns before counting, so a null picture adds neither a quad nor a record.
    if (!picture)
        return;
    ++m_Stats.quads;
    Record({DrawRecord::Kind::Quad, picture->Name(), BoxOf(corners), tint, {}});
}

void NullRenderDevice::DrawTriangles(const std::shared_ptr<const Sprite>& picture,
                                     std::span<const Vertex> vertices, std::span<const int> indices) {
    // Every index is checked before anything is counted, so one bad index drops the whole call.
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
            return;
    // Whole triangles only: 7 indices count as 2.
    m_Stats.triangles += static_cast<int>(indices.size() / 3);
    std::vector<Vector2> points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices)
        points.push_back(v.position);
    // The box spans all vertices passed, including those no index uses.
    Record({DrawRecord::Kind::Triangles,
            picture ? picture->Name() : std::string(),
            BoxOf(points),
            vertices.empty() ? Color{} : vertices[0].color,
            {}});
}

void NullRenderDevice::Present() {
    ++m_Stats.frames;
}

std::optional<RgbPicture> NullRenderDevice::ReadPixels(const RectInt& rect, std::string* error) {
    (void)rect;
    if (error)
        *error = "the null renderer has no pixels";
    return std::nullopt;
}

}  // namespace engine
