/*
 * Draws a sprite or plain colour as a whole quad, a trimmed quad or a radial fan. Populate picks
 * the shape from the type, fill amount and fill method, and passes the radial case to
 * PopulateRadial. UvOf derives texture coordinates from positions in the full rectangle, so a
 * partial fill crops the picture and does not squeeze it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Asset.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// The uv of a local point of r (uv (0, 0) at r's top-left corner).
Vector2 UvOf(const UIRect& r, Vector2 p) {
    // A rectangle with no width or height yields 0 here instead of a division by zero.
    const float u = r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f;
    const float v = r.height != 0.0f ? (r.YMax() - p.y) / r.height : 0.0f;
    return {u, v};
}

}  // namespace

void Image::SetFillAmount(float amount) {
    m_FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    const auto& sprite = ActiveSprite();
    RectTransform* rect = GetRectTransform();
    if (!sprite || !rect)
        return;
    // With both anchors at the same point the parent's size adds nothing, so the size delta below
    // is the whole size.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta({static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())});
}

float Image::PreferredWidth() const {
    const auto& sprite = ActiveSprite();
    return sprite ? static_cast<float>(sprite->Width()) : 0.0f;
}

float Image::PreferredHeight() const {
    const auto& sprite = ActiveSprite();
    return sprite ? static_cast<float>(sprite->Height()) : 0.0f;
}

void Image::Populate(UIDrawContext& context) {
    const engine::Color color = DrawColor();
    if (color.a <= 0.0f)
        return;
    const UIRect& r = context.rect;
    const auto& sprite = ActiveSprite();
    // A full Filled image takes this path too, so the radial code only sees sweeps below 360
    // degrees.
    if (m_Type == ImageType::Simple || m_FillAmount >= 1.0f) {
        context.AddQuad(r, {0, 0}, {1, 1}, color, sprite);
        return;
    }
    if (m_FillAmount <= 0.0f)
        return;
    // Only the filled axis is trimmed. At 0.25 of a 200 wide rectangle, origin 0 keeps the left 50
    // with u 0 to 0.25, and origin 1 shifts x by 150 and gives u 0.75 to 1.
    UIRect part = r;
    switch (m_FillMethod) {
        case engine::FillMethod::Horizontal:
            part.width = r.width * m_FillAmount;
            if (m_FillOrigin == 1)
                part.x = r.XMax() - part.width;
            break;
        case engine::FillMethod::Vertical:
            part.height = r.height * m_FillAmount;
            if (m_FillOrigin == 1)
                part.y = r.YMax() - part.height;
            break;
        case engine::FillMethod::Radial360:
            PopulateRadial(context, color);
            return;
    }
    const Vector2 topLeft{part.x, part.YMax()};
    const Vector2 bottomRight{part.XMax(), part.y};
    context.AddQuad(part, UvOf(r, topLeft), UvOf(r, bottomRight), color, sprite);
}

// A fan from the centre over the swept part of the rectangle, worked out on the unit square
// [-1, 1]^2 (so a quarter fill covers a quarter of the rectangle whatever its shape).
void Image::PopulateRadial(UIDrawContext& context, engine::Color color) {
    const UIRect& r = context.rect;
    static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    // The setter stores any origin, so it is clamped here before it indexes the table.
    const float start = kStart[std::clamp(m_FillOrigin, 0, 3)];
    const float sign = m_FillClockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * m_FillAmount;
    const auto onSquare = [](float degrees) {
        const float a = degrees * kPi / 180.0f;
        const float x = std::cos(a);
        const float y = std::sin(a);
        // Dividing by the larger component pushes the point from the unit circle out to the
        // square's edge: 45 degrees lands on (1, 1).
        const float t = 1.0f / std::max(std::fabs(x), std::fabs(y));
        return Vector2{x * t, y * t};
    };
    // The centre comes first so that every triangle of the fan shares it, which keeps the shape
    // right for sweeps over 180 degrees, where the outline is not convex.
    std::vector<Vector2> square{{0.0f, 0.0f}, onSquare(start)};
    // the corners of the square (at 45 + 90 k degrees) that the sweep passes, in sweep order
    std::vector<std::pair<float, Vector2>> corners;
    for (int k = 0; k < 4; ++k) {
        const float corner = 45.0f + 90.0f * static_cast<float>(k);
        // Degrees from the start to the corner in the sweep's direction. Adding 720 keeps the fmod
        // argument positive: clockwise from -90, the corner at 225 gives 405, hence 45.
        const float offset = std::fmod((sign > 0 ? corner - start : start - corner) + 720.0f, 360.0f);
        // A corner exactly at the end of the sweep is left out, because the end point is added
        // separately below.
        if (offset > 0.0f && offset < sweep)
            corners.emplace_back(offset, onSquare(corner));
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& corner : corners)
        square.push_back(corner.second);
    // A clockwise quarter from the bottom ends up as the centre, (0, -1), (-1, -1) and (-1, 0).
    square.push_back(onSquare(start + sign * sweep));
    const Vector2 c = r.Center();
    std::vector<Vector2> points;
    std::vector<Vector2> uvs;
    for (const Vector2& q : square) {
        const Vector2 p{c.x + q.x * r.width * 0.5f, c.y + q.y * r.height * 0.5f};
        points.push_back(p);
        uvs.push_back(UvOf(r, p));
    }
    context.AddFan(points, uvs, color, ActiveSprite());
}

}  // namespace engine
