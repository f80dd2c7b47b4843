/*
 * Lays out a label's string and emits one draw item per visible run of text. Measuring and drawing
 * share a two-slot cache, which is checked against the current text and settings on each request,
 * so the setters have no need to invalidate it. Populate takes the cached lines, drops those that
 * do not fit, aligns the rest in the rectangle and converts them to window coordinates.
 */
#include "engine/ui/Text.h"

#include <cmath>

namespace engine {

Text::Text() {
    SetColor({50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f});
}

// Gathers what the layout depends on, and doubles as the cache key: a property that affects the
// layout has to be added here, or Cached returns stale lines. Alignment is absent because it
// merely moves finished lines.
TextLayoutSettings Text::Settings(float maxWidth) const {
    TextLayoutSettings s;
    s.fontSize = m_FontSize;
    s.bold = m_FontStyle == engine::FontStyle::Bold;
    s.richText = m_RichText;
    s.maxWidth = maxWidth;
    s.lineSpacing = m_LineSpacing;
    return s;
}

// The returned reference points into the slot, so a later call that rebuilds the same slot
// replaces its contents. Separate slots let the unwrapped and the wrapped layout alternate without
// evicting each other.
const TextLayoutResult& Text::Cached(float maxWidth, int slot) const {
    Cache& cache = m_Cache[slot];
    const TextLayoutSettings settings = Settings(maxWidth);
    if (!cache.valid || cache.settings != settings || cache.text != m_Text) {
        cache.result = LayoutText(m_Text, settings);
        cache.text = m_Text;
        cache.settings = settings;
        cache.valid = true;
    }
    return cache.result;
}

const TextLayoutResult& Text::UnwrappedLayout() const {
    // A width of 0 turns wrapping off in the layout code.
    return Cached(0.0f, 0);
}

const TextLayoutResult& Text::CurrentLayout() const {
    if (m_HorizontalOverflow == HorizontalWrapMode::Overflow)
        return UnwrappedLayout();
    const RectTransform* rect = GetRectTransform();
    const float width = rect ? rect->Rect().width : 0.0f;
    return Cached(width, 1);
}

float Text::PreferredWidth() const {
    return UnwrappedLayout().width;
}

float Text::PreferredHeight() const {
    return CurrentLayout().height;
}

void Text::Populate(UIDrawContext& context) {
    const engine::Color base = DrawColor();
    const UIRect& r = context.rect;
    const TextLayoutResult& layout =
        m_HorizontalOverflow == HorizontalWrapMode::Overflow ? UnwrappedLayout() : Cached(r.width, 1);
    if (layout.lines.empty())
        return;
    std::size_t lineCount = layout.lines.size();
    if (m_VerticalOverflow == VerticalWrapMode::Truncate && layout.lineHeight > 0.0f) {
        // The small addition absorbs rounding errors: lines of 20 in a height of 39.995 give
        // 40.005 / 20, so two lines fit rather than one.
        const auto fit = static_cast<std::size_t>(std::floor((r.height + 0.01f) / layout.lineHeight));
        lineCount = std::min(lineCount, fit);
    }
    if (lineCount == 0)
        return;
    // The anchor is read as row * 3 + column. A value of 5 is row 1, column 2, which gives alignX
    // = 1 and alignY = 0.5.
    const int anchor = static_cast<int>(m_Alignment);
    const float alignX = static_cast<float>(anchor % 3) * 0.5f;
    const float alignY = static_cast<float>(anchor / 3) * 0.5f;
    const float blockHeight = static_cast<float>(lineCount) * layout.lineHeight;
    // y grows upwards, so the free space is taken off the top edge. With a height of 100, a block
    // of 40 and alignY = 0.5, the first line starts 30 below it. The block counts the drawn lines
    // alone.
    const float top = r.YMax() - (r.height - blockHeight) * alignY;
    const int pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(m_FontSize) * context.scale)));
    for (std::size_t i = 0; i < lineCount; ++i) {
        const LaidOutLine& line = layout.lines[i];
        const float lineTop = top - static_cast<float>(i) * layout.lineHeight;
        const float left = r.x + (r.width - line.width) * alignX;
        for (const LaidOutRun& run : line.runs) {
            engine::Color color = run.color ? *run.color : base;
            // A run with its own colour replaces the label's, so the tint is multiplied in here,
            // and the label's alpha fades it along with the rest.
            if (run.color) {
                color.r *= RendererTint().r;
                color.g *= RendererTint().g;
                color.b *= RendererTint().b;
                color.a *= base.a;
            }
            if (color.a <= 0.0f || run.text.empty())
                continue;
            const Vector2 topLeft = context.ToWindow({left + run.x, lineTop});
            UIDrawItem item;
            item.kind = UIDrawKind::Text;
            item.sourceId = context.sourceId;
            item.text = run.text;
            item.pixelSize = pixelSize;
            item.bold = run.bold;
            item.color = color;
            item.rect = {topLeft.x, topLeft.y, run.width * context.scale, layout.fontHeight * context.scale};
            item.alignment = m_Alignment;
            context.list->items.push_back(std::move(item));
        }
    }
}

}  // namespace engine
