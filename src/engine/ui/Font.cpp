/*
 * Opens the UI font through SDL_ttf at the sizes asked for and measures text with it.
 * FontLibrary::Get starts SDL_ttf when first needed and keeps one Font per size and style, which
 * owns its TTF_Font handle. Failures are remembered as well, so repeated requests do not reopen
 * the file or log again.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

// Takes ownership of handle, which must not be null and must already have its style set.
Font::Font(TTF_Font* handle, int pixelSize, bool bold)
    : m_Handle(handle),
      m_PixelSize(pixelSize),
      m_Bold(bold),
      m_Height(TTF_FontHeight(handle)),
      m_LineSkip(TTF_FontLineSkip(handle)) {}

Font::~Font() {
    TTF_CloseFont(m_Handle);
}

int Font::MeasureWidth(std::string_view utf8) const {
    if (utf8.empty())
        return 0;
    // A string_view need not end in a null character, which TTF_SizeUTF8 requires.
    const std::string text(utf8);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(m_Handle, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int Font::Advance(char32_t codePoint) const {
    auto it = m_Advances.find(codePoint);
    if (it != m_Advances.end())
        return it->second;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(m_Handle, static_cast<Uint32>(codePoint), &minx, &maxx, &miny, &maxy, &advance) !=
        0)
        advance = 0;
    // A failed lookup is cached too, as 0.
    m_Advances.emplace(codePoint, advance);
    return advance;
}

FontLibrary& FontLibrary::Instance() {
    static FontLibrary* library = new FontLibrary();  // never destroyed: fonts may outlive statics
    return *library;
}

FontLibrary::FontLibrary() : m_Path(kDefaultFontPath) {}

FontLibrary::~FontLibrary() {
    Clear();
}

bool FontLibrary::EnsureInit() {
    if (m_Initialised)
        return true;
    if (m_InitFailed)
        return false;
    // SDL_ttf may already be running. A failed start is final for this library.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        m_InitFailed = true;
        Log::Error(fmt::format("UI font: SDL_ttf could not start: {}", TTF_GetError()));
        return false;
    }
    m_Initialised = true;
    return true;
}

void FontLibrary::SetFontPath(std::string path) {
    // Also forgets failed sizes, so they are tried with the new file.
    Clear();
    m_Path = std::move(path);
}

void FontLibrary::Clear() {
    m_Fonts.clear();
    m_Failed.clear();
}

Font* FontLibrary::Get(int pixelSize, bool bold) {
    // Clamped before the key is made, so 600 and 512 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = m_Fonts.find(key); it != m_Fonts.end())
        return it->second.get();
    if (m_Failed.count(key) || !EnsureInit())
        return nullptr;
    TTF_Font* handle = TTF_OpenFont(m_Path.c_str(), pixelSize);
    if (!handle) {
        m_Failed[key] = true;
        Log::Error(
            fmt::format("UI font: cannot open \"{}\" at {} px: {}", m_Path, pixelSize, TTF_GetError()));
        return nullptr;
    }
    // Must precede the Font constructor, which reads the line metrics once.
    if (bold)
        TTF_SetFontStyle(handle, TTF_STYLE_BOLD);
    auto font = std::make_unique<Font>(handle, pixelSize, bold);
    Font* raw = font.get();
    m_Fonts.emplace(key, std::move(font));
    return raw;
}

}  // namespace engine
