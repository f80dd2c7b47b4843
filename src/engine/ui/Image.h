// Image: draws a sprite (or a plain colour without one) over its rectangle.
//
// The sprite shown is OverrideSprite() when set, else Sprite(); screens set the override when a
// picture arrives from the loader, so the template's own sprite shows until then (and again when
// the override is cleared). Simple images stretch the sprite over the rectangle; Filled images show
// FillAmount() (0..1) of it: Horizontal from the left or right (FillOrigin 0 / 1), Vertical from
// the bottom or top (0 / 1), or Radial360, a sweep about the centre starting at the bottom, right,
// top or left (FillOrigin 0..3), clockwise when FillClockwise() (the default). A cool-down overlay is
// a Radial360 image whose fill drops from 1 to 0.
//
// Its preferred size for layout is the sprite's size in pixels; SetNativeSize sizes the rectangle
// to it. Colour channels are 0..1 and multiply the sprite (Graphic.h).
//
// Main thread only. Owned by its GameObject; sprites are shared and stay valid while held.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

class Sprite;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic, public ILayoutElement {
public:
    const std::shared_ptr<const engine::Sprite>& Sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<const engine::Sprite> sprite) { m_Sprite = std::move(sprite); }
    const std::shared_ptr<const engine::Sprite>& OverrideSprite() const { return m_OverrideSprite; }
    void SetOverrideSprite(std::shared_ptr<const engine::Sprite> sprite) {
        m_OverrideSprite = std::move(sprite);
    }
    // The sprite drawn: the override when set, else the sprite.
    const std::shared_ptr<const engine::Sprite>& ActiveSprite() const {
        return m_OverrideSprite ? m_OverrideSprite : m_Sprite;
    }

    ImageType Type() const { return m_Type; }
    void SetType(ImageType type) { m_Type = type; }
    engine::FillMethod FillMethod() const { return m_FillMethod; }
    void SetFillMethod(engine::FillMethod method) { m_FillMethod = method; }
    float FillAmount() const { return m_FillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool clockwise) { m_FillClockwise = clockwise; }

    // Sizes the rectangle to the active sprite's pixel size (nothing without a sprite).
    void SetNativeSize();

    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override;
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override;

    void Populate(UIDrawContext& context) override;

private:
    void PopulateRadial(UIDrawContext& context, engine::Color color);

    std::shared_ptr<const engine::Sprite> m_Sprite;
    std::shared_ptr<const engine::Sprite> m_OverrideSprite;
    ImageType m_Type = ImageType::Simple;
    engine::FillMethod m_FillMethod = engine::FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
};

}  // namespace engine
