/*
 * Turns text runs into white RGBA pictures through SDL_ttf and keeps them in a hash map keyed by
 * font address, style and text. Get answers from the map or renders on a miss, and an insert that
 * pushes the map past its capacity runs Trim. Lookups advance a clock that stamps the entry they
 * return, and Trim evicts by those stamps. Forget finds a font's entries by the start of their
 * key, so KeyOf and FontPrefix must agree on how a key begins.
 */
#include "engine/render/TextRaster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string KeyOf(TTF_Font* font, std::string_view utf8, int style) {
    std::string key = fmt::format("{}:{}:", static_cast<const void*>(font), style);
    key.append(utf8);
    return key;
}

// The closing colon keeps one address from matching a longer one with the same first digits:
// "0x12:" is no prefix of "0x123:1:text".
std::string FontPrefix(TTF_Font* font) {
    return fmt::format("{}:", static_cast<const void*>(font));
}

std::shared_ptr<const Sprite> Render(TTF_Font* font, const std::string& text, int style) {
    const int previous = TTF_GetFontStyle(font);
    if (previous != style)
        TTF_SetFontStyle(font, style);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    // The font belongs to someone else, so its style is put back before the result is looked at,
    // on failure too.
    if (previous != style)
        TTF_SetFontStyle(font, previous);
    if (!glyphs) {
        Log::Warning(fmt::format("render: cannot draw the text \"{}\": {}", text, TTF_GetError()));
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba)
        return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while the Sprite
    // gets tightly packed rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            &pixels[static_cast<std::size_t>(y) * rgba->w * 4],
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return std::make_shared<Sprite>("text:" + text, w, h, std::move(pixels));
}

}  // namespace

TextRasterCache::TextRasterCache(std::size_t capacity) : m_Capacity(std::max<std::size_t>(capacity, 2)) {}

TextRasterCache& TextRasterCache::Shared() {
    static TextRasterCache* cache = new TextRasterCache();  // lives for the process, like the fonts
    return *cache;
}

std::shared_ptr<const Sprite> TextRasterCache::Get(TTF_Font* font, std::string_view utf8, int style) {
    if (!font || utf8.empty())
        return nullptr;
    std::string key = KeyOf(font, utf8, style);
    ++m_Clock;
    if (auto it = m_Entries.find(key); it != m_Entries.end()) {
        it->second.lastUse = m_Clock;
        return it->second.raster;
    }
    ++m_Made;
    // A null raster is stored as well, so a text that cannot be drawn is neither tried nor logged
    // again while its entry lasts.
    Entry entry{Render(font, std::string(utf8), style), m_Clock};
    auto raster = entry.raster;
    m_Entries.emplace(std::move(key), std::move(entry));
    if (m_Entries.size() > m_Capacity)
        Trim();
    return raster;
}

void TextRasterCache::Trim() {
    std::vector<std::uint64_t> uses;
    uses.reserve(m_Entries.size());
    for (const auto& [key, entry] : m_Entries)
        uses.push_back(entry.lastUse);
    auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    // The cut is the median stamp: with stamps 1 to 5 it is 3, so 1 and 2 go. The entry just added
    // carries the highest stamp and therefore survives.
    const std::uint64_t cut = *middle;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->second.lastUse < cut ? m_Entries.erase(it) : std::next(it);
}

void TextRasterCache::Forget(TTF_Font* font) {
    const std::string prefix = FontPrefix(font);
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->first.starts_with(prefix) ? m_Entries.erase(it) : std::next(it);
}

void TextRasterCache::Clear() {
    m_Entries.clear();
}

}  // namespace engine
