#include "StartScene.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/SpriteDecoder.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

#include "foundation/StartObjects.h"

namespace {

std::shared_ptr<engine::Sprite> LoadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::string error = "cannot read the file";
    auto sprite = bytes.empty() ? nullptr : engine::DecodePngSprite("title", bytes, &error);
    if (!sprite)
        engine::Log::Warning(fmt::format("client: no title picture {}: {}", path, error));
    return sprite;
}

}  // namespace

void BuildStartScene(engine::Scene& scene) {
    (void)scene;
    // 7.2 world units high: 100 pixels a unit in the 1280 x 720 window.
    auto* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(3.6f);
    camera->SetBackgroundColor({0.06f, 0.07f, 0.12f, 1.0f});

    if (auto picture = LoadPicture(engine::Application::DataPath() + "/Art/title.png")) {
        auto* title = engine::GameObject::Create("Title");
        title->GetTransform().SetPosition({0.0f, 0.8f, 0.0f});
        title->AddComponent<engine::SpriteRenderer>()->SetSprite(std::move(picture));
    }
    // The lobby loads this scene again after login and after every battle: the start objects (the
    // pump, the sound player, the start-up) are placed by the first load only, once per process.
    static bool placed = false;
    if (!placed) {
        placed = true;
        PlaceStartObjects();
    }

    auto* line = engine::GameObject::Create("Welcome");
    line->GetTransform().SetPosition({0.0f, -1.4f, 0.0f});
    auto* text = line->AddComponent<engine::TextRenderer>();
    text->SetText("欢迎来到竞技场 · Welcome to the arena");
    text->SetFontSize(40);
    text->SetColor({1.0f, 0.92f, 0.70f, 1.0f});
}
