// Text: a label drawn with the UI font (Font.h) inside its rectangle.
//
// GetText / SetText hold the string (UTF-8). With SupportRichText() (the default) it is markup: see
// RichText.h for the tags, and put outside text through RichText::Escape. FontSize() is in canvas
// pixels; FontStyle Bold makes all of it bold. Alignment() places the block of lines in the
// rectangle. HorizontalOverflow Wrap breaks lines at the rectangle's width (Overflow never breaks);
// VerticalOverflow Truncate shows only the lines that fit in the rectangle's height (Overflow shows
// them all). LineSpacing() scales the distance between lines.
//
// PreferredWidth() is the width of the widest line without wrapping; PreferredHeight() the height
// of all lines when wrapped at the current width (when wrapping), both measured with the real font
// through SDL_ttf (no window needed) and cached until the text or its settings change. Layout groups
// and content-size fitters use them.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

class Text : public Graphic, public ILayoutElement {
public:
    Text();

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size < 1 ? 1 : size; }
    engine::FontStyle FontStyle() const { return m_FontStyle; }
    void SetFontStyle(engine::FontStyle style) { m_FontStyle = style; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor alignment) { m_Alignment = alignment; }
    HorizontalWrapMode HorizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { m_HorizontalOverflow = mode; }
    VerticalWrapMode VerticalOverflow() const { return m_VerticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { m_VerticalOverflow = mode; }
    bool SupportRichText() const { return m_RichText; }
    void SetSupportRichText(bool value) { m_RichText = value; }
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }

    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override;
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override;

    // The lines as drawn now (wrapped at the rectangle's width when wrapping).
    const TextLayoutResult& CurrentLayout() const;
    // The lines unwrapped.
    const TextLayoutResult& UnwrappedLayout() const;

    void Populate(UIDrawContext& context) override;

private:
    TextLayoutSettings Settings(float maxWidth) const;
    const TextLayoutResult& Cached(float maxWidth, int slot) const;

    std::string m_Text;
    int m_FontSize = 14;
    engine::FontStyle m_FontStyle = engine::FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    bool m_RichText = true;
    float m_LineSpacing = 1.0f;

    struct Cache {
        bool valid = false;
        std::string text;
        TextLayoutSettings settings;
        TextLayoutResult result;
    };
    mutable Cache m_Cache[2];  // 0: unwrapped, 1: at the current width
};

}  // namespace engine
