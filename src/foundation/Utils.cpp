/*
 * These static helpers hand their work to the engine, OpenSSL, FixedPoint or the Java host and
 * keep no state here between calls. The two digests share one hexadecimal routine and differ in
 * the hash they pass to it. Two screenshot paths write the same file name in the persistent
 * folder: Capture draws given cameras once a sprite has loaded and then raises ShowUI, while
 * ScreenshotEnumerator takes the whole screen and raises nothing.
 */
#include "foundation/Utils.h"

#include <any>
#include <array>
#include <chrono>

#include <openssl/evp.h>

#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/PictureScale.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/FixedPoint.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"

std::int64_t Utils::GetTimeStamp() {
    using namespace std::chrono;
    // Wall-clock time can jump either way when the system clock is set, so the difference of two
    // stamps is not a dependable duration.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Utils::Capture(engine::Camera* camera1, engine::Camera* camera2, const engine::RectInt& rect) {
    // The load may finish in a later frame, after a camera has been destroyed. The callback
    // therefore holds Refs, which then give null, and its own copy of rect, since the caller's may
    // be gone.
    engine::Ref<engine::Camera> first(camera1);
    engine::Ref<engine::Camera> second(camera2);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        "Textures/ui/common/qr/qr.png", [first, second, rect](std::shared_ptr<engine::Sprite>) {
            const std::array<engine::Camera*, 2> cameras{first.Get(), second.Get()};
            std::string error;
            const auto picture = engine::CaptureCameras(cameras, rect, &error);
            const std::string path = engine::Application::PersistentDataPath() + "/screenshot.png";
            // Without a picture the save is not tried, so error still holds the capture's message.
            if (!picture || !engine::SavePng(*picture, path, &error)) {
                engine::Log::Error("screenshot failed: " + error);
                return;
            }
            engine::Log::Info(path);
            // Raised after the PNG is written, since a failed capture or save has returned above.
            EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, ScreenTypes::share, std::any{});
        });
}

namespace {

std::string LowerHexDigest(std::string_view text, const EVP_MD* kind) {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, kind, nullptr);
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        // The high half comes first, so byte 0x3A gives "3a"; the 16 bytes of an MD5 become 32
        // characters.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

// The whole screen to persistent data + "/screenshot.png" (the path logged, a failure as an error).
void SaveScreenshot() {
    std::string error;
    const auto picture = engine::CaptureScreen(&error);
    const std::string path = engine::Application::PersistentDataPath() + "/screenshot.png";
    if (picture && engine::SavePng(*picture, path, &error))
        engine::Log::Info(path);
    else
        engine::Log::Error("screenshot failed: " + error);
}

// The screenshot routine's body. It is a member of a static object because clang 14, with the
// fuzz build's coverage and undefined-behaviour checks, cannot emit a coroutine that has no
// object parameter ("Cannot represent a difference across sections"); the object lives for the
// run and holds nothing.
struct ScreenshotRoutine {
    engine::Routine Run() const {
        SaveScreenshot();
        co_await engine::WaitSeconds(1.0f);
    }
};
const ScreenshotRoutine kScreenshotRoutine;

}  // namespace

std::string Utils::GetMD5Str(std::string_view str) {
    return LowerHexDigest(str, EVP_md5());
}

std::string Utils::SHA1Encrypt(std::string_view EncryptText) {
    return LowerHexDigest(EncryptText, EVP_sha1());
}

std::shared_ptr<engine::Sprite> Utils::ScaleTexture(const engine::Sprite& source, int targetWidth,
                                                    int targetHeight) {
    return engine::ScaleBilinear(source, targetWidth, targetHeight);
}

std::optional<engine::RgbPicture> Utils::ScaleTexture(const engine::RgbPicture& source, int targetWidth,
                                                      int targetHeight) {
    return engine::ScaleBilinear(source, targetWidth, targetHeight);
}

engine::Routine Utils::ScreenshotEnumerator() {
    // The coroutine frame refers to this object through its this pointer, so a local object here
    // would dangle once the routine resumed after its wait.
    return kScreenshotRoutine.Run();
}

std::int32_t Utils::Double2FixedPoint(double val) {
    // This is the 32-bit hash code, not the 64-bit raw value, so the result cannot be passed to
    // FixedPoint2Float to get val back.
    return FixedPoint::FromDouble(val).GetHashCode();
}

double Utils::FixedPoint2Float(std::int64_t val) {
    // With 32 fraction bits, raw 6442450944 stands for 1.5.
    return FixedPoint::FromRaw(val).ToDouble();
}

std::optional<std::string> Utils::GetChannel() {
    return PlatformUtils::CallJavaStaticString("getChannel");
}

std::optional<std::string> Utils::GetIMEI() {
    return PlatformUtils::CallJavaStaticString("getIMEI");
}
