// Lays a text out in lines with the UI font: rich-text runs resolved, lines broken at the width.
//
// Lines break at '\n', and, when a width is given, at spaces between words and between any two CJK
// (or other full-width) characters; a word longer than the whole width breaks between characters.
// Wrapped lines drop the spaces at their break. Widths are the SDL_ttf widths of the runs as drawn;
// heights are line counts times the font's line skip times the line spacing.
//
// Used by Text and InputField. Main thread only (it reads the FontLibrary).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextLayoutSettings {
    int fontSize = 14;
    bool bold = false;      // the whole text (rich-text <b> adds to it)
    bool richText = true;   // parse tags (RichText.h)
    float maxWidth = 0.0f;  // wrap at this width in pixels; 0 or less: no wrapping
    float lineSpacing = 1.0f;
    bool operator==(const TextLayoutSettings&) const = default;
};

struct LaidOutRun {
    std::string text;
    std::optional<Color> color;  // from a colour tag; none: the text's own colour
    bool bold = false;
    float x = 0.0f;  // from the line's left edge
    float width = 0.0f;
};

struct LaidOutLine {
    std::vector<LaidOutRun> runs;
    float width = 0.0f;
};

struct TextLayoutResult {
    std::vector<LaidOutLine> lines;
    float lineHeight = 0.0f;  // distance between line tops
    float fontHeight = 0.0f;  // height of a rasterised run
    float width = 0.0f;       // widest line
    float height = 0.0f;      // lines * lineHeight (0 without lines)
};

TextLayoutResult LayoutText(std::string_view text, const TextLayoutSettings& settings);

}  // namespace engine
