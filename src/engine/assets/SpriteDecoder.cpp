/*
 * Decodes PNG bytes into a tightly packed RGBA sprite. DecodePngSprite first has CheckHeader read
 * the signature and size straight from the bytes, so a picture refused there never reaches
 * SDL_image. It then decodes, converts to one pixel format and copies the rows out, releasing the
 * reader and the first surface before it tests the result made from them.
 */
#include "engine/assets/SpriteDecoder.h"

#include <cstring>

#include <SDL_image.h>
#include <fmt/format.h>

namespace engine {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
    // Widened before the shift: a uint8_t promotes to int, where a byte of 0x80 or more shifted by
    // 24 would not fit. Bytes 0, 0, 1, 0 give 256.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool Fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

// Signature, then an IHDR chunk first with a sane size.
bool CheckHeader(const std::vector<std::uint8_t>& png, std::string* error) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8 of the signature plus a whole header chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. The fixed offsets below rely on this minimum.
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0) {
        return Fail(error, "not a PNG picture");
    }
    if (BigEndian32(&png[8]) != 13 || std::memcmp(&png[12], "IHDR", 4) != 0) {
        return Fail(error, "PNG without header chunk");
    }
    std::uint32_t width = BigEndian32(&png[16]);
    std::uint32_t height = BigEndian32(&png[20]);
    if (width == 0 || height == 0 || width > kMaxSpriteSide || height > kMaxSpriteSide) {
        return Fail(error, fmt::format("PNG size {}x{} refused", width, height));
    }
    // The rows are inflated from the file's bytes, and deflate expands at most about 1032 times: a
    // header that claims more pixels than the file can hold is refused before any allocation.
    const std::uint64_t rawBytes = (std::uint64_t(width) * 8 + 1) * height;  // up to 8 bytes a pixel
    if (rawBytes > std::uint64_t(1032) * png.size()) {
        return Fail(error,
                    fmt::format("PNG size {}x{} does not fit its {} bytes", width, height, png.size()));
    }
    return true;
}

}  // namespace

std::shared_ptr<Sprite> DecodePngSprite(std::string name, const std::vector<std::uint8_t>& png,
                                        std::string* error) {
    if (!CheckHeader(png, error)) {
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) {
        Fail(error, "cannot read PNG bytes");
        return nullptr;
    }
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) {
        Fail(error, fmt::format("PNG damaged: {}", IMG_GetError()));
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, so the rows can be
    // copied without swapping.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        Fail(error, fmt::format("PNG conversion failed: {}", SDL_GetError()));
        return nullptr;
    }
    const int width = rgba->w;
    const int height = rgba->h;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y) {
        // SDL may pad its rows, so source and target offsets can differ. At width 3 a row is 12
        // bytes; with a pitch of 16, row 1 is read from offset 16 and written to offset 12.
        std::memcpy(
            &pixels[static_cast<std::size_t>(y) * width * 4],
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return std::make_shared<Sprite>(std::move(name), width, height, std::move(pixels));
}

}  // namespace engine
