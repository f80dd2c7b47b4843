// Bilinear resizing of the engine's two picture types: the RGB picture of a capture and the RGBA
// picture of a sprite. The result has the requested size and the source's pixel format.
//
// Sampling: pixel (x, y) of the result is the source sampled at the normalised point
// (x / targetWidth, y / targetHeight), x from the left and y from the top (the pictures' row order).
// In source pixels that is the point (u * width, v * height); source pixel i is read at coordinate
// i, so the sample blends pixels floor(point) and floor(point) + 1 on each axis by the fractional
// part, and past the last pixel the edge pixel repeats (clamped). A picture scaled to its own size
// is therefore unchanged. Each channel is blended in float and rounded to the nearest 8-bit value.
//
// Plain functions of values: no ownership kept, any thread.
#pragma once

#include <memory>
#include <optional>

#include "engine/assets/Asset.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// None when the source holds no pixels, its pixel buffer does not match its size, or a target side
// is not positive.
std::optional<RgbPicture> ScaleBilinear(const RgbPicture& source, int targetWidth, int targetHeight);
// The same for a sprite: a new sprite of the source's name; null in the same cases.
std::shared_ptr<Sprite> ScaleBilinear(const Sprite& source, int targetWidth, int targetHeight);

}  // namespace engine
