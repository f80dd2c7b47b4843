// Small shared helpers: the wall-clock time stamp, the share screenshot, host answers that are not
// cached (see PlatformUtils.h for the failure rules), and a few general tools: the serialising deep
// copy, text digests, picture scaling, the screenshot routine and the fixed-point conversions.
//
// Thread: main thread only, except Clone, the digests, ScaleTexture and the fixed-point pair,
// which keep no state and may run on any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Routine.h"
#include "engine/render/RenderTypes.h"

// A type Clone can copy: one the JSON library can write out and read back into the same type
// (numbers, booleans, strings, the standard containers and optionals of such types, and types
// with to_json / from_json functions).
template <class T>
concept Serialisable = std::copy_constructible<T> && requires(const T& value, const nlohmann::json& json) {
    nlohmann::json(value);
    { json.get<T>() } -> std::same_as<T>;
};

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

    // A deep copy made by serialising obj to a byte buffer (CBOR) and reading it back: the copy
    // shares nothing with obj, and holds exactly what the type's serialisation writes (a member
    // its to_json leaves out comes back as from_json makes it). A serialisation that throws is a
    // programming error and propagates.
    template <Serialisable T>
    static T Clone(const T& obj) {
        const std::vector<std::uint8_t> stream = nlohmann::json::to_cbor(nlohmann::json(obj));
        return nlohmann::json::from_cbor(stream).get<T>();
    }

    // The MD5 of the text's bytes (UTF-8) as 32 lower-case hexadecimal characters.
    static std::string GetMD5Str(std::string_view str);
    // The SHA-1 of the text's bytes (UTF-8) as 40 lower-case hexadecimal characters.
    static std::string SHA1Encrypt(std::string_view EncryptText);

    // A new picture of the given size and the source's pixel format, each pixel (x, y) sampled
    // bilinearly from the source at (x / targetWidth, y / targetHeight); see
    // engine/render/PictureScale.h for the sampling. None (null) when the source is empty or a
    // size is not positive.
    static std::shared_ptr<engine::Sprite> ScaleTexture(const engine::Sprite& source, int targetWidth,
                                                        int targetHeight);
    static std::optional<engine::RgbPicture> ScaleTexture(const engine::RgbPicture& source, int targetWidth,
                                                          int targetHeight);

    // A routine (start it with Component::StartRoutine): captures the whole screen at once to
    // persistent data + "/screenshot.png" (a relative file name lands in the persistent folder, as
    // on a device; the path is logged, a failed capture logged as an error), then waits 1 s of
    // game time before it ends.
    static engine::Routine ScreenshotEnumerator();

    // The fixed-point pair (foundation/FixedPoint.h, Q31.32): the hash code of the fixed-point
    // number made from val, and the double of the fixed-point number whose raw value is val.
    static std::int32_t Double2FixedPoint(double val);
    static double FixedPoint2Float(std::int64_t val);
};
