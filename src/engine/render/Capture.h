// Capture: cameras drawn into one picture, read back as RGB, and PNG files of such pictures.
//
// A capture draws on its own software surface the size of the Screen, so it needs no window and
// works the same in headless runs and in tests. The cameras draw in the order given, each clearing
// its viewport as its clear flags say (an interface camera that clears nothing draws over the
// world camera before it), each with the overlays bound to it; the surface starts black.
//
// Thread: main thread only (it draws the scene). Files are written whole: a temporary file next to
// the target is renamed over it, so a failed save leaves an earlier file untouched.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/render/RenderTypes.h"

namespace engine {

class Camera;

// Draws cameras (null entries skipped) and returns the pixels of rect (screen pixels, origin at
// the lower-left corner). None (and *error) when rect is empty or not inside the screen, or the
// surface cannot be made.
std::optional<RgbPicture> CaptureCameras(std::span<Camera* const> cameras, const RectInt& rect,
                                         std::string* error);
// The whole screen as a frame draws it: every camera by depth, then the overlays bound to none.
std::optional<RgbPicture> CaptureScreen(std::string* error);

// Writes picture as an 8-bit RGB PNG file. False (and *error) when it cannot be written.
bool SavePng(const RgbPicture& picture, const std::string& path, std::string* error);
// Reads a PNG file as RGB (alpha dropped). None (and *error) when it is missing or not a PNG.
std::optional<RgbPicture> LoadPng(const std::string& path, std::string* error);

}  // namespace engine
