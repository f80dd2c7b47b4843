/*
 * Plays the UI's draw list back on a render device in list order, so later items paint over
 * earlier ones. InstallUI registers an overlay callback that acts only in the pass meant for the
 * interface and hands the list to DrawUIDrawList. That sends meshes to DrawMesh and text to
 * DrawText, and turns clip items into device state that holds for the items after them. g_Overlay
 * keeps the callback's handle between InstallUI and UninstallUI, with zero meaning none is
 * installed.
 */
#include "engine/render/UIOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <SDL2/SDL_ttf.h>

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

std::uint64_t g_Overlay = 0;

// A mesh of one rectangle with one colour and straight UVs: the blit's case.
bool AsRectangle(const UIDrawList& list, const UIDrawItem& item, const Sprite& sprite, RectInt& source,
                 std::array<Vector2, 4>& corners, Color& tint) {
    if (item.vertexCount != 4 || item.indexCount != 6)
        return false;
    const UIVertex* v = &list.vertices[item.firstVertex];
    // Corners by position: the UI writes quads as lower-left, upper-left, upper-right, lower-right in
    // some order; find them by their coordinates.
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    const UIVertex* tl = nullptr;
    const UIVertex* br = nullptr;
    for (int i = 0; i < 4; ++i) {
        // A blit takes a single tint, so a mesh with a colour gradient has to be drawn as
        // triangles.
        if (!(v[i].color == v[0].color))
            return false;
        // Exact float comparison works here because x0 to y1 are copies of these same coordinates.
        // A vertex off the corners, as in a rotated or skewed quad, fails the test below.
        const bool left = v[i].position.x == x0, right = v[i].position.x == x1;
        const bool top = v[i].position.y == y0, bottom = v[i].position.y == y1;
        if (!(left || right) || !(top || bottom))
            return false;
        // Device y grows downwards, so the smallest y is the top edge. These two opposite corners
        // are enough to read the source region from their UVs.
        if (left && top)
            tl = &v[i];
        if (right && bottom)
            br = &v[i];
    }
    if (!tl || !br)
        return false;
    const float w = static_cast<float>(sprite.Width()), h = static_cast<float>(sprite.Height());
    const float u0 = tl->uv.x, v0 = tl->uv.y, u1 = br->uv.x, v1 = br->uv.y;
    // The source rectangle needs a positive width and height; mirrored or empty UV spans go to the
    // triangle path.
    if (u1 <= u0 || v1 <= v0)
        return false;
    const float sx = u0 * w, sy = v0 * h, sw = (u1 - u0) * w, sh = (v1 - v0) * h;
    // The source is in whole pixels. On a sprite 64 wide, u0 = 0.25 gives 16 and passes, while
    // 0.26 gives 16.64 and is refused; the 0.01 only absorbs float rounding.
    if (std::abs(sx - std::round(sx)) > 0.01f || std::abs(sy - std::round(sy)) > 0.01f ||
        std::abs(sw - std::round(sw)) > 0.01f || std::abs(sh - std::round(sh)) > 0.01f)
        return false;
    source = {static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)),
              static_cast<int>(std::round(sw)), static_cast<int>(std::round(sh))};
    // Upper-left, upper-right, lower-right, lower-left: the order in which DrawText passes its
    // corners too.
    corners = {Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}, Vector2{x0, y1}};
    tint = v[0].color;
    return true;
}

void DrawMesh(RenderDevice& device, const UIDrawList& list, const UIDrawItem& item) {
    // Items without a full triangle, or whose ranges reach past the list's arrays, are dropped
    // before AsRectangle or the copies below index into them.
    if (item.vertexCount == 0 || item.indexCount < 3 ||
        item.firstVertex + item.vertexCount > list.vertices.size() ||
        item.firstIndex + item.indexCount > list.indices.size())
        return;
    if (item.sprite) {
        RectInt source;
        std::array<Vector2, 4> corners;
        Color tint;
        if (AsRectangle(list, item, *item.sprite, source, corners, tint)) {
            device.DrawQuad(item.sprite, source, corners, tint);
            return;
        }
    }
    std::vector<Vertex> vertices;
    vertices.reserve(item.vertexCount);
    for (std::uint32_t i = 0; i < item.vertexCount; ++i) {
        const UIVertex& v = list.vertices[item.firstVertex + i];
        vertices.push_back({v.position, v.color, v.uv});
    }
    std::vector<int> indices;
    indices.reserve(item.indexCount);
    for (std::uint32_t i = 0; i < item.indexCount; ++i) {
        // List indices count from the start of the shared vertex array, but the device gets only
        // this item's slice, so they are rebased: with firstVertex 40, index 42 becomes 2. One
        // index outside the slice drops the whole mesh.
        const std::uint32_t index = list.indices[item.firstIndex + i];
        if (index < item.firstVertex || index >= item.firstVertex + item.vertexCount)
            return;
        indices.push_back(static_cast<int>(index - item.firstVertex));
    }
    device.DrawTriangles(item.sprite, vertices, indices);
}

void DrawText(RenderDevice& device, const UIDrawItem& item, TextRasterCache& texts) {
    Font* font = FontLibrary::Instance().Get(item.pixelSize, item.bold);
    // Fully transparent text is left out before it costs a raster and a place in the cache.
    if (!font || item.text.empty() || item.color.a <= 0.0f)
        return;
    // The UI's bold fonts carry their style: rasterise with the font's own.
    const auto raster = texts.Get(font->Handle(), item.text, TTF_GetFontStyle(font->Handle()));
    if (!raster)
        return;
    const UIRect& r = item.rect;
    device.DrawQuad(raster, {0, 0, raster->Width(), raster->Height()},
                    {Vector2{r.x, r.y}, {r.XMax(), r.y}, {r.XMax(), r.YMax()}, {r.x, r.YMax()}}, item.color);
}

// Lets the pass without a camera find out whether a camera's own pass already draws the interface.
bool HasInterfaceCamera() {
    for (const Camera* camera : Camera::AllCameras())
        if (camera->GetGameObject().Name() == "Main Camera")
            return true;
    return false;
}

}  // namespace

void DrawUIDrawList(RenderDevice& device, const UIDrawList& list, TextRasterCache& texts) {
    for (const UIDrawItem& item : list.items) {
        switch (item.kind) {
            case UIDrawKind::Mesh:
                DrawMesh(device, list, item);
                break;
            case UIDrawKind::Text:
                DrawText(device, item, texts);
                break;
            case UIDrawKind::Clip:
                if (item.clipEnabled) {
                    const UIRect& r = item.clipRect;
                    // Rounded outwards so that partly covered edge pixels stay visible: 10.4 to
                    // 20.2 becomes 10 to 21, a width of 11.
                    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
                    const int x1 = static_cast<int>(std::ceil(r.XMax())),
                              y1 = static_cast<int>(std::ceil(r.YMax()));
                    device.SetClip(RectInt{x0, y0, x1 - x0, y1 - y0});
                } else {
                    device.SetClip(std::nullopt);
                }
                break;
        }
    }
    // The clip is device state and would otherwise go on cutting whatever is drawn after the
    // interface.
    device.SetClip(std::nullopt);
}

void InstallUI() {
    // Without this a second call would overwrite the handle of the first overlay, which could then
    // no longer be removed and would draw the interface twice.
    UninstallUI();
    g_Overlay = RenderOverlays::Add(
        [](RenderDevice& device, const Camera* camera) {
            UISystem* ui = UISystem::Current();
            if (!ui || ui->RootCanvases().empty())
                return;
            // A null camera means the pass after the cameras. It draws only when no camera has the
            // name, so the interface does not appear in both passes.
            const bool mine =
                camera ? camera->GetGameObject().Name() == "Main Camera" : !HasInterfaceCamera();
            if (!mine)
                return;
            const std::optional<RectInt> none;
            // The list assumes it starts unclipped, so a clip left by earlier drawing is lifted
            // first.
            device.SetClip(none);
            DrawUIDrawList(device, ui->BuildDrawList(), TextRasterCache::Shared());
        },
        100);
    TextRenderer::SetFontSource([](int size) -> TTF_Font* {
        // The regular font is requested even for bold text, because TextRenderer adds bold itself
        // as a style bit when it asks for the raster.
        Font* font = FontLibrary::Instance().Get(size, false);
        return font ? font->Handle() : nullptr;
    });
}

void UninstallUI() {
    if (g_Overlay)
        RenderOverlays::Remove(g_Overlay);
    // Zeroing the handle makes a repeated call do nothing.
    g_Overlay = 0;
}

}  // namespace engine
