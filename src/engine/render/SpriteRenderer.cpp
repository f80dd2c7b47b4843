/*
 * Draws a picture, or a region of one, as a quad placed by the object's transform. ClampedRegion
 * settles which pixels are used, and WorldCorners turns their size into world corners through
 * pixels per unit, pivot and flips. GetBounds and Draw both build on those corners, so the box
 * used for culling matches what is drawn.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderFields.h"

namespace engine {

void SpriteRenderer::SetSprite(std::shared_ptr<const Sprite> picture) {
    m_Sprite = std::move(picture);
    // An empty rectangle stands for the whole picture.
    m_Rect = {};
}

void SpriteRenderer::SetSprite(std::shared_ptr<const Sprite> atlas, RectInt region) {
    m_Sprite = std::move(atlas);
    m_Rect = region;
}

void SpriteRenderer::SetPixelsPerUnit(float ppu) {
    if (ppu > 0.0f)
        m_PixelsPerUnit = ppu;
}

RectInt SpriteRenderer::ClampedRegion() const {
    if (!m_Sprite)
        return {};
    const int w = m_Sprite->Width(), h = m_Sprite->Height();
    if (m_Rect.Empty())
        return {0, 0, w, h};
    // Clamps the edges, not the size: x 90 and width 20 in a picture 100 wide leave 90..100. A
    // region wholly outside ends up empty, and Draw skips it.
    const int x0 = std::clamp(m_Rect.x, 0, w), y0 = std::clamp(m_Rect.y, 0, h);
    const int x1 = std::clamp(m_Rect.x + m_Rect.width, 0, w), y1 = std::clamp(m_Rect.y + m_Rect.height, 0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::array<Vector3, 4> SpriteRenderer::WorldCorners() const {
    const Transform& t = GetTransform();
    const RectInt region = ClampedRegion();
    // Register exposes the field directly, past the check in SetPixelsPerUnit.
    const float ppu = m_PixelsPerUnit > 0.0f ? m_PixelsPerUnit : 100.0f;
    const float w = region.width / ppu, h = region.height / ppu;
    float left = -m_Pivot.x * w, right = (1.0f - m_Pivot.x) * w;
    float bottom = -m_Pivot.y * h, top = (1.0f - m_Pivot.y) * h;
    // Negating both edges mirrors about the pivot: with pivot 0 and width 2, 0..2 becomes 0..-2.
    if (m_FlipX) {
        left = -left;
        right = -right;
    }
    if (m_FlipY) {
        bottom = -bottom;
        top = -top;
    }
    return {t.TransformPoint({left, top, 0.0f}), t.TransformPoint({right, top, 0.0f}),
            t.TransformPoint({right, bottom, 0.0f}), t.TransformPoint({left, bottom, 0.0f})};
}

Bounds SpriteRenderer::GetBounds() const {
    const auto corners = WorldCorners();
    // Starts from a real corner so that the box holds nothing but the quad.
    Bounds b{corners[0], {}};
    for (const Vector3& c : corners)
        b.Encapsulate(c);
    b.center.z = GetTransform().Position().z;
    b.extents.z = 0.0f;
    return b;
}

void SpriteRenderer::Draw(const RenderContext& context) const {
    const RectInt region = ClampedRegion();
    if (!m_Sprite || region.Empty() || m_Color.a <= 0.0f)
        return;
    context.DrawQuad(m_Sprite, region, WorldCorners(), m_Color);
}

// The two sorting fields are declared in Renderer, so their member pointers need the cast to
// SpriteRenderer.
void SpriteRenderer::Register(ComponentRegistry& registry) {
    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::m_Sprite)
        .Field("rect", &SpriteRenderer::m_Rect)
        .Field("color", &SpriteRenderer::m_Color)
        .Field("flipX", &SpriteRenderer::m_FlipX)
        .Field("flipY", &SpriteRenderer::m_FlipY)
        .Field("pixelsPerUnit", &SpriteRenderer::m_PixelsPerUnit)
        .Field("pivot", &SpriteRenderer::m_Pivot)
        .Field("sortingLayerName",
               static_cast<std::string SpriteRenderer::*>(&SpriteRenderer::m_SortingLayerName))
        .Field("sortingOrder", static_cast<int SpriteRenderer::*>(&SpriteRenderer::m_SortingOrder));
}

}  // namespace engine
