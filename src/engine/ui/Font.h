// The UI font: one TrueType face (a CJK font from Debian by default) opened through SDL_ttf at the
// pixel sizes the texts ask for. Works without a window (SDL_ttf needs no video subsystem).
//
// Text measures and lays its strings out with these fonts; a renderer rasterises the draw list's
// text runs with the same Font objects (Handle()), so measured and drawn sizes agree.
//
// Sizes are whole pixels, 1 to 512 (others are clamped). A font that cannot be opened is logged
// once per path and size; texts then measure as empty (0 x 0) and draw nothing.
//
// Main thread only. FontLibrary::Instance() lives for the process; Font objects live until
// SetFontPath or Clear, which close them (do not keep a Font* across either).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <SDL_ttf.h>

namespace engine {

class Font {
public:
    Font(TTF_Font* handle, int pixelSize, bool bold);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TTF_Font* Handle() const { return m_Handle; }
    int PixelSize() const { return m_PixelSize; }
    bool Bold() const { return m_Bold; }
    // Height of the rasterised box of a line (TTF_FontHeight) and the distance between lines.
    int Height() const { return m_Height; }
    int LineSkip() const { return m_LineSkip; }
    // The width in pixels of a UTF-8 string drawn on one line (what SDL_ttf renders).
    int MeasureWidth(std::string_view utf8) const;
    // The horizontal advance of one code point (cached).
    int Advance(char32_t codePoint) const;

private:
    TTF_Font* m_Handle;
    int m_PixelSize;
    bool m_Bold;
    int m_Height;
    int m_LineSkip;
    mutable std::unordered_map<char32_t, int> m_Advances;
};

class FontLibrary {
public:
    // The CJK font of Debian's fonts-wqy-microhei.
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    static FontLibrary& Instance();

    // Replaces the font file (closing the fonts opened so far).
    void SetFontPath(std::string path);
    const std::string& FontPath() const { return m_Path; }
    // The font at that pixel size and style, opened on first use; nullptr when it cannot be opened.
    Font* Get(int pixelSize, bool bold = false);
    // Closes every font.
    void Clear();

private:
    FontLibrary();
    ~FontLibrary();
    bool EnsureInit();

    std::string m_Path;
    std::map<std::pair<int, bool>, std::unique_ptr<Font>> m_Fonts;
    std::map<std::pair<int, bool>, bool> m_Failed;
    bool m_Initialised = false;
    bool m_InitFailed = false;
};

}  // namespace engine
