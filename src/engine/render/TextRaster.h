// Text runs turned into pictures by SDL_ttf, kept per font, style and text so that a label drawn
// every frame is rasterised once.
//
// A raster is white with the glyph coverage in alpha: draw it tinted with the text's colour. Its
// size in pixels is the size the font measures for the text (TTF_SizeUTF8), so a layout measured
// with the same font places it exactly.
//
// Ownership: the cache does not own fonts; a font must stay open while rasters made from it are
// cached (Forget drops them). The pictures are shared: one in use stays valid after eviction.
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Sprite;

class TextRasterCache {
public:
    // Keeps at most capacity rasters; beyond that the least recently used half is dropped.
    explicit TextRasterCache(std::size_t capacity = 2048);

    // The raster of utf8 in font with the SDL_ttf style bits (TTF_STYLE_BOLD, ...). None for empty
    // text, a null font or a text SDL_ttf cannot render (logged once per text).
    std::shared_ptr<const Sprite> Get(TTF_Font* font, std::string_view utf8, int style = 0);
    // Drops every raster of font (call before closing it).
    void Forget(TTF_Font* font);
    void Clear();
    std::size_t Size() const { return m_Entries.size(); }
    // Rasters made (cache misses) since the cache was created.
    std::uint64_t Made() const { return m_Made; }

    // The cache that the renderer's own drawing uses.
    static TextRasterCache& Shared();

private:
    struct Entry {
        std::shared_ptr<const Sprite> raster;  // null: the text could not be rendered
        std::uint64_t lastUse = 0;
    };
    void Trim();

    std::size_t m_Capacity;
    std::uint64_t m_Clock = 0;
    std::uint64_t m_Made = 0;
    std::unordered_map<std::string, Entry> m_Entries;
};

}  // namespace engine
