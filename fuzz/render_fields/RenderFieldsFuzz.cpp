// Camera and sprite fields from templates (inside downloaded bundles) applied, then a frame drawn
// with them and mapped between world and screen: no value of a field may crash or stall the frame.
//
// Input: a JSON object {"camera": {...fields...}, "sprite": {...fields...}, "point": [x, y, z]}.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        engine::Log::SetConsoleOutput(false);
        engine::RegisterRenderComponents();
        return true;
    }();
    (void)once;
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_object())
        return 0;
    engine::Engine engine;
    const auto& registry = engine::ComponentRegistry::Instance();
    auto* cameraObject = engine::GameObject::Create("Main Camera");
    auto* camera = static_cast<engine::Camera*>(
        registry.AddByName(*cameraObject, "Camera", doc.value("camera", nlohmann::json::object())));
    auto* spriteObject = engine::GameObject::Create("Sprite");
    auto* sprite = static_cast<engine::SpriteRenderer*>(
        registry.AddByName(*spriteObject, "SpriteRenderer", doc.value("sprite", nlohmann::json::object())));
    if (!camera || !sprite)
        return 0;
    sprite->SetSprite(std::make_shared<engine::Sprite>("p", 4, 4, std::vector<std::uint8_t>(64, 200)),
                      sprite->Region());
    engine::NullRenderDevice device(320, 200);
    engine::Camera* cameras[] = {camera};
    engine::RenderSystem::DrawCameras(device, cameras, true);
    const nlohmann::json point = doc.value("point", nlohmann::json::array({0, 0, 0}));
    if (point.is_array() && point.size() == 3 && point[0].is_number() && point[1].is_number() &&
        point[2].is_number()) {
        const engine::Vector3 p{point[0].get<float>(), point[1].get<float>(), point[2].get<float>()};
        (void)camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
    }
    (void)sprite->GetBounds();
    return 0;
}
