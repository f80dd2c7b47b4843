// The UI's draw list: everything the canvases show in one frame, in drawing order, for a renderer.
//
// The UI toolkit builds it (UISystem::BuildDrawList); a renderer walks `items` front to back and
// draws each one over what came before. Three kinds of items:
//
//   Mesh  a textured or plain triangle list: `sprite` (none: solid colour), and the ranges
//         [firstVertex, firstVertex + vertexCount) of `vertices` and [firstIndex, firstIndex +
//         indexCount) of `indices` (indices are absolute into `vertices`, three per triangle).
//         Vertex colours are straight (not premultiplied) RGBA in 0..1 and multiply the texture;
//         blend with ordinary alpha blending. UVs: (0, 0) is the sprite's top-left pixel corner,
//         (1, 1) its bottom-right (the sprite's rows run top to bottom). Images, fills, sliders,
//         carets and selection boxes are all meshes.
//   Text  one run of text on one line, already laid out (rich-text tags resolved, lines broken):
//         draw the UTF-8 `text` with the UI font (FontLibrary, Font.h) at `pixelSize` pixels, bold
//         when `bold`, in `color`, into `rect` (its top-left corner is where the run's rasterised
//         box goes; stretching the rasterised run to `rect` keeps sizes exact when the canvas is
//         scaled). `alignment` is the anchor of the Text the run came from (informative; the run is
//         already placed).
//   Clip  from here on, clip to `clipRect` when `clipEnabled`, or stop clipping otherwise. One comes
//         wherever the clip changes (entering or leaving what a Mask covers); its rectangle is
//         already the overlap of every mask in force, so a renderer only applies the item's
//         rectangle. The list ends unclipped.
//
// Coordinates are window pixels: x to the right, y downwards from the top-left corner of the
// window (the same pixels as SDL's), as floats. The whole list is rebuilt every frame it is asked
// for; items refer to sprites by shared pointer, so a renderer may cache textures per Sprite.
//
// Plain values; no ownership beyond the sprite pointers. Built and read on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Sprite;

// An axis-aligned rectangle: x, y is the corner with the smallest coordinates.
struct UIRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive of the edges.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const UIRect&) const = default;
    // The overlap of two rectangles (zero size when they do not overlap).
    static UIRect Intersect(const UIRect& a, const UIRect& b);
};

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct UIVertex {
    Vector2 position;  // window pixels
    Vector2 uv;
    Color color;
};

enum class UIDrawKind { Mesh, Text, Clip };

struct UIDrawItem {
    UIDrawKind kind = UIDrawKind::Mesh;
    std::int32_t sourceId = 0;  // instance id of the drawing component (for debugging)

    // Mesh
    std::shared_ptr<const Sprite> sprite;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;

    // Text
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    Color color;
    UIRect rect;
    TextAnchor alignment = TextAnchor::UpperLeft;

    // Clip
    bool clipEnabled = false;
    UIRect clipRect;
};

struct UIDrawList {
    std::vector<UIDrawItem> items;
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;

    void Clear() {
        items.clear();
        vertices.clear();
        indices.clear();
    }
};

}  // namespace engine
