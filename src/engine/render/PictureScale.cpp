/*
 * Resizes pictures by working out, for each target column and row, which two source pixels to mix
 * and how strongly. Both public functions check their input with Fits and then share Scale, which
 * differs between them only in the channel count.
 */
#include "engine/render/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// One axis of the sampling: the two source indices around the sample and the weight of the second.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0.0f;
};

// Scaling 2 pixels to 4, target 1 lands at 0.5 and mixes pixels 0 and 1 equally. Target 3 lands at
// 1.5, where the second index 2 is clamped to 1, so both taps read the last pixel and the weight
// has no effect. Scaling 4 to 2, target 1 lands exactly on pixel 2 with weight 0; pixels 1 and 3
// are not sampled at all.
Tap TapAt(int target, int targetSize, int sourceSize) {
    const float u = static_cast<float>(target) / static_cast<float>(targetSize);
    const float at = u * static_cast<float>(sourceSize);
    const float base = std::floor(at);
    const int first = static_cast<int>(base);
    Tap tap;
    tap.first = std::clamp(first, 0, sourceSize - 1);
    tap.second = std::clamp(first + 1, 0, sourceSize - 1);
    tap.weight = at - base;
    return tap;
}

// Rows top to bottom, `channels` bytes per pixel; the caller has checked the sizes.
std::vector<std::uint8_t> Scale(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                                int targetWidth, int targetHeight) {
    // The column taps are the same for every row, so they are worked out once.
    std::vector<Tap> columns(static_cast<std::size_t>(targetWidth));
    for (int x = 0; x < targetWidth; ++x)
        columns[static_cast<std::size_t>(x)] = TapAt(x, targetWidth, width);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(targetWidth) *
                                  static_cast<std::size_t>(targetHeight) *
                                  static_cast<std::size_t>(channels));
    const auto at = [&](int x, int y, int c) {
        return static_cast<float>(pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(x)) *
                                             static_cast<std::size_t>(channels) +
                                         static_cast<std::size_t>(c)]);
    };
    // The loops run row, column, channel, the same order as the buffer layout, so a running index
    // is enough; reordering them would scramble the output.
    std::size_t next = 0;
    for (int y = 0; y < targetHeight; ++y) {
        const Tap row = TapAt(y, targetHeight, height);
        for (const Tap& column : columns) {
            for (int c = 0; c < channels; ++c) {
                const float top =
                    at(column.first, row.first, c) +
                    (at(column.second, row.first, c) - at(column.first, row.first, c)) * column.weight;
                const float bottom =
                    at(column.first, row.second, c) +
                    (at(column.second, row.second, c) - at(column.first, row.second, c)) * column.weight;
                // With top 100, bottom 200 and a row weight of 0.25 the value is 125.
                const float value = top + (bottom - top) * row.weight;
                out[next++] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    return out;
}

bool Fits(const std::vector<std::uint8_t>& pixels, int width, int height, int channels, int targetWidth,
          int targetHeight) {
    // The sides are tested first because a negative int cast to size_t would become huge; the
    // product is taken in size_t so that it does not overflow int.
    return width > 0 && height > 0 && targetWidth > 0 && targetHeight > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(channels);
}

}  // namespace

std::optional<RgbPicture> ScaleBilinear(const RgbPicture& source, int targetWidth, int targetHeight) {
    if (!Fits(source.pixels, source.width, source.height, 3, targetWidth, targetHeight))
        return std::nullopt;
    RgbPicture out;
    out.width = targetWidth;
    out.height = targetHeight;
    out.pixels = Scale(source.pixels, source.width, source.height, 3, targetWidth, targetHeight);
    return out;
}

std::shared_ptr<Sprite> ScaleBilinear(const Sprite& source, int targetWidth, int targetHeight) {
    // Four channels: alpha is blended like the colours and does not weight them.
    if (!Fits(source.Rgba(), source.Width(), source.Height(), 4, targetWidth, targetHeight))
        return nullptr;
    return std::make_shared<Sprite>(
        source.Name(), targetWidth, targetHeight,
        Scale(source.Rgba(), source.Width(), source.Height(), 4, targetWidth, targetHeight));
}

}  // namespace engine
