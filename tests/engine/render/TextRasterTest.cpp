/*
 * Checks the cache of rasterised texts against SDL_ttf's own measurements, using a real font file:
 * equal requests share one raster, a new style makes another, and old rasters are dropped.
 */
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/render/TextRaster.h"

namespace {

TEST(TextRasterTest, ATextIsRasterisedOncePerFontStyleAndStringAtItsMeasuredSize) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 18);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    engine::TextRasterCache cache(4);
    const auto hello = cache.Get(font, "你好 world");
    ASSERT_TRUE(hello);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, "你好 world", &w, &h);
    EXPECT_EQ(hello->Width(), w);
    EXPECT_EQ(hello->Height(), h);
    EXPECT_EQ(cache.Get(font, "你好 world"), hello) << "cached";
    EXPECT_NE(cache.Get(font, "你好 world", TTF_STYLE_BOLD), hello) << "bold is another raster";
    // The repeated plain request made nothing, so just the plain and bold rasters count.
    EXPECT_EQ(cache.Made(), 2u);
    EXPECT_FALSE(cache.Get(font, ""));
    EXPECT_FALSE(cache.Get(nullptr, "x"));

    // Past its capacity the cache drops the least recently used half; a held raster stays valid.
    for (const char* s : {"a", "b", "c", "d"})
        cache.Get(font, s);
    EXPECT_LE(cache.Size(), 4u);
    EXPECT_GT(hello->Width(), 0);
    // Done while the font is still open, so no raster made from it stays cached past
    // TTF_CloseFont.
    cache.Forget(font);
    EXPECT_EQ(cache.Size(), 0u);
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
