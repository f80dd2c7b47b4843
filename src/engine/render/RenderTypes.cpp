/*
 * Grows boxes to hold points or other boxes, and reads single pixels out of a captured picture.
 */
#include "engine/render/RenderTypes.h"

#include <algorithm>

namespace engine {

void Bounds::Encapsulate(Vector3 point) {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    const Vector3 newLo{std::min(lo.x, point.x), std::min(lo.y, point.y), std::min(lo.z, point.z)};
    const Vector3 newHi{std::max(hi.x, point.x), std::max(hi.y, point.y), std::max(hi.z, point.z)};
    center = (newLo + newHi) * 0.5f;
    extents = (newHi - newLo) * 0.5f;
}

void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.Min());
    Encapsulate(other.Max());
}

Rgb RgbPicture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    // Rows are packed without padding: in a picture 10 wide, (2, 1) starts at byte (10 + 2) * 3 =
    // 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

}  // namespace engine
