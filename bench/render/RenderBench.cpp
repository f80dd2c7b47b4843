// One frame through the software renderer at 1280 x 720: 1,000 sprites of the world under one camera
// and a canvas of 300 widgets over it (a framed picture each, a text label on every other one),
// drawn, then read back as a capture would. The frame budget at 30 FPS is 33 ms; the counter
// "percent_of_33ms" is the frame's share of it.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_ttf.h>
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
#include "engine/render/TextRaster.h"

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

struct Widget {
    engine::Rect box;
    std::shared_ptr<const engine::Sprite> label;
};

void BM_FrameOf1000SpritesAnd300Widgets(benchmark::State& state) {
    const int rotateEvery = static_cast<int>(state.range(0));  // 0: none rotated
    const int widgetCount = static_cast<int>(state.range(1));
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

    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 18);
    engine::TextRasterCache texts;
    const auto panel = Picture("panel", 128, 128, 200);
    std::vector<Widget> widgets;
    for (int i = 0; i < widgetCount; ++i) {
        const float x = static_cast<float>((i % 20) * 64), y = static_cast<float>((i / 20) * 48);
        widgets.push_back({{x + 2, y + 2, 60, 44}, nullptr});
        if (i % 2 == 0 && font)
            widgets.back().label = texts.Get(font, fmt::format("按钮 {}", i));
    }
    const std::uint64_t canvas =
        engine::RenderOverlays::Add([&](engine::RenderDevice& d, const engine::Camera* c) {
            if (c)
                return;
            for (const Widget& w : widgets) {
                d.DrawQuad(panel, {0, 0, 128, 128},
                           {engine::Vector2{w.box.x, w.box.y},
                            {w.box.XMax(), w.box.y},
                            {w.box.XMax(), w.box.YMax()},
                            {w.box.x, w.box.YMax()}},
                           {1, 1, 1, 0.9f});
                if (w.label) {
                    const float lw = static_cast<float>(w.label->Width()),
                                lh = static_cast<float>(w.label->Height());
                    d.DrawQuad(w.label, {0, 0, w.label->Width(), w.label->Height()},
                               {engine::Vector2{w.box.x + 4, w.box.y + 12},
                                {w.box.x + 4 + lw, w.box.y + 12},
                                {w.box.x + 4 + lw, w.box.y + 12 + lh},
                                {w.box.x + 4, w.box.y + 12 + lh}},
                               {0.1f, 0.1f, 0.1f, 1});
                }
            }
        });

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
    engine::RenderOverlays::Remove(canvas);
    texts.Clear();
    if (font)
        TTF_CloseFont(font);
    TTF_Quit();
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
