// The UI toolkit's per-frame work: laying out and hit-testing a screen of 500 widgets, building its
// draw list, and scrolling a recycled list of 10,000 rows.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "platform/dispatch/MainThreadDispatcher.h"

namespace {

using engine::Vector2;

// Times the UI system in three ways: layout with a ray cast over a static screen, draw list
// building over the same screen, and whole engine frames while a pooled list scrolls. This helper
// makes each widget as a child object with a sized rect transform, and the fixture supplies the
// engine and root canvas they hang under. The first two benchmarks call the UI system directly
// after one untimed layout, while the scrolling one goes through the engine's tick.
engine::GameObject* Rect(const char* name, engine::Transform& parent, Vector2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, &parent);
    o->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    return o;
}

// 100 rows in a vertical layout, each a horizontal row of an icon, a name, a score and a button
// with its label: 500 graphics, 300 of them texts in Chinese and Latin.
void BuildScreen(engine::Canvas& canvas) {
    engine::GameObject* list = Rect("List", canvas.GetTransform(), {1000, 700});
    auto* column = list->AddComponent<engine::VerticalLayoutGroup>();
    column->SetChildForceExpandHeight(false);
    // Row heights and gaps add up to 100 * 60 + 99 * 2 = 6198, far more than the list's own height
    // of 700.
    column->SetSpacing(2);
    for (int i = 0; i < 100; ++i) {
        engine::GameObject* row = Rect("Row", list->GetTransform(), {1000, 60});
        row->AddComponent<engine::Image>();
        auto* line = row->AddComponent<engine::HorizontalLayoutGroup>();
        line->SetChildForceExpandWidth(false);
        line->SetSpacing(10);
        Rect("Icon", row->GetTransform(), {50, 50})->AddComponent<engine::Image>();
        auto* name = Rect("Name", row->GetTransform(), {300, 40})->AddComponent<engine::Text>();
        name->SetText("玩家" + std::to_string(i) + " <color=#ff0000>VIP</color>");
        name->SetFontSize(22);
        auto* score = Rect("Score", row->GetTransform(), {150, 40})->AddComponent<engine::Text>();
        // Scores run from 0 to 99 * 1234 = 122166, so the texts differ in length from one to six
        // digits.
        score->SetText(std::to_string(i * 1234));
        score->SetFontSize(20);
        engine::GameObject* button = Rect("Follow", row->GetTransform(), {120, 44});
        // The button object adds no graphic of its own, so a row counts five: its background,
        // icon, name, score and label.
        button->AddComponent<engine::Button>();
        auto* label = Rect("Label", button->GetTransform(), {120, 44})->AddComponent<engine::Text>();
        label->SetText("关注");
        label->SetRaycastTarget(false);
    }
}

// Members are built in declaration order and destroyed in reverse, so the dispatcher exists before
// the engine that takes its address and outlives it.
struct Fixture {
    platform::MainThreadDispatcher dispatcher;
    engine::Engine engine{&dispatcher};
    engine::Canvas* canvas = nullptr;
    Fixture() {
        engine::RegisterUIComponents();
        engine::Screen::SetSize(1280, 720);
        canvas = engine::Canvas::CreateRootCanvas();
    }
};

void BM_Layout500WidgetsAndHitTest(benchmark::State& state) {
    Fixture f;
    BuildScreen(*f.canvas);
    engine::UISystem& ui = engine::UISystem::Get();
    ui.Layout();  // the texts measure once; later frames reuse their layout
    float y = 100.0f;
    for (auto _ : state) {
        ui.Layout();
        auto hits = ui.RaycastAll({640.0f, y});
        benchmark::DoNotOptimize(hits);
        // Moves the ray down the screen so that it does not keep testing one spot: 100, 107 and so
        // on to 604, the first value above 600, then back to 100.
        y = y > 600.0f ? 100.0f : y + 7.0f;
    }
    state.counters["graphics"] = static_cast<double>(ui.GraphicCount());
}
BENCHMARK(BM_Layout500WidgetsAndHitTest)->Unit(benchmark::kMicrosecond);

void BM_DrawList500Widgets(benchmark::State& state) {
    Fixture f;
    BuildScreen(*f.canvas);
    engine::UISystem& ui = engine::UISystem::Get();
    // Laid out once beforehand, so the loop times draw list building alone on an unchanged screen.
    ui.Layout();
    for (auto _ : state) {
        const engine::UIDrawList& list = ui.BuildDrawList();
        benchmark::DoNotOptimize(list.items.size());
    }
}
BENCHMARK(BM_DrawList500Widgets)->Unit(benchmark::kMicrosecond);

void BM_Scroll10kRecycledRows(benchmark::State& state) {
    Fixture f;
    engine::GameObject* view = Rect("Scroll View", f.canvas->GetTransform(), {600, 600});
    view->AddComponent<engine::Image>();
    view->AddComponent<engine::Mask>();
    engine::GameObject* content = Rect("Content", view->GetTransform(), {0, 0});
    auto* rect = engine::GetRectTransform(*content);
    // Both anchors lie on the view's top edge and the pivot is at the top, so the content hangs
    // from there, and its zero width delta makes it as wide as the view.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->SetContent(rect);
    scroll->SetHorizontal(false);
    engine::GameObject* rowTemplate = Rect("Row", f.canvas->GetTransform(), {600, 80});
    rowTemplate->AddComponent<engine::Image>();
    Rect("Label", rowTemplate->GetTransform(), {500, 40})->AddComponent<engine::Text>()->SetFontSize(22);
    // The row serves as a pattern only; inactive, it does not show up on the canvas itself.
    rowTemplate->SetActive(false);
    auto* list = view->AddComponent<engine::RecycledList>();
    list->SetRowTemplate(rowTemplate);
    list->SetRowHeight(80.0f);
    list->SetDataSource(10'000, [](engine::GameObject& row, int index) {
        // Finds the label by position, as the row's first child, so a child added ahead of it in
        // the template would break this lookup.
        row.GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::Text>()->SetText(
            "第 " + std::to_string(index) + " 行");
    });
    // The first frame, with the list's initial setup, stays outside the timing.
    f.engine.Tick(1.0f / 30.0f);
    // one frame: the list moves by a screenful step (a fast fling), rows are rebound, the frame runs
    float position = 1.0f;
    for (auto _ : state) {
        // The scroll range is 10,000 * 80 - 600 = 799,400 units, so a step of 0.003 is about 2398
        // units or 30 rows. The view shows about eight, so no row stays in sight from one frame to
        // the next. After some 333 frames the position returns to 1, the top.
        position -= 0.003f;
        if (position < 0.0f)
            position = 1.0f;
        scroll->SetVerticalNormalizedPosition(position);
        f.engine.Tick(1.0f / 30.0f);
    }
    // Reports how many row objects the list holds, to set against the 10,000 rows of data.
    state.counters["rows"] = static_cast<double>(list->PooledRowCount());
}
BENCHMARK(BM_Scroll10kRecycledRows)->Unit(benchmark::kMicrosecond);

}  // namespace
