/*
 * Turns a string into measured lines of styled runs. The text is parsed into runs and flattened
 * into one list of glyphs, so that line breaking can work across changes of style. Each resulting
 * glyph range is then regrouped into segments by run, which are measured and placed side by side.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

namespace engine {
namespace {

struct Glyph {
    char32_t cp;
    std::uint32_t run;  // index into the rich-text runs
    bool bold;
    float advance;
};

// Includes the full-width space U+3000, which also lies in the range of IsWide; BreakLines
// therefore has to test for spaces first.
bool IsSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

// Characters between which a line may break without a space (CJK scripts and full-width forms).
bool IsWide(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// A line as a range of glyphs.
struct Span {
    // Half-open: end is one past the last glyph, and begin == end is an empty line.
    std::size_t begin;
    std::size_t end;
};

// Greedy: fills a line until a glyph no longer fits, then goes back to the last possible break.
// With advances of 10 and a maxWidth of 50, "aaa bbb" overflows at the second b; the break is at
// glyph 4, and trimming the space leaves "aaa" and "bbb".
std::vector<Span> BreakLines(const std::vector<Glyph>& glyphs, float maxWidth) {
    std::vector<Span> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    float width = 0.0f;
    std::size_t breakAt = 0;  // a break is possible before this glyph (0: none on this line)
    // Moves i back to the start of the next line, so glyphs after the break are measured again
    // there.
    const auto finish = [&](std::size_t end, std::size_t next) {
        lines.push_back({start, end});
        start = next;
        i = next;
        width = 0.0f;
        breakAt = 0;
    };
    while (i < glyphs.size()) {
        const Glyph& g = glyphs[i];
        // The newline glyph belongs to neither line.
        if (g.cp == '\n') {
            finish(i, i + 1);
            continue;
        }
        const bool wrap = maxWidth > 0.0f;
        // The i > start test puts at least one glyph on a line even if it is wider than maxWidth;
        // without it the loop would not advance. Spaces do not trigger a wrap and may run past the
        // edge.
        if (wrap && i > start && !IsSpace(g.cp) && width + g.advance > maxWidth) {
            // A word with no break before it on this line is split at the glyph that does not fit.
            std::size_t end = breakAt > start ? breakAt : i;
            std::size_t next = end;
            while (next < glyphs.size() && IsSpace(glyphs[next].cp))
                ++next;
            // Trailing spaces are cut so that they do not count in the line's width, which
            // alignment uses.
            while (end > start && IsSpace(glyphs[end - 1].cp))
                --end;
            finish(end, next);
            continue;
        }
        if (IsSpace(g.cp)) {
            breakAt = i + 1;
        } else if (IsWide(g.cp)) {
            // A wide glyph allows a break before it, and after it unless a space follows, which
            // then sets its own break.
            if (i > start)
                breakAt = i;
            width += g.advance;
            ++i;
            if (i < glyphs.size() && !IsSpace(glyphs[i].cp))
                breakAt = i;
            continue;
        } else if (i > start && IsWide(glyphs[i - 1].cp)) {
            breakAt = i;
        }
        width += g.advance;
        ++i;
    }
    // Text ending in a newline gets an empty last line: "a\n" gives two lines. No glyphs at all
    // gives one empty line.
    if (start < glyphs.size() || glyphs.empty() || glyphs.back().cp == '\n')
        lines.push_back({start, glyphs.size()});
    return lines;
}

}  // namespace

TextLayoutResult LayoutText(std::string_view text, const TextLayoutSettings& settings) {
    TextLayoutResult result;
    if (text.empty())
        return result;
    FontLibrary& fonts = FontLibrary::Instance();
    Font* regular = fonts.Get(settings.fontSize, false);
    Font* bold = fonts.Get(settings.fontSize, true);
    // Without both weights the result stays empty, with no lines and zero height.
    if (!regular || !bold)
        return result;

    std::vector<RichTextRun> runs;
    if (settings.richText) {
        runs = RichText::Parse(text);
    } else {
        runs.push_back({std::string(text), std::nullopt, false});
    }
    std::vector<Glyph> glyphs;
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
        const bool isBold = settings.bold || runs[r].bold;
        const Font& font = isBold ? *bold : *regular;
        for (char32_t cp : DecodeUtf8(runs[r].text))
            glyphs.push_back({cp, r, isBold, static_cast<float>(font.Advance(cp))});
    }

    // Line metrics come from the regular font even for bold text, so lines stay evenly spaced.
    result.lineHeight = static_cast<float>(regular->LineSkip()) * settings.lineSpacing;
    result.fontHeight = static_cast<float>(regular->Height());
    for (const Span& span : BreakLines(glyphs, settings.maxWidth)) {
        LaidOutLine line;
        std::size_t i = span.begin;
        while (i < span.end) {
            const std::uint32_t run = glyphs[i].run;
            const bool isBold = glyphs[i].bold;
            std::string segment;
            for (; i < span.end && glyphs[i].run == run && glyphs[i].bold == isBold; ++i)
                AppendUtf8(segment, glyphs[i].cp);
            // Measured as a whole string; this width, not the summed advances used for wrapping,
            // places the next run.
            const float w = static_cast<float>((isBold ? bold : regular)->MeasureWidth(segment));
            // line.width is still the sum of the earlier runs here, which makes it this run's x
            // offset, so it is increased afterwards.
            line.runs.push_back({std::move(segment), runs[run].color, isBold, line.width, w});
            line.width += w;
        }
        result.width = std::max(result.width, line.width);
        result.lines.push_back(std::move(line));
    }
    result.height = static_cast<float>(result.lines.size()) * result.lineHeight;
    return result;
}

}  // namespace engine
