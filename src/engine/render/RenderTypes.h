// Value types of the renderer: rectangles, vertices, and the RGB picture that a capture gives.
//
// Plain values (no ownership, no threads). Device pixels have the origin at the upper-left corner
// and y down; screen points (engine/core/Screen.h) have it at the lower-left corner and y up. Each
// function says which it takes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A rectangle of whole pixels.
struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const RectInt&) const = default;
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
};

// A rectangle of floats (pixels, world units or fractions, as its user says).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
};

// An axis-aligned box in world units (z kept for the 2-D renderers' depth).
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size on each axis
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    // Grows the box to hold point.
    void Encapsulate(Vector3 point);
    // Grows the box to hold other.
    void Encapsulate(const Bounds& other);
};

// A corner of a drawn triangle: device pixels, a tint (0..1 channels) and a texture coordinate
// (0..1 across the picture, v down).
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

// 8-bit colour channels.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// A picture of 8-bit RGB pixels, rows top to bottom, Width() * Height() * 3 bytes.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // The pixel at (x, y), (0, 0) being the upper-left corner; black outside the picture.
    Rgb At(int x, int y) const;
};

}  // namespace engine
