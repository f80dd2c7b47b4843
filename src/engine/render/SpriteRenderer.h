// SpriteRenderer: draws a picture (a bundle Sprite, or a region of an atlas picture) in the world.
//
// Size: the region's pixels divided by PixelsPerUnit() give its size in world units, then the
// object's transform places it (position, rotation about z, scale, parents). The pivot (0..1 of the
// region from its lower-left corner, the centre by default) lies on the object's position; FlipX
// and FlipY mirror the picture about the pivot. The colour tints it (alpha included).
//
// Sorting: see Renderer.h. Main thread only; a component of the scene tree. The renderer shares
// ownership of its picture, so the picture lives as long as it is shown.
#pragma once

#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class ComponentRegistry;

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;

    const std::shared_ptr<const Sprite>& GetSprite() const { return m_Sprite; }
    // Shows picture (none: draws nothing); the region goes back to the whole picture.
    void SetSprite(std::shared_ptr<const Sprite> picture);
    // The region of the picture shown (picture pixels, upper-left origin); the whole picture when
    // empty. Clamped to the picture when drawn.
    RectInt Region() const { return m_Rect; }
    void SetRegion(RectInt region) { m_Rect = region; }
    // A region of an atlas picture in one call.
    void SetSprite(std::shared_ptr<const Sprite> atlas, RectInt region);

    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    bool FlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    bool FlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    // Values <= 0 are refused and leave it (100 by default).
    void SetPixelsPerUnit(float ppu);
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 pivot) { m_Pivot = pivot; }

    // The four world corners of the picture: upper-left, upper-right, lower-right, lower-left of the
    // region (after flips). All at the object's origin when there is no picture.
    std::array<Vector3, 4> WorldCorners() const;

    Bounds GetBounds() const override;
    void Draw(const RenderContext& context) const override;

    // Binds the template fields: sprite, rect, color, flipX, flipY, pixelsPerUnit, pivot,
    // sortingLayerName, sortingOrder.
    static void Register(ComponentRegistry& registry);

private:
    RectInt ClampedRegion() const;

    std::shared_ptr<const Sprite> m_Sprite;
    RectInt m_Rect;
    Color m_Color;
    bool m_FlipX = false;
    bool m_FlipY = false;
    float m_PixelsPerUnit = 100.0f;
    Vector2 m_Pivot{0.5f, 0.5f};
};

}  // namespace engine
