// Bilinear resizing of RGB and RGBA pictures: the sampling point, the blend, the clamped edges and
// the sizes that give no picture.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/PictureScale.h"

namespace {

// A one-row grey ramp (r = g = b = value) of the given values.
engine::RgbPicture GreyRow(const std::vector<std::uint8_t>& values) {
    engine::RgbPicture picture;
    picture.width = static_cast<int>(values.size());
    picture.height = 1;
    for (std::uint8_t v : values)
        picture.pixels.insert(picture.pixels.end(), {v, v, v});
    return picture;
}

// One channel is enough for the grey rows, where all three are equal.
std::vector<std::uint8_t> Reds(const engine::RgbPicture& picture) {
    std::vector<std::uint8_t> reds;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            reds.push_back(picture.At(x, y).r);
    return reds;
}

// Target pixel x reads the source at x * source width / target width, with no half-pixel shift,
// and positions past the last source pixel are clamped to it.
TEST(PictureScale, EachTargetPixelSamplesTheSourceAtItsNormalisedPosition) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> source;
        int width;
        std::vector<std::uint8_t> expected;
    };
    // Two pixels to four read at 0, 0.5, 1 and 1.5, giving 0, 100, 200 and a clamped 200. Two to
    // three read at 0, 0.67 and 1.33, giving 0, 60 and 90. Halving reads at 0 and 2 and does not
    // average the pixels it passes over.
    const std::vector<Case> cases = {
        {"same size is unchanged", {10, 200, 30}, 3, {10, 200, 30}},
        {"doubling blends neighbours, the last pixel repeats", {0, 200}, 4, {0, 100, 200, 200}},
        {"a third of the way", {0, 90}, 3, {0, 60, 90}},
        {"halving reads every other pixel", {0, 50, 100, 150}, 2, {0, 100}},
        {"one pixel fills everything", {77}, 3, {77, 77, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scaled = engine::ScaleBilinear(GreyRow(c.source), c.width, 1);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->width, c.width);
        EXPECT_EQ(scaled->height, 1);
        EXPECT_EQ(Reds(*scaled), c.expected);
        // Reds looks only at pixels within the stated size, so surplus bytes would show up here
        // alone.
        EXPECT_EQ(scaled->pixels.size(), static_cast<std::size_t>(c.width) * 3);
    }
}

TEST(PictureScale, BothAxesBlendAndChannelsStaySeparate) {
    // 2 x 2: red, green / blue, white; scaled to 4 x 4.
    engine::RgbPicture source;
    source.width = 2;
    source.height = 2;
    source.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const auto scaled = engine::ScaleBilinear(source, 4, 4);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->At(0, 0), (engine::Rgb{255, 0, 0}));
    // Half of 255 is 127.5, which rounds up to 128; the blends below round the same way.
    EXPECT_EQ(scaled->At(1, 0), (engine::Rgb{128, 128, 0})) << "half way along the top row";
    EXPECT_EQ(scaled->At(0, 1), (engine::Rgb{128, 0, 128})) << "half way down the left column";
    EXPECT_EQ(scaled->At(1, 1), (engine::Rgb{128, 128, 128})) << "the middle of all four";
    EXPECT_EQ(scaled->At(3, 3), (engine::Rgb{255, 255, 255})) << "clamped at the far corner";
}

// Colours are not weighted by alpha: the fully transparent red pixel still gives half of its red
// to the blend.
TEST(PictureScale, ASpriteKeepsItsFormatAndAlphaIsBlendedLikeTheColours) {
    const engine::Sprite source("icon", 2, 1, {255, 0, 0, 0, 0, 0, 255, 255});
    const auto scaled = engine::ScaleBilinear(source, 4, 2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Name(), "icon");
    EXPECT_EQ(scaled->Width(), 4);
    EXPECT_EQ(scaled->Height(), 2);
    ASSERT_EQ(scaled->Rgba().size(), 4u * 2u * 4u);
    // Four bytes a pixel, so bytes 4 to 7 are the pixel at x = 1, which samples half way between
    // the two source pixels.
    const std::vector<std::uint8_t> secondPixel(scaled->Rgba().begin() + 4, scaled->Rgba().begin() + 8);
    EXPECT_EQ(secondPixel, (std::vector<std::uint8_t>{128, 0, 128, 128}));
}

TEST(PictureScale, NoPictureForEmptySourcesBadBuffersOrNonPositiveSizes) {
    engine::RgbPicture broken = GreyRow({1, 2, 3});
    // Leaves 8 bytes where a 3 x 1 picture needs 9, so reading its last pixel would run past the
    // buffer.
    broken.pixels.pop_back();
    EXPECT_FALSE(engine::ScaleBilinear(engine::RgbPicture{}, 2, 2));
    EXPECT_FALSE(engine::ScaleBilinear(broken, 2, 2));
    EXPECT_FALSE(engine::ScaleBilinear(GreyRow({1, 2}), 0, 2));
    EXPECT_FALSE(engine::ScaleBilinear(GreyRow({1, 2}), 2, -1));
    // The sprite overload returns a pointer, so here no picture means null.
    EXPECT_EQ(engine::ScaleBilinear(engine::Sprite("empty", 0, 0, {}), 2, 2), nullptr);
}

}  // namespace
