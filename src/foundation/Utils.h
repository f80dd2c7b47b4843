// Small shared helpers: the wall-clock time stamp, the share screenshot, and host answers that are
// not cached (see PlatformUtils.h for the failure rules).
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/RenderTypes.h"

namespace engine {
class Camera;
}

class Utils {
public:
    Utils() = delete;
    // The current time as milliseconds since 1970-01-01 00:00 UTC.
    static std::int64_t GetTimeStamp();

    // The screenshot for sharing: once the sprite "Textures/ui/common/qr/qr.png" has loaded
    // (auto-release), draws the cameras that still exist (either may be null) into one picture,
    // keeps `rect` of it (screen pixels, origin lower left), writes it as PNG to persistent data +
    // "/screenshot.png" (the path is logged) and raises "ShowUI" with the share screen. A capture
    // that fails is logged and opens nothing. Works without a window.
    static void Capture(engine::Camera* camera1, engine::Camera* camera2, const engine::RectInt& rect);

    // The host's "getChannel", asked afresh on every call; none when the host fails.
    static std::optional<std::string> GetChannel();
    // The host's "getIMEI" (the device id); none when the host fails.
    static std::optional<std::string> GetIMEI();
};
