// Rich text: the markup a Text shows when its RichText() flag is on.
//
// Tags: <b>...</b> bold; <color=#RRGGBB>...</color> and <color=#RRGGBBAA>...</color> colour (hex
// digits, either case). Tags nest. Anything else that looks like a tag (an unknown name, a bad
// colour, a closing tag without its opening one) is shown as it stands. Three entities stand for
// characters that would otherwise start markup: &lt; is '<', &gt; is '>' and &amp; is '&'.
//
// Text from outside (another player's name, a chat line) must go through Escape before it is put
// into markup: the escaped text shows exactly as given and cannot open, close or change tags:
//     label->SetText("你被 <color=#ff0000ff>" + RichText::Escape(name) + "</color> 击败了");
//
// Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RichTextRun {
    std::string text;            // UTF-8, tags removed, entities decoded
    std::optional<Color> color;  // none: the Text's own colour
    bool bold = false;
};

class RichText {
public:
    // The runs of markup, in order; adjacent text of the same style forms one run.
    static std::vector<RichTextRun> Parse(std::string_view markup);
    // The text as it shows (tags removed, entities decoded).
    static std::string StripTags(std::string_view markup);
    // Outside text made safe for markup (see above).
    static std::string Escape(std::string_view plain);
    // "#RRGGBB" or "#RRGGBBAA" as a colour; none for anything else.
    static std::optional<Color> ParseHexColor(std::string_view hex);
};

}  // namespace engine
