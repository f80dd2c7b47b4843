// artgen: draws the client's placeholder pictures with a few distance functions and writes them as
// PNG files. Usage: artgen <folder>. Exits 1 when a file cannot be written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace {

// Colour with straight alpha: r, g and b are not multiplied by a. The channels are meant for 0 to
// 1, but nothing enforces that here; Canvas::Save clamps them when it turns them into bytes.
struct Rgba {
    float r, g, b, a;
};

// Clamping t lets callers pass a plain ramp such as (x + y - 20) / 60 without caring about its
// ends: below x + y = 20 the result stays a, above 80 it stays b. Alpha is blended like the other
// channels.
Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints src over dst with src's alpha times coverage.
Rgba Over(Rgba dst, Rgba src, float coverage) {
    // The source's effective opacity at this pixel: its own alpha scaled by how much of the pixel
    // the shape covers.
    const float a = std::clamp(src.a * coverage, 0.0f, 1.0f);
    const float outA = a + dst.a * (1.0f - a);
    // Both layers are fully transparent here, and the division by outA below would be 0 / 0.
    if (outA <= 0.0f)
        return {0, 0, 0, 0};
    // Weighting each colour by its share of the opacity and dividing by the total keeps the result
    // in straight alpha. Opaque red at coverage 0.5 over an empty pixel gives a = 0.5 and outA =
    // 0.5, so red stays 1 and only the alpha is halved; without the division, edges would darken.
    auto ch = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), outA};
}

// Coverage of a shape from its signed distance (negative inside), one pixel of smoothing.
float Cover(float distance) {
    // Distance 0 gives 0.5, -0.5 or less gives 1, and 0.5 or more gives 0. Shapes whose value does
    // not change by one per pixel still work, but their edge is smoothed over a wider or narrower
    // strip.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Signed distance to a box centred on (cx, cy) with half sizes hw and hh. The box is shrunk by r,
// the distance to that smaller box is taken, and subtracting r grows it back with round corners.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    // Negative parts are dropped so that beside a straight edge one axis counts, and past a corner
    // the diagonal does. For centre 48, half size 46 and r 14, the point (94, 48) has qx = 14 and
    // qy = -32, so outside is 14 and the result is 0: exactly on the edge.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The min term matters inside the shrunken box, where outside is 0; it supplies the negative
    // depth to the nearest side.
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Negative inside, zero on the rim. Other shapes combine it with min (union), max (intersection)
// or abs (ring).
float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// A w by h picture, stored row by row from the top, that starts fully transparent. Paint calls
// build it up in layers, so a later shape covers an earlier one; Save leaves the pixels unchanged
// and may be called more than once.
class Canvas {
public:
    // The cast comes before the multiplication so that the pixel count is computed as std::size_t
    // rather than int.
    Canvas(int w, int h) : m_W(w), m_H(h), m_Pixels(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    // Paints colour(x, y) wherever distance(x, y) < 0 (pixel centres).
    void Paint(const std::function<float(float, float)>& distance,
               const std::function<Rgba(float, float)>& colour) {
        // Both functions are called for pixels during this loop and are not kept, so the lambdas
        // passed in may capture locals by reference. Every pixel of the canvas is tested, whatever
        // the size of the shape.
        for (int y = 0; y < m_H; ++y)
            for (int x = 0; x < m_W; ++x) {
                // Sampling at the centre of the pixel makes a shape around a whole coordinate
                // symmetrical: around 32, pixels 31 and 32 are sampled at 31.5 and 32.5.
                const float px = x + 0.5f, py = y + 0.5f;
                const float c = Cover(distance(px, py));
                // Pixels less than half a pixel outside the edge still get some paint; this is the
                // smoothing from Cover. The colour function is not called where nothing is
                // covered.
                if (c > 0.0f)
                    m_Pixels[static_cast<std::size_t>(y) * m_W + x] =
                        Over(m_Pixels[static_cast<std::size_t>(y) * m_W + x], colour(px, py), c);
            }
    }
    // Converts the picture to 8 bits per channel and writes it as a PNG, returning false on
    // failure. The folder in path must already exist, which is why the group functions create
    // theirs first.
    bool Save(const std::string& path) const {
        std::vector<std::uint8_t> bytes(m_Pixels.size() * 4);
        for (std::size_t i = 0; i < m_Pixels.size(); ++i) {
            const Rgba& p = m_Pixels[i];
            // Adding 0.5 before the cast rounds to the nearest value instead of down: 0.5 * 255 +
            // 0.5 is 128. The clamp keeps the result within 0 to 255, since casting a float that
            // does not fit the type is undefined.
            bytes[i * 4] = static_cast<std::uint8_t>(std::clamp(p.r, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 1] = static_cast<std::uint8_t>(std::clamp(p.g, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 2] = static_cast<std::uint8_t>(std::clamp(p.b, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::clamp(p.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
        // The surface borrows the memory of bytes rather than copying it, so the vector must
        // outlive it. RGBA32 means the byte order r, g, b, a on any machine, matching the loop
        // above, and a row is m_W * 4 bytes with no padding.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), m_W, m_H, 32, m_W * 4, SDL_PIXELFORMAT_RGBA32);
        if (!s)
            return false;
        const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
        // Frees just the surface; the pixels still belong to the vector.
        SDL_FreeSurface(s);
        if (!ok)
            std::fprintf(stderr, "artgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return ok;
    }

private:
    int m_W, m_H;
    // Holds m_W * m_H entries; pixel (x, y) is at y * m_W + x.
    std::vector<Rgba> m_Pixels;
};

// A framed box: border colour, then the fill with a vertical gradient.
void FramedBox(Canvas& c, float w, float h, float radius, float border, Rgba edge, Rgba top, Rgba bottom) {
    // The half sizes are one pixel short of the canvas so that the smoothed rim is not cut off at
    // its border. w and h must be the canvas's own size, because the box is centred on w / 2 and h
    // / 2.
    c.Paint([=](float x, float y) { return RoundedBox(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, radius); },
            [=](float, float) { return edge; });
    c.Paint(
        [=](float x, float y) {
            // Shrinking the radius by the border as well keeps the corners of the fill concentric
            // with those of the edge, so the frame has the same width all round. The radius should
            // therefore be larger than the border.
            return RoundedBox(x, y, w / 2, h / 2, w / 2 - 1 - border, h / 2 - 1 - border, radius - border);
        },
        [=](float, float y) { return Mix(top, bottom, y / h); });
}

// The fill's alpha of 0.96 does not make the middle see-through: it is painted over the opaque
// edge colour, so the result has alpha 1 with 4 percent of the edge colour mixed in.
bool Panel(const std::string& dir) {
    Canvas c(128, 128);
    FramedBox(c, 128, 128, 18, 4, {0.80f, 0.72f, 0.45f, 1}, {0.16f, 0.22f, 0.36f, 0.96f},
              {0.09f, 0.12f, 0.22f, 0.96f});
    return c.Save(dir + "/panel.png");
}

bool Button(const std::string& dir) {
    Canvas c(160, 56);
    FramedBox(c, 160, 56, 16, 3, {0.55f, 0.25f, 0.05f, 1}, {1.0f, 0.78f, 0.30f, 1}, {0.93f, 0.48f, 0.10f, 1});
    // A soft highlight across the upper half.
    c.Paint([](float x, float y) { return RoundedBox(x, y, 80, 16, 70, 8, 8); },
            [](float, float) {
                // At alpha 0.22 white lightens what lies below instead of hiding it: a channel of
                // 0.30 becomes 0.22 + 0.78 * 0.30 = 0.454.
                return Rgba{1, 1, 1, 0.22f};
            });
    return c.Save(dir + "/button.png");
}

bool Icons(const std::string& dir) {
    // One strip of four 64-pixel cells. The shapes are centred on x = 32, 96, 160 and 224, so
    // moving or adding one has to keep that grid for whoever cuts the strip up.
    Canvas c(256, 64);
    // Coin.
    c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 27); },
            [](float, float) {
                return Rgba{0.75f, 0.52f, 0.05f, 1};
            });
    // The face has radius 22 inside the darker disc of 27, which leaves a rim five pixels wide.
    c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 22); },
            [](float x, float y) {
                return Mix({1.0f, 0.92f, 0.35f, 1}, {0.95f, 0.70f, 0.10f, 1}, (x + y - 20) / 60);
            });
    // Diamond.
    c.Paint([](float x, float y) { return (std::abs(x - 96) * 0.8f + std::abs(y - 32)) - 26; },
            [](float x, float) {
                // The gradient runs over x = 74 to 118; Mix holds the end colours in the tips of
                // the diamond beyond that.
                return Mix({0.55f, 0.95f, 1.0f, 1}, {0.10f, 0.55f, 0.95f, 1}, (x - 74) / 44);
            });
    // Heart: two circles and a wedge.
    auto heart = [](float x, float y) {
        const float a = Circle(x, y, 150, 25, 13), b = Circle(x, y, 170, 25, 13);
        // The first term is a triangle with its point at y = 54 that widens upwards by one pixel
        // on each side per row, so at y = 44 it reaches 10 pixels either way. Taking the max with
        // 22 - y cuts it off above y = 22.
        const float wedge = std::max(std::abs(x - 160) * 0.9f + (y - 54) * 0.9f, 22.0f - y);
        // The smallest distance wins, which joins the three shapes into one outline without seams.
        return std::min({a, b, wedge});
    };
    c.Paint(heart, [](float, float y) {
        return Mix({1.0f, 0.40f, 0.45f, 1}, {0.80f, 0.08f, 0.15f, 1}, (y - 10) / 46);
    });
    // Star: five points.
    auto star = [](float x, float y) {
        const float dx = x - 224, dy = y - 34;
        // y grows downwards, so straight up is atan2 = -pi / 2; the added quarter turn makes that
        // direction angle 0.
        const float angle = std::atan2(dy, dx) + 3.14159265f / 2;
        const float r = std::hypot(dx, dy);
        // Splits the turn into five equal sectors and gives the position within one, from 0 to 1.
        // Straight up gives k = 0.5, and 36 degrees to either side gives k = 0.
        const float k = std::fmod(std::fabs(angle) * 5 / (2 * 3.14159265f) + 0.5f, 1.0f);
        // The outline's radius in this direction: 12 where k is 0.5, rising evenly to 28 where k
        // reaches 0 or 1. r - edge is measured along the ray from the centre, so it has the right
        // sign but is not the true distance to the slanted sides.
        const float edge = 12 + 16 * std::abs(k - 0.5f) * 2;
        return r - edge;
    };
    c.Paint(star, [](float, float) { return Rgba{1.0f, 1.0f, 0.92f, 1}; });
    return c.Save(dir + "/icons.png");
}

bool Title(const std::string& dir) {
    Canvas c(640, 200);
    FramedBox(c, 640, 200, 28, 5, {0.95f, 0.80f, 0.35f, 1}, {0.40f, 0.10f, 0.45f, 1},
              {0.10f, 0.05f, 0.25f, 1});
    // Diagonal light bands and a row of circles, like an arena's lights.
    c.Paint(
        [](float x, float y) {
            // Repeats every 90 units of x + 0.6y and is 0 in the middle of a band. The 1000 shifts
            // the pattern by 1000 mod 90 = 10, so the middles lie at x + 0.6y = 35, 125, 215 and
            // so on.
            const float band = std::fmod(x + y * 0.6f + 1000.0f, 90.0f) - 45.0f;
            // Keeps the part of each band within 10 units of its middle, and clips it to a box 12
            // pixels in from the canvas edge so that no light falls on the frame.
            return std::max(std::abs(band) - 10.0f, RoundedBox(x, y, 320, 100, 308, 88, 22));
        },
        [](float, float) {
            return Rgba{1, 1, 1, 0.10f};
        });
    for (int i = 0; i < 7; ++i) {
        // Centres run from 80 to 560 in steps of 80, which puts the fourth of the seven at 320,
        // the middle of the picture.
        const float cx = 80.0f + i * 80.0f;
        c.Paint([cx](float x, float y) { return Circle(x, y, cx, 150, 14); },
                [i](float, float) {
                    // Green climbs from 0.55 to 0.91 along the row, turning the lights from orange
                    // to yellow.
                    return Rgba{1.0f, 0.55f + 0.06f * i, 0.2f, 0.9f};
                });
    }
    return c.Save(dir + "/title.png");
}

// The lobby's pictures, under ui/: portraits, tier badges and weapons, drawn by hue.
Rgba Hue(float h, float s, float v) {
    // Each channel is a clamped ramp around the colour circle: red is full at h = 0, green at 1/3
    // and blue at 2/3. h is expected in 0 to 1 and does not wrap by itself, so callers that may
    // pass 1 use fmod.
    const float r = std::clamp(std::abs(h * 6 - 3) - 1, 0.0f, 1.0f);
    const float g = std::clamp(2 - std::abs(h * 6 - 2), 0.0f, 1.0f);
    const float b = std::clamp(2 - std::abs(h * 6 - 4), 0.0f, 1.0f);
    // Saturation pulls the channel towards white and v then scales it. Hue(1/3, 0.5, 0.95) has c =
    // 0, 1, 0 and gives 0.475, 0.95, 0.475; with s = 0 all channels equal v, a grey.
    auto ch = [&](float c) { return v * (1 - s + s * c); };
    return {ch(r), ch(g), ch(b), 1};
}

bool Portrait(const std::string& dir, int n) {
    Canvas c(96, 96);
    // Steps around the colour circle by 0.137 per portrait and wraps: n = 7 gives 0.959 and n = 8
    // gives 0.096.
    const float h = std::fmod(n * 0.137f, 1.0f);
    c.Paint([](float x, float y) { return RoundedBox(x, y, 48, 48, 46, 46, 14); },
            [h](float, float y) { return Mix(Hue(h, 0.5f, 0.95f), Hue(h, 0.7f, 0.55f), y / 96); });
    // The centre lies below the canvas, so just the top of the circle shows, from y = 72 down, as
    // the shoulders. The head is painted afterwards and covers what it overlaps.
    c.Paint([](float x, float y) { return Circle(x, y, 48, 112, 40); },
            [h](float, float) { return Hue(h, 0.3f, 0.35f); });
    c.Paint([](float x, float y) { return Circle(x, y, 48, 44, 24); },
            [](float, float) {
                return Rgba{1.0f, 0.86f, 0.72f, 1};
            });
    // The max with y - 30 keeps the part of the circle above y = 30, which makes a cap of hair on
    // the head. Half a turn of hue sets it off from the background, and fmod brings that sum back
    // below 1.
    c.Paint([](float x, float y) { return std::max(Circle(x, y, 48, 36, 26), y - 30); },
            [h](float, float) { return Hue(std::fmod(h + 0.5f, 1.0f), 0.6f, 0.4f); });
    for (float ex : {39.0f, 57.0f})
        c.Paint([ex](float x, float y) { return Circle(x, y, ex, 46, 3.5f); },
                [](float, float) {
                    return Rgba{0.1f, 0.1f, 0.15f, 1};
                });
    // The 0 is fixed text and not padding, so n = 10 is written as portrait_010.png.
    return c.Save(dir + "/ui/avatar/portrait_0" + std::to_string(n) + ".png");
}

// Draws a tier's small shield. A negative tier means no tier: the shield is grey, carries a slash
// instead of dots, and goes to the main_interface folder instead of small_dan.
bool DanBadge(const std::string& dir, const std::string& name, int tier) {
    Canvas c(64, 64);
    // Tiers 0 to 11 give hues from 0.08 to 0.993, so each gets its own colour without wrapping.
    const Rgba metal =
        tier < 0 ? Rgba{0.5f, 0.52f, 0.58f, 1} : Hue(std::fmod(0.08f + tier * 0.083f, 1.0f), 0.65f, 0.95f);
    auto shield = [](float x, float y) {
        // The sides are straight down to y = 40; below that the second term narrows them to a
        // point near y = 63.6 (40 + 26 / 1.1). 4 - y cuts the top flat at y = 4.
        return std::max(std::abs(x - 32) * 0.9f + std::max(y - 40, 0.0f) * 1.1f - 26, 4 - y);
    };
    c.Paint(shield, [](float, float) { return Rgba{0.2f, 0.15f, 0.1f, 1}; });
    // Adding 4 to a distance shrinks the shape, so the dark shield painted before stays visible as
    // a rim.
    c.Paint([&](float x, float y) { return shield(x, y) + 4; },
            [metal](float, float y) {
                return Mix(metal, {0.2f, 0.2f, 0.25f, 1}, y / 90);
            });
    if (tier < 0) {
        c.Paint(
            [](float x, float y) {
                // A diagonal line through (32, 30), where 0.7 stands in for 1 / sqrt(2) to turn
                // the offset into a distance of about 3 to each side. The circle term is 0 within
                // 16 pixels of the centre and grows outside, which tapers the ends over three more
                // pixels.
                return std::abs((x - 32) - (y - 30)) * 0.7f - 3 + std::max(Circle(x, y, 32, 30, 16), 0.0f);
            },
            [](float, float) {
                return Rgba{0.9f, 0.9f, 0.9f, 1};
            });
        return c.Save(dir + "/ui/main_interface/" + name + ".png");
    }
    // The integer division adds a dot every three tiers: one for tiers 0 to 2, two for 3 to 5, up
    // to four for 9 to 11.
    for (int i = 0; i <= tier / 3; ++i) {
        // Here the division is in floats. Tier 3 puts its two dots at 27 and 37, five pixels
        // either side of the middle.
        const float cx = 32 + (i - tier / 6.0f) * 10;
        c.Paint([cx](float x, float y) { return Circle(x, y, cx, 28, 4); },
                [](float, float) {
                    return Rgba{1, 1, 0.9f, 1};
                });
    }
    return c.Save(dir + "/ui/common/small_dan/" + name + ".png");
}

bool Weapon(const std::string& dir, const std::string& name, int n) {
    Canvas c(80, 80);
    // The hue depends on the position in the caller's list and not on the name, so inserting a
    // weapon recolours those after it.
    const float h = std::fmod(n * 0.29f, 1.0f);
    c.Paint([](float x, float y) { return Circle(x, y, 40, 42, 32); },
            [h](float x, float y) { return Mix(Hue(h, 0.4f, 1.0f), Hue(h, 0.8f, 0.5f), (x + y) / 140); });
    c.Paint(
        [](float x, float y) {
            // A stripe that drops 0.4 pixels per pixel to the right through the middle of the
            // disc; the max with the same circle keeps it from running past the rim.
            return std::max(std::abs(y - 42 - (x - 40) * 0.4f) - 4, Circle(x, y, 40, 42, 32));
        },
        [](float, float) {
            return Rgba{1, 1, 1, 0.35f};
        });
    // A small dark cap over the top of the disc, from y = 1 to 19. It has to come after the disc,
    // which starts at y = 10.
    c.Paint([](float x, float y) { return RoundedBox(x, y, 52, 10, 5, 9, 2); },
            [](float, float) {
                return Rgba{0.3f, 0.3f, 0.32f, 1};
            });
    return c.Save(dir + "/ui/weapon/" + name + ".png");
}

bool Lobby(const std::string& dir) {
    for (const char* sub : {"/ui/avatar", "/ui/common/small_dan", "/ui/main_interface", "/ui/weapon"}) {
        std::error_code ec;
        // Passing ec keeps a failure from throwing. The code is not looked at: if a folder could
        // not be made, the Save into it fails and reports the path.
        std::filesystem::create_directories(dir + sub, ec);
    }
    bool ok = true;
    // Once ok is false, the && skips the remaining drawings here and in the loops below, so the
    // first failure ends the work.
    for (int n = 1; n <= 10; ++n)
        ok = ok && Portrait(dir, n);
    // The index is the tier handed to DanBadge, so the order sets both the colour and the number
    // of dots. The loop below counts to 12 by hand and must change together with this list.
    const char* tiers[] = {"1_qingtong", "2_baiyin", "3_huangjin",  "4_baijin", "5_zuanshi",  "6_jinzuan",
                           "7_jingying", "8_shishi", "9_chuanshuo", "10_dashi", "11_wangzhe", "chaoshen-673"};
    for (int t = 0; t < 12; ++t)
        ok = ok && DanBadge(dir, tiers[t], t);
    ok = ok && DanBadge(dir, "no-1968", -1);
    const char* weapons[] = {"bomb",     "lanqiu",       "zuqiu",   "xiaoji",    "qingwa",   "zhifeiji",
                             "jichemao", "shaizi",       "majiang", "mofapai",   "nangua",   "chetai",
                             "shayu",    "bodongquan",   "xigua",   "xiangjiao", "bingkuai", "leiqiu",
                             "jidan",    "xianrenzhang", "huojian", "feibiao",   "jindan"};
    // The bound of 23 repeats the length of the weapons list and has to follow it.
    for (int w = 0; w < 23; ++w)
        ok = ok && Weapon(dir, weapons[w], w);
    return ok;
}

// The activity window's and the season reward's pictures, under ui/: tabs, day cells and their
// marks, reward frames, claim buttons, currency icons, axes, two fragments and the big tier badges.
bool Box(const std::string& path, int w, int h, float radius, Rgba edge, Rgba top, Rgba bottom) {
    Canvas c(w, h);
    FramedBox(c, static_cast<float>(w), static_cast<float>(h), radius, 3, edge, top, bottom);
    // The shine spans y = 5 to 15 and stops 10 pixels short of each side, so its length follows
    // the width while its height stays fixed. A box narrower than 20 pixels would turn its half
    // width negative.
    c.Paint([w](float x, float y) { return RoundedBox(x, y, w / 2.0f, 10, w / 2.0f - 10, 5, 5); },
            [](float, float) {
                return Rgba{1, 1, 1, 0.18f};
            });
    return c.Save(path);
}

bool Coin(const std::string& path) {
    Canvas c(64, 64);
    c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 28); },
            [](float, float) {
                return Rgba{0.75f, 0.52f, 0.05f, 1};
            });
    c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 22); },
            [](float x, float y) {
                return Mix({1.0f, 0.92f, 0.35f, 1}, {0.95f, 0.70f, 0.10f, 1}, (x + y - 20) / 60);
            });
    // An upright bar, 10 by 24 pixels, as the stamp in the middle of the face.
    c.Paint([](float x, float y) { return RoundedBox(x, y, 32, 32, 5, 12, 2); },
            [](float, float) {
                return Rgba{0.8f, 0.55f, 0.08f, 1};
            });
    return c.Save(path);
}

bool Gem(const std::string& path) {
    Canvas c(64, 64);
    c.Paint([](float x, float y) { return (std::abs(x - 32) * 0.8f + std::abs(y - 32)) - 27; },
            [](float x, float) {
                return Mix({0.55f, 0.95f, 1.0f, 1}, {0.10f, 0.55f, 0.95f, 1}, (x - 10) / 44);
            });
    // The same outline as the gem, cut at y = 26 by the max, so the pale layer covers just the
    // upper facet.
    c.Paint(
        [](float x, float y) { return std::max(std::abs(x - 32) * 0.8f + std::abs(y - 32) - 27, y - 26); },
        [](float, float) {
            return Rgba{1, 1, 1, 0.35f};
        });
    return c.Save(path);
}

bool Check(const std::string& path) {
    Canvas c(40, 40);
    c.Paint([](float x, float y) { return Circle(x, y, 20, 20, 18); },
            [](float, float) {
                return Rgba{0.20f, 0.70f, 0.30f, 1};
            });
    auto stroke = [](float x, float y, float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        // How far along the segment the nearest point lies; the clamp stops it at the ends. For
        // the segment (11, 21) to (18, 28) and the point (18, 21), t is 49 / 98 = 0.5, the nearest
        // point is (14.5, 24.5), and the result is about 4.95 - 2.5 = 2.45, so outside.
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - ax - t * dx, y - ay - t * dy) - 2.5f;
    };
    // Both strokes share the point (18, 28), so their union is an unbroken tick. stroke is
    // captured by reference, which is fine because Paint finishes before it goes out of scope.
    c.Paint([&](float x,
                float y) { return std::min(stroke(x, y, 11, 21, 18, 28), stroke(x, y, 18, 28, 30, 13)); },
            [](float, float) {
                return Rgba{1, 1, 1, 1};
            });
    return c.Save(path);
}

bool Axe(const std::string& path, Rgba metal) {
    Canvas c(64, 64);
    c.Paint([](float x, float y) { return RoundedBox(x, y, 36, 36, 4, 24, 2); },
            [](float, float) {
                return Rgba{0.55f, 0.35f, 0.15f, 1};
            });
    // The blade is a disc cut off straight at x = 34. It is painted after the handle, which spans
    // x = 32 to 40, so it covers the handle's left edge.
    c.Paint([](float x, float y) { return std::max(Circle(x, y, 24, 20, 16), x - 34); },
            [metal](float, float y) {
                return Mix(metal, {0.3f, 0.3f, 0.35f, 1}, y / 50);
            });
    return c.Save(path);
}

bool Piece(const std::string& path, float hue) {
    Canvas c(64, 64);
    // A square with a round knob on top. The circle reaches down to y = 20, past the square's top
    // at y = 14, so the union leaves no gap.
    c.Paint([](float x,
               float y) { return std::min(RoundedBox(x, y, 30, 34, 20, 20, 5), Circle(x, y, 30, 12, 8)); },
            [hue](float, float y) { return Mix(Hue(hue, 0.5f, 1.0f), Hue(hue, 0.8f, 0.6f), y / 64); });
    return c.Save(path);
}

bool BigBadge(const std::string& path, int tier) {
    Canvas c(110, 110);
    // The same formula as in DanBadge, so a tier has the same metal in both sizes; change the two
    // together.
    const Rgba metal = Hue(std::fmod(0.08f + tier * 0.083f, 1.0f), 0.65f, 0.95f);
    c.Paint([](float x, float y) { return Circle(x, y, 55, 55, 50); },
            [](float, float) {
                return Rgba{0.2f, 0.15f, 0.1f, 1};
            });
    c.Paint([](float x, float y) { return Circle(x, y, 55, 55, 44); },
            [metal](float, float y) {
                return Mix(metal, {0.25f, 0.22f, 0.3f, 1}, y / 140);
            });
    // Follows the dot rule of DanBadge with a spacing of 16: tier 9 has four dots, at 31, 47, 63
    // and 79.
    for (int i = 0; i <= tier / 3; ++i) {
        const float cx = 55 + (i - tier / 6.0f) * 16;
        c.Paint([cx](float x, float y) { return Circle(x, y, cx, 52, 6); },
                [](float, float) {
                    return Rgba{1, 1, 0.9f, 1};
                });
    }
    return c.Save(path);
}

bool Activity(const std::string& dir) {
    // All folders are made before the first drawing, since Save does not create them.
    for (const char* sub : {"/ui/activity", "/ui/mall", "/ui/common/common", "/ui/common/axe", "/ui/debris",
                            "/ui/reward", "/ui/common/big_dan"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir + sub, ec);
    }
    const Rgba gold{0.95f, 0.80f, 0.35f, 1}, dark{0.10f, 0.12f, 0.22f, 1};
    const std::string ui = dir + "/ui/";
    // One long && chain: pictures are drawn in this order, and the first that cannot be written
    // stops the rest.
    bool ok = Box(ui + "activity/options_button_on.png", 200, 58, 14, gold, {1.0f, 0.70f, 0.25f, 1},
                  {0.90f, 0.45f, 0.10f, 1}) &&
              Box(ui + "activity/options_button_off.png", 200, 58, 14, dark, {0.45f, 0.50f, 0.62f, 1},
                  {0.30f, 0.34f, 0.45f, 1}) &&
              Box(ui + "activity/week_now.png", 150, 160, 16, gold, {0.40f, 0.35f, 0.62f, 1},
                  {0.25f, 0.22f, 0.45f, 1}) &&
              Box(ui + "activity/week_future.png", 150, 160, 16, dark, {0.26f, 0.30f, 0.42f, 1},
                  {0.18f, 0.21f, 0.32f, 1}) &&
              Check(ui + "activity/week_already.png") &&
              Box(ui + "activity/gold_bg.png", 86, 86, 12, {0.75f, 0.52f, 0.05f, 1}, {0.55f, 0.42f, 0.20f, 1},
                  {0.38f, 0.28f, 0.12f, 1}) &&
              Box(ui + "activity/gem_bg.png", 86, 86, 12, {0.10f, 0.55f, 0.95f, 1}, {0.20f, 0.38f, 0.60f, 1},
                  {0.12f, 0.24f, 0.42f, 1}) &&
              Coin(ui + "mall/gold.png") && Gem(ui + "mall/diamond.png") &&
              Box(ui + "common/common/button_lingqu.png", 140, 50, 12, {0.10f, 0.40f, 0.15f, 1},
                  {0.40f, 0.85f, 0.45f, 1}, {0.20f, 0.60f, 0.28f, 1}) &&
              Box(ui + "common/common/button_wancheng.png", 140, 50, 12, dark, {0.55f, 0.57f, 0.62f, 1},
                  {0.38f, 0.40f, 0.45f, 1}) &&
              Box(ui + "common/common/button_qianwang.png", 140, 50, 12, {0.55f, 0.25f, 0.05f, 1},
                  {1.0f, 0.70f, 0.25f, 1}, {0.93f, 0.48f, 0.10f, 1}) &&
              Box(ui + "reward/reward_lq.png", 200, 60, 16, gold, {0.45f, 0.85f, 0.45f, 1},
                  {0.20f, 0.60f, 0.28f, 1}) &&
              Box(ui + "reward/reward_kai.png", 200, 60, 16, gold, {1.0f, 0.70f, 0.25f, 1},
                  {0.90f, 0.45f, 0.10f, 1}) &&
              Axe(ui + "common/axe/Iron_axe_0.png", {0.55f, 0.55f, 0.60f, 1}) &&
              Axe(ui + "common/axe/Silver_axe_0.png", {0.90f, 0.92f, 0.98f, 1}) &&
              Axe(ui + "common/axe/Golden_axe_0.png", {1.0f, 0.82f, 0.25f, 1}) &&
              Piece(ui + "debris/xiaohuang.png", 0.14f) && Piece(ui + "debris/mofapai.png", 0.75f);
    // The same names in the same order as in Lobby, so that the small and the big badge of a tier
    // share a file name. The index is the tier.
    const char* tiers[] = {"1_qingtong", "2_baiyin", "3_huangjin",  "4_baijin", "5_zuanshi",  "6_jinzuan",
                           "7_jingying", "8_shishi", "9_chuanshuo", "10_dashi", "11_wangzhe", "chaoshen-673"};
    for (int t = 0; t < 12; ++t)
        ok = ok && BigBadge(ui + "common/big_dan/" + tiers[t] + ".png", t);
    return ok;
}

// The notice posters (ui/notice/1..5) and the guide's dots and next-page pictures
// (ui/new_guidelines/).
bool Notice(const std::string& dir, int n) {
    Canvas c(680, 340);
    // Each poster moves 0.19 around the colour circle from 0.55, wrapping at 1: n = 3 gives 0.12.
    const float h = std::fmod(0.55f + n * 0.19f, 1.0f);
    c.Paint([](float x, float y) { return RoundedBox(x, y, 340, 170, 338, 168, 18); },
            [h](float x, float y) {
                return Mix(Hue(h, 0.55f, 0.95f), Hue(h, 0.8f, 0.45f), (x * 0.3f + y) / 440);
            });
    for (int i = 0; i < 6; ++i) {
        // Six discs 100 pixels apart, alternately at y = 250 and 190. i * 7 % 20 gives 0, 7, 14,
        // 1, 8, 15, so the radii vary between 26 and 41 without random numbers, and every run
        // draws the same poster.
        const float cx = 90.0f + i * 100.0f, cy = 250.0f - (i % 2) * 60.0f, r = 26.0f + (i * 7 % 20);
        c.Paint([cx, cy, r](float x, float y) { return Circle(x, y, cx, cy, r); },
                [h, i](float, float) { return Hue(std::fmod(h + 0.1f * i, 1.0f), 0.35f, 1.0f); });
    }
    c.Paint([](float x, float y) { return RoundedBox(x, y, 340, 90, 240, 40, 14); },
            [](float, float) {
                return Rgba{1, 1, 1, 0.85f};
            });
    // The poster's number is shown as n dots centred on x = 340: n = 2 puts them at 318 and 362.
    // They lie on the white plate painted just before.
    for (int i = 0; i < n; ++i)
        c.Paint([i, n](float x, float y) { return Circle(x, y, 340 + (i - (n - 1) / 2.0f) * 44, 90, 14); },
                [h](float, float) { return Hue(h, 0.8f, 0.6f); });
    return c.Save(dir + "/ui/notice/" + std::to_string(n) + ".png");
}

bool Guidelines(const std::string& dir) {
    bool ok = true;
    for (const bool on : {true, false}) {
        Canvas c(20, 20);
        c.Paint([](float x, float y) { return Circle(x, y, 10, 10, 9); },
                [on](float, float) {
                    return on ? Rgba{1, 0.8f, 0.25f, 1} : Rgba{0.55f, 0.58f, 0.65f, 1};
                });
        // The unlit name has the digit 0 before "ff", not a letter; retyping it would produce a
        // different file.
        ok = ok && c.Save(dir + "/ui/new_guidelines/" + (on ? "guidelines-on" : "guidelines-0ff") + ".png");
    }
    // Two versions of one button: a yellow one with two arrows for the next page, and a green one
    // with a single mark for the last page, saved as start.png.
    for (const bool last : {false, true}) {
        Canvas c(180, 60);
        FramedBox(c, 180, 60, 14, 3, {0.45f, 0.25f, 0.05f, 1},
                  last ? Rgba{0.5f, 0.95f, 0.5f, 1} : Rgba{1, 0.85f, 0.35f, 1},
                  last ? Rgba{0.2f, 0.6f, 0.25f, 1} : Rgba{0.9f, 0.55f, 0.1f, 1});
        if (last)
            c.Paint(
                [](float x, float y) {
                    // A diamond around (90, 30), 14 pixels to each side and about 23 up and down,
                    // with its right tip cut off at x = 100.
                    return std::max(std::abs(x - 90) + std::abs(y - 30) * 0.6f - 14, x - 100);
                },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        else
            for (float ax : {80.0f, 100.0f})
                c.Paint(
                    [ax](float x, float y) {
                        // A triangle pointing right: its flat side is at ax - 8, about 19 pixels
                        // above and below the middle, and its tip is near ax + 13. With ax = 80
                        // and 100 the two make a double arrow.
                        return std::max(std::abs(y - 30) + (x - ax) * 0.9f - 12, ax - 8 - x);
                    },
                    [](float, float) {
                        return Rgba{1, 1, 1, 1};
                    });
        ok = ok && c.Save(dir + "/ui/new_guidelines/" + (last ? "start" : "xiayiye") + ".png");
    }
    return ok;
}

bool Popups(const std::string& dir) {
    for (const char* sub : {"/ui/notice", "/ui/new_guidelines"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir + sub, ec);
    }
    // Neither Guidelines nor Notice creates a folder, so both must run after the loop above.
    bool ok = Guidelines(dir);
    for (int n = 1; n <= 5; ++n)
        ok = ok && Notice(dir, n);
    return ok;
}

}  // namespace

// A skin's figure: a round body of the skin's colour with two eyes (a flare: a ring of light).
bool Figure(const std::string& path, float hue, bool flare) {
    Canvas c(128, 128);
    if (flare) {
        // abs folds the disc's distance around its rim, and subtracting 10 leaves a ring from
        // radius 36 to 56. The middle stays transparent so that something can be seen through it.
        c.Paint([](float x, float y) { return std::abs(Circle(x, y, 64, 64, 46)) - 10; },
                [hue](float x, float y) {
                    // The second hue is not wrapped. That holds for the hues Shop passes, of which
                    // the largest is 0.85 and gives 0.95; a hue above 0.9 would need fmod.
                    return Mix(Hue(hue, 0.7f, 1.0f), Hue(hue + 0.1f, 0.4f, 1.0f), (x + y) / 256);
                });
        return c.Save(path);
    }
    c.Paint([](float x, float y) { return Circle(x, y, 64, 70, 48); },
            [hue](float, float y) { return Mix(Hue(hue, 0.45f, 1.0f), Hue(hue, 0.75f, 0.7f), y / 128); });
    for (float ex : {48.0f, 80.0f}) {
        c.Paint([ex](float x, float y) { return Circle(x, y, ex, 58, 9); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        // Each pupil sits two pixels right of and below the middle of its eye, so the figure looks
        // to one side.
        c.Paint([ex](float x, float y) { return Circle(x, y, ex + 2, 60, 4); },
                [](float, float) {
                    return Rgba{0.1f, 0.1f, 0.15f, 1};
                });
    }
    return c.Save(path);
}

// A quality frame: a coloured border around a clear middle.
bool Frame(const std::string& path, Rgba colour) {
    Canvas c(210, 250);
    // The rim of the box thickened by 3 on both sides, a band 6 pixels wide. The box is 4 pixels
    // in from the canvas edge, which leaves one pixel for the smoothing.
    c.Paint([](float x, float y) { return std::abs(RoundedBox(x, y, 105, 125, 101, 121, 16)) - 3; },
            [colour](float, float) { return colour; });
    return c.Save(path);
}

// An ability icon: a disc of the ability's colour with a light mark.
bool Ability(const std::string& path, float hue) {
    Canvas c(56, 56);
    c.Paint([](float x, float y) { return Circle(x, y, 28, 28, 25); },
            [hue](float, float y) { return Mix(Hue(hue, 0.6f, 1.0f), Hue(hue, 0.9f, 0.6f), y / 56); });
    // A rounded square 20 pixels across, at alpha 0.6 so that the disc's colour shows through.
    c.Paint([](float x, float y) { return RoundedBox(x, y, 28, 28, 10, 10, 4); },
            [](float, float) {
                return Rgba{1, 1, 1, 0.6f};
            });
    return c.Save(path);
}

// The shop's pictures, under ui/: skin and flare figures, the fragments, quality frames, ability
// icons, the owned badge, the small currency badges and the coin packs.
bool Shop(const std::string& dir) {
    for (const char* sub : {"/ui/hero_skin", "/ui/dazzle_light", "/ui/debris", "/ui/common/qulity",
                            "/ui/gaming", "/ui/mall", "/ui/end", "/ui/currency"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir + sub, ec);
    }
    const std::string ui = dir + "/ui/";
    // A skin's place in the list sets its hue in the loop below, so new names belong at the end if
    // the others are to keep their colours. The bound of 22 has to match the length.
    const char* skins[] = {"xiaolan",  "tiepiren", "xiaohuang",  "qingwazai", "xiongben",   "daidaixiong",
                           "renzhe",   "haidao",   "yuhangyuan", "chushi",    "qishi",      "moshushi",
                           "xiaochou", "niuzai",   "wushi",      "jiangshi",  "longbaobao", "shengdan",
                           "yutu",     "caishen",  "nianshou",   "xiongmao"};
    bool ok = true;
    for (int i = 0; i < 22; ++i)
        ok = ok && Figure(ui + "hero_skin/" + skins[i] + ".png", std::fmod(i * 0.137f, 1.0f), false);
    const char* flares[] = {"shadow_fire",    "shadow_ice",  "shadow_thunder",
                            "shadow_rainbow", "shadow_star", "shadow_dark"};
    // Matched to flares by index; both lists and the loop's bound of 6 must stay the same length.
    const float flareHues[] = {0.03f, 0.55f, 0.15f, 0.85f, 0.12f, 0.72f};
    for (int i = 0; i < 6; ++i)
        ok = ok && Figure(ui + "dazzle_light/" + flares[i] + ".png", flareHues[i], true);
    // xiaohuang and mofapai are also written by Activity. main runs Shop afterwards, so the hues
    // from this loop are the ones that remain on disk: xiaohuang, index 6, ends at 0.038 and not
    // at 0.14.
    const char* pieces[] = {"lanqiu",   "zuqiu",       "baozouxiaoji", "tantiaoqingwa", "zhifiji",
                            "tiepiren", "xiaohuang",   "qingwazai",    "xiongben",      "daidaixiong",
                            "jichemao", "shaizi",      "majiang",      "mofapai",       "nanguotou",
                            "chetai",   "shayudaodan", "bodongquan"};
    for (int i = 0; i < 18; ++i)
        ok = ok && Piece(ui + "debris/" + pieces[i] + ".png", std::fmod(i * 0.173f, 1.0f));
    const Rgba frames[] = {
        {0.35f, 0.80f, 0.35f, 1}, {0.30f, 0.55f, 1.0f, 1}, {0.70f, 0.35f, 0.95f, 1}, {1.0f, 0.70f, 0.15f, 1}};
    // The files count from 1 while the array counts from 0: frames[0] becomes quality_1.png.
    for (int i = 0; i < 4; ++i)
        ok = ok && Frame(ui + "common/qulity/quality_" + std::to_string(i + 1) + ".png", frames[i]);
    const char* abilities[] = {"hp", "speed", "attack", "scope", "distance", "defense"};
    // Goes with abilities index by index.
    const float abilityHues[] = {0.0f, 0.33f, 0.08f, 0.75f, 0.55f, 0.62f};
    for (int i = 0; i < 6; ++i)
        ok = ok && Ability(ui + "gaming/attribute_" + abilities[i] + ".png", abilityHues[i]);
    ok = ok &&
         Box(ui + "mall/havd_bg.png", 160, 40, 12, {0.10f, 0.40f, 0.15f, 1}, {0.40f, 0.85f, 0.45f, 1},
             {0.20f, 0.60f, 0.28f, 1}) &&
         Piece(ui + "mall/debris_t.png", 0.58f) && Gem(ui + "mall/diamond_m.png") &&
         Coin(ui + "end/coin.png");
    for (int i = 1; i <= 6; ++i)
        ok = ok && Coin(ui + "currency/gold_" + std::to_string(i) + ".png") &&
             Gem(ui + "currency/diamond_" + std::to_string(i) + ".png");
    return ok && Axe(ui + "currency/iron_axe.png", {0.55f, 0.55f, 0.60f, 1});
}

// The chat screens' sex badges, under ui/common/common: a blue and a pink dot with a white core.
bool SexBadges(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir + "/ui/common/common", ec);
    bool ok = true;
    // Spelling out std::pair gives every element of the braced list one type, which the loop needs
    // to deduce it.
    for (const auto& [name, colour] :
         {std::pair{"boy", Rgba{0.30f, 0.60f, 1.0f, 1}}, std::pair{"girl", Rgba{1.0f, 0.45f, 0.70f, 1}}}) {
        Canvas c(24, 24);
        c.Paint([](float x, float y) { return Circle(x, y, 12, 12, 11); },
                [colour](float, float) { return colour; });
        c.Paint([](float x, float y) { return Circle(x, y, 12, 12, 5); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        ok = ok && c.Save(dir + "/ui/common/common/" + name + ".png");
    }
    return ok;
}

// A five-pointed star filling a square of side `size`.
bool Star(const std::string& path, int size, Rgba fill, Rgba edge) {
    Canvas c(size, size);
    // Everything scales with size: at 40 the points reach 18.8 pixels from the middle and the
    // notches 8.8.
    const float mid = size / 2.0f, outer = size * 0.47f, inner = size * 0.22f;
    // Returns a distance function for the star scaled by grow. The inner lambda copies its values,
    // so it remains valid after this call returns.
    const auto star = [mid, outer, inner](float grow) {
        return [=](float x, float y) {
            const float dx = x - mid, dy = mid - y;
            const float angle = std::atan2(dx, dy);  // 0 at the top point
            // The squared cosine is 1 at the top and every 72 degrees from there, which makes the
            // five points, and 0 halfway between, at 36 degrees, which makes the notches. The
            // radius below follows it in a smooth curve.
            const float wave = std::pow(std::abs(std::cos(2.5f * angle)), 2.0f);
            return std::hypot(dx, dy) - (inner + (outer - inner) * wave) * grow;
        };
    };
    c.Paint(star(1.0f), [edge](float, float) { return edge; });
    // At 0.8 of the size the fill leaves the edge colour showing as an outline, wider at the
    // points than in the notches.
    c.Paint(star(0.8f), [fill](float, float) { return fill; });
    return c.Save(path);
}

// The rank screen's pictures, under ui/ranklist: the tab buttons, the icons of the fans and score
// lists, and the lit and grey stars of the profile's tiers.
bool RankList(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir + "/ui/ranklist", ec);
    const std::string ui = dir + "/ui/ranklist/";
    const Rgba gold{0.95f, 0.80f, 0.35f, 1}, dark{0.10f, 0.12f, 0.22f, 1};
    // The tabs use the same colours as Activity's options buttons, and both stars differ just in
    // colour, so a lit one can replace a grey one in place.
    bool ok =
        Box(ui + "new_list_on.png", 200, 58, 14, gold, {1.0f, 0.70f, 0.25f, 1}, {0.90f, 0.45f, 0.10f, 1}) &&
        Box(ui + "new_list_off.png", 200, 58, 14, dark, {0.45f, 0.50f, 0.62f, 1}, {0.30f, 0.34f, 0.45f, 1}) &&
        Star(ui + "xxing.png", 40, {1.0f, 0.85f, 0.20f, 1}, {0.75f, 0.50f, 0.05f, 1}) &&
        Star(ui + "hui_xx.png", 40, {0.55f, 0.57f, 0.62f, 1}, {0.35f, 0.37f, 0.42f, 1});
    for (const auto& [name, colour] : {std::pair{"fans-685", Rgba{1.0f, 0.42f, 0.62f, 1}},
                                       std::pair{"score-685", Rgba{0.30f, 0.75f, 1.0f, 1}}}) {
        Canvas c(64, 64);
        c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 29); },
                [colour](float, float) {
                    // The rim is the colour taken 35 percent towards black: a red of 1.0 becomes
                    // 0.65.
                    return Mix(colour, {0, 0, 0, 1}, 0.35f);
                });
        c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 23); },
                [colour](float x, float y) {
                    // Starts 35 percent towards white at the upper left and reaches the plain
                    // colour where x + y = 80.
                    return Mix(Mix(colour, {1, 1, 1, 1}, 0.35f), colour, (x + y - 20) / 60);
                });
        ok = ok && c.Save(ui + name + ".png");
    }
    return ok;
}

// A five-pointed star (lit: gold; unlit: grey) for the tier screen.
bool TierStar(const std::string& path, bool lit) {
    Canvas c(48, 48);
    auto star = [](float x, float y) {
        const float dx = x - 24, dy = 25 - y;  // y up
        const float angle = std::atan2(dx, dy);
        const float r = std::hypot(dx, dy);
        const float sector = 2.0f * 3.14159265f / 5.0f;
        // Folds any direction onto the nearest point of the star, giving -36 to 36 degrees from
        // it. At 100 degrees, (100 + 36) mod 72 - 36 = 28, which is the distance from the point at
        // 72.
        const float a = std::fmod(std::abs(angle) + sector / 2.0f, sector) - sector / 2.0f;
        const float inner = 9.0f, outer = 22.0f;
        const float t = std::abs(a) / (sector / 2.0f);
        // The radius falls evenly from 22 at a point (t = 0) to 9 in a notch (t = 1). Unlike the
        // cosine in Star, this gives nearly straight sides.
        return r - (outer + (inner - outer) * t);
    };
    c.Paint(star, [lit](float, float) {
        return lit ? Rgba{0.55f, 0.35f, 0.0f, 1} : Rgba{0.25f, 0.25f, 0.3f, 1};
    });
    // The added 2.5 pulls the outline inwards, leaving the darker star from the first Paint as a
    // rim.
    c.Paint([star](float x, float y) { return star(x, y) + 2.5f; },
            [lit](float, float y) {
                return lit ? Mix({1.0f, 0.95f, 0.45f, 1}, {1.0f, 0.70f, 0.10f, 1}, y / 48)
                           : Mix({0.70f, 0.72f, 0.78f, 1}, {0.50f, 0.52f, 0.58f, 1}, y / 48);
            });
    return c.Save(path);
}

// An arrow up (green) or down (red) for the tier move (the rising one, which the tier screen's
// template shows, is kept in assets/ so that it is in a bundle).
bool TierArrow(const std::string& path, bool up) {
    Canvas c(64, 64);
    auto arrow = [up](float x, float y) {
        const float yy = up ? y : 64 - y;  // drawn pointing up, mirrored for down
        // A triangle with its tip at y = 6 that spreads 0.95 pixels to each side per row, and a
        // flat base at y = 34.
        const float head = std::max(std::abs(x - 32) - (yy - 6) * 0.95f, yy - 34);
        // The shaft starts at y = 33, one row above the base of the head, so that the union shows
        // no seam.
        const float shaft = RoundedBox(x, yy, 32, 46, 9, 13, 2);
        return std::min(head, shaft);
    };
    // The gradient uses the real y and not the mirrored one, so both arrows are lightest at the
    // top.
    c.Paint(arrow, [up](float, float y) {
        return up ? Mix({0.55f, 1.0f, 0.55f, 1}, {0.15f, 0.65f, 0.25f, 1}, y / 64)
                  : Mix({1.0f, 0.55f, 0.45f, 1}, {0.80f, 0.15f, 0.10f, 1}, y / 64);
    });
    return c.Save(path);
}

// The battle's pictures: the mini-map of Map3, the tier screen's stars and falling mark, the result
// panel's revive buttons and the item skills' button pictures. (The medals of places 1 to 3 are kept
// in assets/, so that the rank list finds them in a bundle of the content itself.)
bool Battle(const std::string& dir) {
    for (const char* sub :
         {"/ui/gaming", "/ui/common/common", "/ui/period_of", "/ui/killed", "/ui/skillprop"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir + sub, ec);
    }
    const std::string ui = dir + "/ui/";
    bool ok = true;
    {
        // The map seen from afar: sky, hills, the floor and the platforms of the Map3 scene.
        Canvas c(240, 120);
        c.Paint([](float x, float y) { return RoundedBox(x, y, 120, 60, 119, 59, 10); },
                [](float, float y) {
                    return Mix({0.45f, 0.70f, 0.95f, 0.85f}, {0.75f, 0.88f, 1.0f, 0.85f}, y / 120);
                });
        c.Paint(
            [](float x, float y) {
                // Fills everything below the wave y = 80 + 12 * sin(x / 20), which moves between
                // 68 and 92. The max with a slightly smaller box keeps the hills inside the sky's
                // rounded corners.
                return std::max(RoundedBox(x, y, 120, 60, 117, 57, 9), 80 - y + 12 * std::sin(x / 20));
            },
            [](float, float) {
                return Rgba{0.45f, 0.65f, 0.40f, 0.8f};
            });
        c.Paint([](float x, float y) { return RoundedBox(x, y, 120, 108, 114, 6, 3); },
                [](float, float) {
                    return Rgba{0.35f, 0.55f, 0.25f, 1};
                });
        // Centre x, centre y and half width of each platform; all are 6 pixels high. The first
        // covers x = 16 to 64 and y = 77 to 83. The layout is symmetrical around x = 120.
        for (const auto& [px, py, w] : {std::tuple{40.0f, 80.0f, 24.0f}, std::tuple{200.0f, 80.0f, 24.0f},
                                        std::tuple{120.0f, 62.0f, 28.0f}, std::tuple{60.0f, 40.0f, 20.0f},
                                        std::tuple{180.0f, 40.0f, 20.0f}})
            c.Paint([px = px, py = py, w = w](float x, float y) { return RoundedBox(x, y, px, py, w, 3, 2); },
                    [](float, float) {
                        return Rgba{0.55f, 0.40f, 0.25f, 1};
                    });
        ok = ok && c.Save(ui + "gaming/map3.png");
    }
    ok = ok && TierStar(ui + "period_of/duan_xx.png", true) &&
         TierStar(ui + "period_of/duan_00.png", false) &&
         TierArrow(ui + "period_of/period_falling.png", false) &&
         Box(ui + "common/common/button_hole_2.png", 220, 70, 16, {0.10f, 0.30f, 0.60f, 1},
             {0.45f, 0.80f, 1.0f, 1}, {0.15f, 0.50f, 0.90f, 1}) &&
         Box(ui + "killed/huidd1.png", 220, 70, 16, {0.25f, 0.25f, 0.28f, 1}, {0.62f, 0.63f, 0.66f, 1},
             {0.42f, 0.43f, 0.46f, 1});
    // The numbers go into the file names, but hue and shape come from the index. Putting one in
    // the middle changes the look of all that follow, and the loop's bound of 14 must match the
    // count.
    const int skills[] = {902, 903, 904, 905, 906, 907, 909, 913, 915, 916, 917, 919, 920, 921};
    for (int i = 0; i < 14; ++i) {
        Canvas c(96, 96);
        const float h = std::fmod(i * 0.071f + 0.05f, 1.0f);
        c.Paint([](float x, float y) { return Circle(x, y, 48, 48, 44); },
                [h](float, float y) { return Mix(Hue(h, 0.55f, 1.0f), Hue(h, 0.85f, 0.55f), y / 96); });
        c.Paint(
            [i](float x, float y) {
                // The multiplier 3, 4 or 5 sets how many lobes the mark has. It has to be a whole
                // number so that the outline closes smoothly on the left, where atan2 jumps from
                // pi to -pi.
                const float a = std::atan2(y - 48, x - 48) * (3 + i % 3);
                // Lets the radius swing between 16 and 28 around the circle.
                return Circle(x, y, 48, 48, 22 + 6 * std::cos(a));
            },
            [](float, float) {
                return Rgba{1, 1, 1, 0.85f};
            });
        ok = ok && c.Save(ui + "skillprop/" + std::to_string(skills[i]) + ".png");
    }
    return ok;
}

// The profile's pictures, under ui/userinfo: its page tabs and the tier and record buttons, each lit
// and dark (the screen writes the words over them), the frame of the chosen portrait and the
// portrait behind an empty seat; the coin, medal and follow icons other lists use, under
// ui/common/common and ui/end; the blue hole button and the share code's square.
bool UserInfo(const std::string& dir) {
    std::error_code ec;
    for (const char* sub :
         {"/ui/userinfo", "/ui/common/common", "/ui/common/button", "/ui/common/qr", "/ui/end"})
        std::filesystem::create_directories(dir + sub, ec);
    const std::string ui = dir + "/ui/";
    const Rgba gold{0.95f, 0.80f, 0.35f, 1}, dark{0.10f, 0.12f, 0.22f, 1};
    bool ok = true;
    for (const char* name : {"home_page", "game", "duanwei_button", "data_button"}) {
        ok = ok &&
             Box(ui + "userinfo/" + name + "_on.png", 200, 58, 14, gold, {1.0f, 0.70f, 0.25f, 1},
                 {0.90f, 0.45f, 0.10f, 1}) &&
             Box(ui + "userinfo/" + name + "_off.png", 200, 58, 14, dark, {0.45f, 0.50f, 0.62f, 1},
                 {0.30f, 0.34f, 0.45f, 1});
    }
    {
        Canvas c(96, 96);
        c.Paint(
            [](float x, float y) {
                // Negating the inner box's distance turns it inside out, so the max keeps what is
                // in the outer box but not in the inner one: a frame 6 pixels wide with a
                // transparent middle for the portrait.
                return std::max(RoundedBox(x, y, 48, 48, 47, 47, 14), -RoundedBox(x, y, 48, 48, 41, 41, 10));
            },
            [](float, float) {
                return Rgba{1.0f, 0.85f, 0.25f, 1};
            });
        ok = ok && c.Save(ui + "userinfo/photo_selected.png");
    }
    {
        Canvas c(96, 96);
        c.Paint([](float x, float y) { return RoundedBox(x, y, 48, 48, 46, 46, 14); },
                [](float, float y) {
                    return Mix(Rgba{0.55f, 0.58f, 0.66f, 1}, Rgba{0.35f, 0.38f, 0.46f, 1}, y / 96);
                });
        // A head and the top of a large circle below it, joined by min. They are painted in one go
        // because they share one colour.
        c.Paint([](float x, float y) { return std::min(Circle(x, y, 48, 38, 16), Circle(x, y, 48, 98, 34)); },
                [](float, float) {
                    return Rgba{0.85f, 0.87f, 0.92f, 1};
                });
        ok = ok && c.Save(ui + "userinfo/user_011.png");
    }
    const std::pair<const char*, Rgba> medals[] = {{"gold", {1.0f, 0.80f, 0.20f, 1}},
                                                   {"silver", {0.80f, 0.82f, 0.88f, 1}},
                                                   {"copper", {0.85f, 0.52f, 0.30f, 1}}};
    for (const auto& [name, colour] : medals) {
        Canvas c(64, 64);
        c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 29); },
                [colour](float, float) {
                    return Mix(colour, {0, 0, 0, 1}, 0.35f);
                });
        c.Paint([](float x, float y) { return Circle(x, y, 32, 32, 23); },
                [colour](float x, float y) {
                    return Mix(Mix(colour, {1, 1, 1, 1}, 0.35f), colour, (x + y - 20) / 60);
                });
        // One canvas is saved under the same name into two folders; the second write is skipped if
        // the first fails.
        ok = ok && c.Save(ui + "common/common/" + name + ".png") && c.Save(ui + "end/" + name + ".png");
    }
    for (const auto& [name, colour] :
         {std::pair{"boy", Rgba{0.30f, 0.60f, 1.0f, 1}}, std::pair{"girl", Rgba{1.0f, 0.45f, 0.70f, 1}}}) {
        Canvas c(24, 24);
        c.Paint([](float x, float y) { return Circle(x, y, 12, 12, 11); },
                [colour](float, float) { return colour; });
        c.Paint([](float x, float y) { return Circle(x, y, 12, 12, 5); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        ok = ok && c.Save(ui + "end/" + name + ".png");
    }
    {
        Canvas c(48, 48);  // a heart: two circles over a turned square
        const auto heart = [](float x, float y) {
            // A square standing on its corner around (24, 22). Dividing by sqrt(2) makes 13 the
            // true distance to its sides, so its lowest point is near y = 40.4.
            const float diamond = (std::abs(x - 24) + std::abs(y - 22)) / 1.4142f - 13;
            // The max cuts off the square's upper corner above y = 14, which would otherwise stick
            // out between the two round lobes.
            return std::min({Circle(x, y, 16, 18, 10), Circle(x, y, 32, 18, 10), std::max(diamond, 14 - y)});
        };
        c.Paint(heart, [](float, float) { return Rgba{1.0f, 0.35f, 0.50f, 1}; });
        ok = ok && c.Save(ui + "common/common/focus_on.png");
    }
    ok = ok && Box(ui + "common/button/button_hole_blue.png", 160, 56, 16, {0.10f, 0.25f, 0.55f, 1},
                   {0.45f, 0.70f, 1.0f, 1}, {0.20f, 0.45f, 0.90f, 1});
    {
        Canvas c(128, 128);  // a code-like square of cells
        c.Paint([](float x, float y) { return RoundedBox(x, y, 64, 64, 63, 63, 4); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        c.Paint(
            [](float x, float y) {
                // Divides the picture into 16 by 16 cells of 8 pixels. The truncated pixel centre
                // decides the cell, so all pixels of a cell agree.
                const int cx = static_cast<int>(x) / 8, cy = static_cast<int>(y) / 8;
                // Marks three of the four corners, which get a line and a dot in place of the
                // scattered cells.
                const bool corner = (cx < 5 && cy < 5) || (cx > 10 && cy < 5) || (cx < 5 && cy > 10);
                // Outside the corners a fixed sum decides: cell (6, 6) gives 42 + 78 + 36 = 156,
                // divisible by 3, so dark, while (5, 6) gives 143 and stays white. The pattern
                // comes from position alone and is the same in every run.
                const bool on = corner ? (cx % 10 == 0 || cx % 10 == 4 || cy % 10 == 0 || cy % 10 == 4 ||
                                          ((cx % 11 == 2 || cx == 13) && (cy % 11 == 2 || cy == 13)))
                                       : ((cx * 7 + cy * 13 + cx * cy) % 3 == 0);
                // Returns plain inside or outside instead of a distance: Cover turns -1 into 1 and
                // 1 into 0, so the cells have hard edges. The outermost ring of cells is left
                // white as a margin.
                return (x > 8 && y > 8 && x < 120 && y < 120 && on) ? -1.0f : 1.0f;
            },
            [](float, float) {
                return Rgba{0.05f, 0.05f, 0.08f, 1};
            });
        ok = ok && c.Save(ui + "common/qr/qr.png");
    }
    return ok;
}

// The neutral picture the templates' images share (assets/Atlas/Common/icon.png is this drawing):
// a light rounded panel with a soft rim, shaded from top to bottom, so that each image's own colour
// tints it into a framed window, a button or a small mark.
bool SharedPanel(const std::string& dir) {
    Canvas c(256, 256);
    // The colours are near white because a tint multiplies them: white takes the tint as it is,
    // and the darker rim and lower part keep the shading visible.
    FramedBox(c, 256, 256, 14, 4, {0.62f, 0.64f, 0.70f, 1}, {1.0f, 1.0f, 1.0f, 1}, {0.84f, 0.86f, 0.90f, 1});
    return c.Save(dir + "/icon.png");
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <folder>\n");
        // A wrong call exits with 2, which tells it apart from the 1 of a failed write.
        return 2;
    }
    const std::string dir = argv[1];
    // The && runs the groups in this order and stops at the first failure, leaving the files
    // written so far in place. Panel saves straight into dir before any group creates folders, so
    // dir must exist beforehand. Shop has to stay after Activity for its versions of the fragments
    // they both write to be kept.
    const bool ok = Panel(dir) && Button(dir) && Icons(dir) && Title(dir) && Lobby(dir) && Activity(dir) &&
                    Shop(dir) && Popups(dir) && SexBadges(dir) && RankList(dir) && Battle(dir) &&
                    UserInfo(dir) && SharedPanel(dir);
    return ok ? 0 : 1;
}
