/*
 * Draws cameras into a software device and returns the pixels as RGB, three bytes each with no
 * padding between rows; it also saves and loads such pictures as PNG. CaptureCameras and
 * CaptureScreen both go through Draw, which opens a new device for each call. Failures come back
 * as false or an empty optional, with the reason in error when the caller passed a pointer.
 */
#include "engine/render/Capture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"

namespace engine {
namespace {

// Returns false so that a bool function can return the call directly; functions with an optional
// result ignore it and return nullopt.
bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

std::optional<RgbPicture> Draw(std::span<Camera* const> cameras, bool screenOverlays, const RectInt& rect,
                               std::string* error) {
    // The height also flips the rectangle for the read below: on a 600 pixel high screen, y 100
    // with height 50 starts at device row 600 - 100 - 50 = 450.
    const int w = Screen::Width(), h = Screen::Height();
    // Touching the border is allowed: on an 800 pixel wide screen, x 700 with width 100 passes and
    // width 101 does not.
    if (rect.Empty() || rect.x < 0 || rect.y < 0 || rect.x + rect.width > w || rect.y + rect.height > h) {
        Fail(error, fmt::format("the rectangle {},{} {}x{} is not inside the {}x{} screen", rect.x, rect.y,
                                rect.width, rect.height, w, h));
        return std::nullopt;
    }
    // The device has the full screen size even for a small rectangle, because cameras place their
    // viewports by the Screen size.
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::OpenSoftware(w, h, error);
    if (!device)
        return std::nullopt;
    // Parts that no camera covers stay black.
    device->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    RenderSystem::DrawCameras(*device, cameras, screenOverlays);
    device->Present();
    // Screen rectangles grow upwards from the lower-left corner; the device's rows run downwards.
    return device->ReadPixels({rect.x, h - rect.y - rect.height, rect.width, rect.height}, error);
}

}  // namespace

std::optional<RgbPicture> CaptureCameras(std::span<Camera* const> cameras, const RectInt& rect,
                                         std::string* error) {
    return Draw(cameras, false, rect, error);
}

std::optional<RgbPicture> CaptureScreen(std::string* error) {
    const std::vector<Camera*> cameras = Camera::AllCameras();
    return Draw(cameras, true, {0, 0, Screen::Width(), Screen::Height()}, error);
}

bool SavePng(const RgbPicture& picture, const std::string& path, std::string* error) {
    // SDL will read width * 3 bytes per row from the vector, so its size must match: a 4x2 picture
    // needs 24 bytes. The cast comes first so the product is not computed in int.
    if (picture.width < 1 || picture.height < 1 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3)
        return Fail(error, "the picture is empty or its pixels do not match its size");
    // The surface borrows the picture's pixels without copying them. The const_cast is only for
    // SDL's signature, as saving just reads them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.pixels.data()), picture.width,
                                           picture.height, 24, picture.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface)
        return Fail(error, fmt::format("cannot wrap the picture: {}", SDL_GetError()));
    // Writing beside the target and renaming keeps an existing picture at path intact when
    // encoding fails.
    const std::string temporary = path + ".tmp";
    const int written = IMG_SavePNG(surface, temporary.c_str());
    // Freed before the result is checked, so both outcomes release it; the borrowed pixels stay
    // with the picture.
    SDL_FreeSurface(surface);
    if (written != 0) {
        std::remove(temporary.c_str());
        return Fail(error, fmt::format("cannot write {}: {}", path, IMG_GetError()));
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return Fail(error, fmt::format("cannot write {}: {}", path, ec.message()));
    }
    return true;
}

std::optional<RgbPicture> LoadPng(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        Fail(error, fmt::format("cannot read {}: {}", path, IMG_GetError()));
        return std::nullopt;
    }
    // PNG files may load as palette or alpha surfaces; converting gives one layout for the copy
    // below and drops alpha.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) {
        Fail(error, fmt::format("cannot convert {}: {}", path, SDL_GetError()));
        return std::nullopt;
    }
    RgbPicture picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    picture.pixels.resize(static_cast<std::size_t>(rgb->w) * rgb->h * 3);
    SDL_LockSurface(rgb);
    // Copied row by row because SDL may pad rows: 5 pixels are 15 bytes, while the pitch may be
    // 16.
    for (int y = 0; y < rgb->h; ++y)
        std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * rgb->w * 3],
                    static_cast<const std::uint8_t*>(rgb->pixels) + static_cast<std::size_t>(y) * rgb->pitch,
                    static_cast<std::size_t>(rgb->w) * 3);
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return picture;
}

}  // namespace engine
