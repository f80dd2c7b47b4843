/*
 * Draws fills, lines, quads and triangles through one SDL renderer whose target is a window or a
 * memory surface. A frame runs from BeginFrame through the clip and draw calls to Present. Draws
 * that carry a picture get their texture from TextureFor, which uploads on first use and then
 * answers from the cache. SDL keeps draw state between calls: blending stays on except inside
 * Clear, and each textured draw sets the texture's tint itself. The two Open functions build a
 * device step by step and leave the destructor to undo a partly built one.
 */
#include "engine/render/SdlRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// OpenWindow clamps the asked size into 1..kMaxSide, while OpenSoftware refuses a size outside it.
constexpr int kMaxSide = 16384;

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 + 0.5 = 128. Values above 1 saturate
// at 255. NaN must be caught first, because clamp would let it through to the integer cast.
Uint8 Channel(float v) {
    if (!(v > 0.0f))  // NaN too
        return 0;
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

// Textures by the address of their picture. The weak pointer does not keep the picture alive; it
// tells whether the address still belongs to the picture that was uploaded. The cache owns the raw
// textures, so an entry's texture must be destroyed before the entry is erased.
struct SdlRenderDevice::TextureCache {
    struct Entry {
        std::weak_ptr<const Sprite> picture;
        SDL_Texture* texture = nullptr;
    };
    std::unordered_map<const Sprite*, Entry> entries;

    void DropExpired() {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.picture.expired()) {
                SDL_DestroyTexture(it->second.texture);
                // erase returns the next entry, so the iterator advances by hand only when an
                // entry stays.
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    void DropAll() {
        for (auto& [key, entry] : entries)
            SDL_DestroyTexture(entry.texture);
        entries.clear();
    }
};

SdlRenderDevice::SdlRenderDevice() : m_Textures(std::make_unique<TextureCache>()) {}

// The order matters: textures belong to the renderer, and the renderer draws into the window or
// surface, so each goes before what it depends on. The null checks let this run on a device whose
// opening failed halfway.
SdlRenderDevice::~SdlRenderDevice() {
    m_Textures->DropAll();
    if (m_Renderer)
        SDL_DestroyRenderer(m_Renderer);
    if (m_Window)
        SDL_DestroyWindow(m_Window);
    if (m_Surface)
        SDL_FreeSurface(m_Surface);
    if (m_OwnsVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::OpenWindow(const WindowOptions& options,
                                                             std::string* error) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(error, fmt::format("no display: {}", SDL_GetError()));
        return nullptr;
    }
    // Set as soon as the start succeeds, so that each later failure return stops the subsystem
    // through the destructor. SDL counts the starts, so other open windows keep theirs.
    device->m_OwnsVideo = true;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    device->m_Window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::clamp(options.width, 1, kMaxSide),
                                        std::clamp(options.height, 1, kMaxSide), flags);
    if (!device->m_Window) {
        Fail(error, fmt::format("cannot open the window: {}", SDL_GetError()));
        return nullptr;
    }
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    device->m_Renderer = SDL_CreateRenderer(device->m_Window, -1, SDL_RENDERER_ACCELERATED | vsync);
    // The second try asks for SDL's software renderer, without the vsync flag.
    if (!device->m_Renderer)
        device->m_Renderer = SDL_CreateRenderer(device->m_Window, -1, SDL_RENDERER_SOFTWARE);
    if (!device->m_Renderer) {
        Fail(error, fmt::format("cannot draw into the window: {}", SDL_GetError()));
        return nullptr;
    }
    // Fills and lines use this mode; textures carry their own, set in TextureFor.
    SDL_SetRenderDrawBlendMode(device->m_Renderer, SDL_BLENDMODE_BLEND);
    device->RefreshSize();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(device->m_Renderer, &info) == 0)
        Log::Info(fmt::format("render: window {}x{} drawn by \"{}\"", device->m_Width, device->m_Height,
                              info.name));
    return device;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::OpenSoftware(int width, int height, std::string* error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Fail(error, fmt::format("picture size {}x{} refused", width, height));
        return nullptr;
    }
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    // No alpha in the target: pictures are opaque in the end, and blending onto XRGB is the fast path.
    device->m_Surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!device->m_Surface) {
        Fail(error, fmt::format("cannot make a {}x{} surface: {}", width, height, SDL_GetError()));
        return nullptr;
    }
    // The renderer only borrows the surface, so the device keeps it and frees it after the
    // renderer.
    device->m_Renderer = SDL_CreateSoftwareRenderer(device->m_Surface);
    if (!device->m_Renderer) {
        Fail(error, fmt::format("cannot make a software renderer: {}", SDL_GetError()));
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(device->m_Renderer, SDL_BLENDMODE_BLEND);
    device->m_Width = width;
    device->m_Height = height;
    return device;
}

void SdlRenderDevice::RefreshSize() {
    int w = 0, h = 0;
    // A failed query or an empty output keeps the last good size.
    if (SDL_GetRendererOutputSize(m_Renderer, &w, &h) == 0 && w > 0 && h > 0) {
        m_Width = w;
        m_Height = h;
    }
}

// Includes the textures of freed pictures until the next BeginFrame drops them.
std::size_t SdlRenderDevice::TextureCount() const {
    return m_Textures->entries.size();
}

// A window may have been resized since the last frame, while a surface keeps its size. The clip is
// reset so that one left from the previous frame does not cut this one.
void SdlRenderDevice::BeginFrame() {
    if (m_Window)
        RefreshSize();
    m_Textures->DropExpired();
    SetClip(std::nullopt);
}

void SdlRenderDevice::SetClip(const std::optional<RectInt>& rect) {
    // Kept because Clear chooses its method by whether a clip is set.
    m_Clip = rect;
    if (!rect) {
        SDL_RenderSetClipRect(m_Renderer, nullptr);
        return;
    }
    const SDL_Rect r{rect->x, rect->y, std::max(rect->width, 0), std::max(rect->height, 0)};
    SDL_RenderSetClipRect(m_Renderer, &r);
}

void SdlRenderDevice::Clear(Color color) {
    ++m_Stats.fills;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
    if (!m_Clip) {
        SDL_RenderClear(m_Renderer);
        return;
    }
    // SDL_RenderClear ignores the clip rectangle: overwrite the clip area instead.
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
    const SDL_Rect r{m_Clip->x, m_Clip->y, m_Clip->width, m_Clip->height};
    SDL_RenderFillRect(m_Renderer, &r);
    // FillRect and DrawLine count on blending and do not set it themselves.
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderDevice::FillRect(const Rect& rect, Color color) {
    ++m_Stats.fills;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRectF(m_Renderer, &r);
}

void SdlRenderDevice::DrawLine(Vector2 from, Vector2 to, Color color) {
    ++m_Stats.lines;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLineF(m_Renderer, from.x, from.y, to.x, to.y);
}

// Returns null when the picture has no usable pixels or SDL cannot make the texture. The failed
// entry is erased, so the next draw tries again. The picture must not be null.
void* SdlRenderDevice::TextureFor(const std::shared_ptr<const Sprite>& picture) {
    auto& entry = m_Textures->entries[picture.get()];
    if (entry.texture && !entry.picture.expired())
        return entry.texture;
    if (entry.texture)  // the address of a freed picture, reused
        SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    entry.picture = picture;
    const int w = picture->Width(), h = picture->Height();
    // Four bytes per pixel are read below, so a 2x2 picture needs at least 16.
    if (w < 1 || h < 1 || picture->Rgba().size() < static_cast<std::size_t>(w) * h * 4) {
        m_Textures->entries.erase(picture.get());
        return nullptr;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) {
        Log::Warning(fmt::format("render: cannot make a texture of \"{}\" ({}x{}): {}", picture->Name(), w, h,
                                 SDL_GetError()));
        m_Textures->entries.erase(picture.get());
        return nullptr;
    }
    const std::uint8_t* rgba = picture->Rgba().data();
    // ARGB8888 is defined on the 32-bit value, not on byte order, so shifts give the right layout
    // on any machine: bytes 10 20 30 FF (hex) become FF102030.
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < argb.size(); ++i, rgba += 4)
        argb[i] = (std::uint32_t(rgba[3]) << 24) | (std::uint32_t(rgba[0]) << 16) |
                  (std::uint32_t(rgba[1]) << 8) | rgba[2];
    SDL_UpdateTexture(texture, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    entry.texture = texture;
    ++m_Stats.uploads;
    return texture;
}

// Takes the cheapest way that fits the corners: a straight blit, a rotated blit, or two triangles.
// A missing picture or texture draws nothing and is not counted.
void SdlRenderDevice::DrawQuad(const std::shared_ptr<const Sprite>& picture, const RectInt& source,
                               const std::array<Vector2, 4>& corners, Color tint) {
    if (!picture)
        return;
    auto* texture = static_cast<SDL_Texture*>(TextureFor(picture));
    if (!texture)
        return;
    ++m_Stats.quads;
    const SDL_Color c = ToSdl(tint);
    const auto& [tl, tr, br, bl] = corners;
    const bool axisAligned = tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x;
    if (axisAligned) {
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const SDL_Rect src{source.x, source.y, source.width, source.height};
        // The target needs a positive size, so mirrored corners are sorted and the mirroring moves
        // into the flip flags: with tl.x 300 and tr.x 200 the target starts at 200, is 100 wide
        // and is flipped horizontally.
        const SDL_FRect dst{std::min(tl.x, tr.x), std::min(tl.y, bl.y), std::abs(tr.x - tl.x),
                            std::abs(bl.y - tl.y)};
        int flip = SDL_FLIP_NONE;
        if (tr.x < tl.x)
            flip |= SDL_FLIP_HORIZONTAL;
        if (bl.y < tl.y)
            flip |= SDL_FLIP_VERTICAL;
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(m_Renderer, texture, &src, &dst);  // the software renderer's plain blit
        else
            SDL_RenderCopyExF(m_Renderer, texture, &src, &dst, 0.0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // A turned rectangle: rotated blit (mirrored when its corners run the other way round).
    const Vector2 e1 = tr - tl, e2 = bl - tl;
    const float w = e1.Magnitude(), h = e2.Magnitude();
    // With y down, an unmirrored quad gives a positive value: e1 (10, 0) and e2 (0, 5) give 50. A
    // mirrored one gives a negative value.
    const float cross = e1.x * e2.y - e1.y * e2.x;
    // The dot product over w * h is the cosine of the corner angle, so this accepts corners within
    // about 0.06 degrees of square. Quads with a zero side go on to the triangles.
    if (w > 0.0f && h > 0.0f && std::abs(e1.x * e2.x + e1.y * e2.y) <= 1e-3f * w * h) {
        // In a mirrored quad, e2 is a clockwise quarter turn from -e1, not from e1. Rotating by
        // -e1 therefore puts the picture's down side right, and the horizontal flip puts left and
        // right back.
        const Vector2 top = cross < 0.0f ? e1 * -1.0f : e1;
        // With y down, positive angles turn clockwise, as SDL expects: top (0, 10) gives 90.
        const double degrees = std::atan2(top.y, top.x) * 180.0 / 3.14159265358979323846;
        const Vector2 centre = (tl + br) * 0.5f;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const SDL_Rect src{source.x, source.y, source.width, source.height};
        // The rectangle before rotation; SDL turns it about its middle because no centre is
        // passed.
        const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        SDL_RenderCopyExF(m_Renderer, texture, &src, &dst, degrees, nullptr,
                          cross < 0.0f ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    // Sheared: two triangles.
    const float pw = static_cast<float>(picture->Width()), ph = static_cast<float>(picture->Height());
    // Source pixels become fractions of the whole picture: x 64 and width 32 in a picture 128 wide
    // give 0.5 to 0.75.
    const float u0 = source.x / pw, u1 = (source.x + source.width) / pw;
    const float v0 = source.y / ph, v1 = (source.y + source.height) / ph;
    SDL_Vertex v[4] = {{{tl.x, tl.y}, c, {u0, v0}},
                       {{tr.x, tr.y}, c, {u1, v0}},
                       {{br.x, br.y}, c, {u1, v1}},
                       {{bl.x, bl.y}, c, {u0, v1}}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // The tint travels in the vertex colours here, so the texture's own is set to neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(m_Renderer, texture, v, 4, kIndices, 6);
}

void SdlRenderDevice::DrawTriangles(const std::shared_ptr<const Sprite>& picture,
                                    std::span<const Vertex> vertices, std::span<const int> indices) {
    // One index out of range drops the whole list before anything is uploaded or counted.
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
            return;
    if (indices.size() < 3)
        return;
    // Without a picture the triangles are drawn in plain vertex colours. A picture that yields no
    // texture draws nothing instead.
    SDL_Texture* texture = nullptr;
    if (picture) {
        texture = static_cast<SDL_Texture*>(TextureFor(picture));
        if (!texture)
            return;
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    std::vector<SDL_Vertex> out;
    out.reserve(vertices.size());
    for (const Vertex& v : vertices)
        out.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    // Leftover indices that do not fill a triangle are cut: 8 become 6.
    const int count = static_cast<int>(indices.size() / 3 * 3);
    m_Stats.triangles += count / 3;
    SDL_RenderGeometry(m_Renderer, texture, out.data(), static_cast<int>(out.size()), indices.data(), count);
}

// A surface has nothing to show, so the software device only makes SDL carry out its queued draws.
void SdlRenderDevice::Present() {
    ++m_Stats.frames;
    if (m_Window)
        SDL_RenderPresent(m_Renderer);
    else
        SDL_RenderFlush(m_Renderer);
}

// The rectangle must lie wholly inside the output; it is not cut to fit. For a window, read before
// Present, since SDL does not promise the back buffer's contents afterwards.
std::optional<RgbPicture> SdlRenderDevice::ReadPixels(const RectInt& rect, std::string* error) {
    if (rect.Empty() || rect.x < 0 || rect.y < 0 || rect.x + rect.width > m_Width ||
        rect.y + rect.height > m_Height) {
        Fail(error, fmt::format("the rectangle {},{} {}x{} is not inside the {}x{} output", rect.x, rect.y,
                                rect.width, rect.height, m_Width, m_Height));
        return std::nullopt;
    }
    RgbPicture picture;
    picture.width = rect.width;
    picture.height = rect.height;
    picture.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height * 3);
    const SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFlush(m_Renderer);
    // A row stride of width * 3 leaves no padding, which is the layout RgbPicture::At expects.
    if (SDL_RenderReadPixels(m_Renderer, &r, SDL_PIXELFORMAT_RGB24, picture.pixels.data(), rect.width * 3) !=
        0) {
        Fail(error, fmt::format("cannot read the pixels: {}", SDL_GetError()));
        return std::nullopt;
    }
    return picture;
}

}  // namespace engine
