// One frame through the software renderer at 1280 x 720: 1,000 sprites of the world under one camera
// and a canvas of 300 interface widgets over it (a framed picture each, a text label on every other
// one; laid out and listed by the UI toolkit every frame),
// drawn, then read back as a capture would. The frame budget at 30 FPS is 33 ms; the counter
// "percent_of_33ms" is the frame's share of it.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"

namespace {

std::shared_ptr<engine::Sprite> Picture(const std::string& name, int w, int h, std::uint8_t tint) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = tint;
            p[2] = static_cast<std::uint8_t>(y * 255 / h);
            p[3] = (x + y) % 7 == 0 ? 128 : 255;
        }
    return std::make_shared<engine::Sprite>(name, w, h, std::move(rgba));
}

void BM_FrameOf1000SpritesAnd300Widgets(benchmark::State& state) {
    const int rotateEvery = static_cast<int>(state.range(0));  // 0: none rotated
    const int widgetCount = static_cast<int>(state.range(1));
    engine::RegisterUIComponents();
    engine::Engine engine;
    engine::Screen::SetSize(1280, 720);
    std::string error;
    auto device = engine::SdlRenderDevice::OpenSoftware(1280, 720, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::RenderSystem render(engine, std::move(device));

    auto* cameraObject = engine::GameObject::Create("SceneCamera");
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(3.6f);
    engine::Random::SetSeed(7);
    std::vector<std::shared_ptr<engine::Sprite>> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(Picture(fmt::format("p{}", i), 64, 64, static_cast<std::uint8_t>(i * 30)));
    for (int i = 0; i < 1000; ++i) {
        auto* o = engine::GameObject::Create("sprite");
        o->GetTransform().SetPosition(
            {engine::Random::Range(-6.0f, 6.0f), engine::Random::Range(-3.3f, 3.3f), 0.0f});
        if (rotateEvery > 0 && i % rotateEvery == 0)
            o->GetTransform().SetLocalEulerAngles({0, 0, engine::Random::Range(0.0f, 360.0f)});
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        s->SetSprite(pictures[i % pictures.size()]);
        s->SetSortingOrder(i % 5);
        s->SetFlipX(i % 3 == 0);
    }

    // The canvas: a framed picture per widget, a label on every other one.
    engine::Canvas* canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
    engine::InstallUI();
    const auto panel = Picture("panel", 128, 128, 200);
    for (int i = 0; i < widgetCount; ++i) {
        auto* o = engine::GameObject::Create("widget", &canvas->GetTransform());
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({60, 44});
        rect->SetAnchoredPosition({-608.0f + (i % 20) * 64.0f, 336.0f - (i / 20) * 48.0f});
        auto* image = o->AddComponent<engine::Image>();
        image->SetSprite(panel);
        image->SetColor({1, 1, 1, 0.9f});
        if (i % 2 == 0) {
            auto* label = engine::GameObject::Create("label", &o->GetTransform());
            label->AddComponent<engine::RectTransform>()->SetSizeDelta({60, 44});
            auto* text = label->AddComponent<engine::Text>();
            text->SetText(fmt::format("按钮 {}", i));
            text->SetFontSize(18);
            text->SetColor({0.1f, 0.1f, 0.1f, 1});
        }
    }

    engine.Tick(1.0f / 30.0f);  // Starts, first uploads
    render.Device().ResetStats();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        render.DrawFrame();
    const double frames = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / frames;
    state.counters["quads_per_frame"] = static_cast<double>(render.Device().Stats().quads) / frames;
    state.counters["percent_of_33ms"] = perFrame / 0.033 * 100.0;
    engine::UninstallUI();
}
// The frame as specified (every tenth sprite rotated, 300 widgets), then its parts for comparison.
BENCHMARK(BM_FrameOf1000SpritesAnd300Widgets)
    ->ArgNames({"rotate_every", "widgets"})
    ->Args({10, 300})
    ->Args({0, 300})
    ->Args({10, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
