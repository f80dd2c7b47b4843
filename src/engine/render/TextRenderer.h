// TextRenderer: one line of text in the world (a title, a name over an actor), drawn through the
// cameras and sorted like every Renderer.
//
// The text is rasterised by SDL_ttf at FontSize() pixels from the font that the font source gives
// (by default the Debian CJK font, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"), cached per
// string (TextRaster.h), and shown PixelsPerUnit() raster pixels per world unit, centred on the
// object's position (the transform's scale applies, rotation does not).
//
// Main thread only; a component of the scene tree.
#pragma once

#include <functional>
#include <string>

#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class ComponentRegistry;

class TextRenderer : public Renderer {
public:
    TextRenderer() = default;
    TextRenderer(const TextRenderer&) = default;

    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int pixels) { m_FontSize = pixels; }
    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    bool Bold() const { return m_Bold; }
    void SetBold(bool bold) { m_Bold = bold; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    void SetPixelsPerUnit(float ppu);

    Bounds GetBounds() const override;
    void Draw(const RenderContext& context) const override;

    // Where fonts come from: size in pixels to an open font that stays open for the run (null when
    // none). Replacing it clears the text rasters of the old fonts' texts.
    using FontSource = std::function<TTF_Font*(int pixelSize)>;
    static void SetFontSource(FontSource source);
    static TTF_Font* Font(int pixelSize);

    // Binds the template fields: text, fontSize, color, bold, pixelsPerUnit, sortingLayerName,
    // sortingOrder.
    static void Register(ComponentRegistry& registry);

private:
    std::string m_Text;
    int m_FontSize = 32;
    Color m_Color;
    bool m_Bold = false;
    float m_PixelsPerUnit = 100.0f;
};

}  // namespace engine
