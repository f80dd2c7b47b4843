#include "foundation/Utils.h"

#include <any>
#include <array>
#include <chrono>

#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"

std::int64_t Utils::GetTimeStamp() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Utils::Capture(engine::Camera* camera1, engine::Camera* camera2, const engine::RectInt& rect) {
    engine::Ref<engine::Camera> first(camera1);
    engine::Ref<engine::Camera> second(camera2);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        "Textures/ui/common/qr/qr.png", [first, second, rect](std::shared_ptr<engine::Sprite>) {
            const std::array<engine::Camera*, 2> cameras{first.Get(), second.Get()};
            std::string error;
            const auto picture = engine::CaptureCameras(cameras, rect, &error);
            const std::string path = engine::Application::PersistentDataPath() + "/screenshot.png";
            if (!picture || !engine::SavePng(*picture, path, &error)) {
                engine::Log::Error("screenshot failed: " + error);
                return;
            }
            engine::Log::Info(path);
            EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, ScreenTypes::share, std::any{});
        });
}

std::optional<std::string> Utils::GetChannel() {
    return PlatformUtils::CallJavaStaticString("getChannel");
}

std::optional<std::string> Utils::GetIMEI() {
    return PlatformUtils::CallJavaStaticString("getIMEI");
}
