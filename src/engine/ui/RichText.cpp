/*
 * Turns markup into styled text runs in a single left-to-right scan. Parse hands each '<' to
 * Parser::Tag and each '&' to Entity; both return the length they consumed, and 0 makes Parse keep
 * the character as plain text. Plain text gathers in pending, and Flush turns it into a run with
 * the style in force, so a tag has to flush before it changes that style. StripTags joins the text
 * of those runs, while Escape works the other way and writes entities that Entity decodes.
 */
#include "engine/ui/RichText.h"

#include <cctype>

namespace engine {
namespace {

// Returns -1 for a non-digit, which ParseHexColor tests before it combines two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Parser {
    std::vector<RichTextRun> runs;
    // A stack of open colours: the last one applies, and closing it brings back the one beneath.
    std::vector<Color> colors;
    // A depth rather than a flag, so closing an inner bold tag leaves the outer one in force.
    int bold = 0;
    std::string pending;

    void Flush() {
        if (pending.empty())
            return;
        std::optional<Color> color;
        if (!colors.empty())
            color = colors.back();
        // Equal styles can meet when a tag pair encloses nothing or repeats the current style;
        // extending the last run keeps them as one.
        if (!runs.empty() && runs.back().bold == (bold > 0) && runs.back().color == color) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, color, bold > 0});
        }
        pending.clear();
    }

    // Handles a tag at the start of rest; returns its length, or 0 when it is not a tag we know.
    std::size_t Tag(std::string_view rest) {
        // Expects rest to begin with '<', so close is at least 1 and the length below cannot wrap.
        const std::size_t close = rest.find('>');
        if (close == std::string_view::npos)
            return 0;
        const std::string_view tag = rest.substr(1, close - 1);
        if (tag == "b") {
            Flush();
            ++bold;
            return close + 1;
        }
        if (tag == "/b") {
            if (bold == 0)
                return 0;
            Flush();
            --bold;
            return close + 1;
        }
        if (tag == "/color") {
            if (colors.empty())
                return 0;
            Flush();
            colors.pop_back();
            return close + 1;
        }
        constexpr std::string_view kColor = "color=";
        if (tag.substr(0, kColor.size()) == kColor) {
            const auto color = RichText::ParseHexColor(tag.substr(kColor.size()));
            if (!color)
                return 0;
            // The colour is checked before this flush, so a rejected tag leaves the parser
            // untouched.
            Flush();
            colors.push_back(*color);
            return close + 1;
        }
        return 0;
    }
};

// The character an entity at the start of rest stands for, and the entity's length.
std::size_t Entity(std::string_view rest, char& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    for (const auto& [text, c] : kEntities) {
        if (rest.substr(0, text.size()) == text) {
            out = c;
            return text.size();
        }
    }
    return 0;
}

}  // namespace

std::optional<Color> RichText::ParseHexColor(std::string_view hex) {
    if (hex.empty() || hex.front() != '#')
        return std::nullopt;
    hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    // Alpha starts at 1 and keeps that value when only six digits are given.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, then 128 / 255, about 0.502.
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::vector<RichTextRun> RichText::Parse(std::string_view markup) {
    Parser p;
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (c == '<') {
            if (const std::size_t n = p.Tag(markup.substr(i))) {
                i += n;
                continue;
            }
        } else if (c == '&') {
            char decoded = 0;
            if (const std::size_t n = Entity(markup.substr(i), decoded)) {
                // The decoded character skips the tag check, so an escaped '<' cannot open a tag.
                p.pending.push_back(decoded);
                i += n;
                continue;
            }
        }
        p.pending.push_back(c);
        ++i;
    }
    // Text after the last tag is still pending here; tags left open simply apply to the end.
    p.Flush();
    return p.runs;
}

std::string RichText::StripTags(std::string_view markup) {
    std::string out;
    for (const RichTextRun& run : Parse(markup))
        out += run.text;
    return out;
}

std::string RichText::Escape(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    // One pass over the input, so the '&' of an entity just written is not escaped again.
    for (char c : plain) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace engine
