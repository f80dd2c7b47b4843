// Pictures made in code for the render tests, and the engine with a known screen size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"

// A picture of w x h pixels, every pixel the given RGBA.
inline std::shared_ptr<engine::Sprite> SolidPicture(std::string name, int w, int h, std::uint8_t r,
                                                    std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return std::make_shared<engine::Sprite>(std::move(name), w, h, std::move(rgba));
}

// An engine whose screen is 200 x 100 pixels, with helpers to place cameras and sprites.
class RenderTest : public EngineTest {
public:
    RenderTest() { engine::Screen::SetSize(200, 100); }
    ~RenderTest() override {
        engine::Screen::ResetForTests();
        engine::SortingLayer::ResetToBuiltIn();
    }

    // A camera showing 20 x 10 world units around (x, y): 10 pixels per unit on the 200 x 100 screen.
    engine::Camera* MakeCamera(std::string name, float x = 0.0f, float y = 0.0f) {
        auto* object = engine::GameObject::Create(std::move(name));
        object->GetTransform().SetPosition({x, y, -10.0f});
        auto* camera = object->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5.0f);
        return camera;
    }
    // A sprite of picture at (x, y, z), one world unit per picture pixel.
    engine::SpriteRenderer* MakeSprite(std::string name, std::shared_ptr<const engine::Sprite> picture,
                                       float x, float y, float z = 0.0f) {
        auto* object = engine::GameObject::Create(std::move(name));
        object->GetTransform().SetPosition({x, y, z});
        auto* sprite = object->AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite(std::move(picture));
        sprite->SetPixelsPerUnit(1.0f);
        return sprite;
    }
};
