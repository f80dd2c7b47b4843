/*
 * Draws a line of text as one tinted quad whose picture comes from the shared raster cache.
 * GetBounds measures the text with the font that Font returns, and Draw stretches the raster over
 * exactly that rectangle. The font source is one function shared by all text renderers: the
 * built-in font until SetFontSource replaces it.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <map>

#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/TextRaster.h"

namespace engine {
namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The default source: the Debian CJK font, opened once per size for the run.
TTF_Font* OpenDefault(int pixelSize) {
    // Failures are stored as null too, so a missing font is logged once per size instead of on
    // every draw, and that size is not tried again.
    static std::map<int, TTF_Font*>* fonts = new std::map<int, TTF_Font*>();
    if (auto it = fonts->find(pixelSize); it != fonts->end())
        return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(fmt::format("render: cannot start the font library: {}", TTF_GetError()));
        return (*fonts)[pixelSize] = nullptr;
    }
    TTF_Font* font = TTF_OpenFont(kDefaultFont, pixelSize);
    if (!font)
        Log::Error(fmt::format("render: cannot open the font {}: {}", kDefaultFont, TTF_GetError()));
    return (*fonts)[pixelSize] = font;
}

TextRenderer::FontSource& Source() {
    static TextRenderer::FontSource source = OpenDefault;
    return source;
}

}  // namespace

void TextRenderer::SetFontSource(FontSource source) {
    // An empty function brings back the built-in font, so Font can call the source without
    // checking it.
    Source() = source ? std::move(source) : FontSource(OpenDefault);
    // Cache keys hold font addresses. If an old font were closed and its address reused, the new
    // font would find the old one's rasters.
    TextRasterCache::Shared().Clear();
}

TTF_Font* TextRenderer::Font(int pixelSize) {
    return Source()(std::clamp(pixelSize, 1, 512));
}

void TextRenderer::SetPixelsPerUnit(float ppu) {
    // Zero, negative and NaN values all fail this test and leave the old value.
    if (ppu > 0.0f)
        m_PixelsPerUnit = ppu;
}

Bounds TextRenderer::GetBounds() const {
    int w = 0, h = 0;
    if (TTF_Font* font = m_Text.empty() ? nullptr : Font(m_FontSize))
        TTF_SizeUTF8(font, m_Text.c_str(), &w, &h);
    const Vector3 scale = GetTransform().LossyScale();
    // Checked again because Register binds the field directly, so a template value does not pass
    // through SetPixelsPerUnit.
    const float ppu = m_PixelsPerUnit > 0.0f ? m_PixelsPerUnit : 100.0f;
    // Half sizes around the centre: 200 pixels at 100 per unit and scale 2 give 200 / 100 / 2 * 2
    // = 2, a text 4 units wide. The absolute value keeps them positive under a mirroring scale.
    return {GetTransform().Position(),
            {w / ppu / 2 * std::abs(scale.x), h / ppu / 2 * std::abs(scale.y), 0.0f}};
}

void TextRenderer::Draw(const RenderContext& context) const {
    if (m_Text.empty() || m_Color.a <= 0.0f)
        return;
    const auto raster = TextRasterCache::Shared().Get(Font(m_FontSize), m_Text, m_Bold ? TTF_STYLE_BOLD : 0);
    if (!raster)
        return;
    const Bounds b = GetBounds();
    const Vector3 lo = b.Min(), hi = b.Max();
    context.DrawQuad(
        raster, {0, 0, raster->Width(), raster->Height()},
        {Vector3{lo.x, hi.y, 0}, Vector3{hi.x, hi.y, 0}, Vector3{hi.x, lo.y, 0}, Vector3{lo.x, lo.y, 0}},
        m_Color);
}

// The sorting fields are inherited, so their member pointers have the base class's type; the casts
// turn them into pointers to members of TextRenderer.
void TextRenderer::Register(ComponentRegistry& registry) {
    registry.Register<TextRenderer>("TextRenderer")
        .Field("text", &TextRenderer::m_Text)
        .Field("fontSize", &TextRenderer::m_FontSize)
        .Field("color", &TextRenderer::m_Color)
        .Field("bold", &TextRenderer::m_Bold)
        .Field("pixelsPerUnit", &TextRenderer::m_PixelsPerUnit)
        .Field("sortingLayerName",
               static_cast<std::string TextRenderer::*>(&TextRenderer::m_SortingLayerName))
        .Field("sortingOrder", static_cast<int TextRenderer::*>(&TextRenderer::m_SortingOrder));
}

}  // namespace engine
