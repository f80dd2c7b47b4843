// Outside text (typed, chosen in an input method, or a player's name from the server) through the
// UI's text path: UTF-8 decoding, rich-text parsing, escaping and line layout with the real font.
// An escaped text must always come back exactly as it went in.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto codePoints = engine::DecodeUtf8(text);
    const std::string clean = engine::EncodeUtf8(codePoints);
    if (engine::Utf16Length(clean) < codePoints.size())
        std::abort();

    (void)engine::RichText::Parse(text);
    const auto escaped = engine::RichText::Parse(engine::RichText::Escape(clean));
    std::string back;
    for (const auto& run : escaped) {
        if (run.color || run.bold)
            std::abort();
        back += run.text;
    }
    if (back != clean)
        std::abort();

    engine::TextLayoutSettings settings;
    settings.fontSize = 8 + data[0] % 24;
    settings.maxWidth = static_cast<float>(data[0] % 4 == 0 ? 0 : data[0]);
    settings.richText = (data[0] & 1) != 0;
    (void)engine::LayoutText(clean, settings);
    return 0;
}
