// One frame of the engine's loop over 10,000 objects with one updating component each.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

// Measures the engine's per-object overhead with a component that does almost nothing: it moves
// its object along x by the frame's time. One benchmark ticks a standing population built before
// the timing starts. The other creates and destroys its objects inside the timed loop and then
// ticks, so that frame counts too.
class Spinner : public engine::Component {
protected:
    void Update() override {
        engine::Transform& t = GetTransform();
        engine::Vector3 p = t.LocalPosition();
        p.x += engine::Time::DeltaTime();
        t.SetLocalPosition(p);
    }
};

void BM_FrameOver10kObjects(benchmark::State& state) {
    engine::Engine engine;
    const int parents = 100;
    for (int i = 0; i < parents; ++i) {
        engine::GameObject* parent = engine::GameObject::Create("group");
        // Each group takes 10,000 / 100 = 100 children; the groups themselves carry no spinner.
        for (int k = 0; k < 10'000 / parents; ++k)
            engine::GameObject::Create("obj", &parent->GetTransform())->AddComponent<Spinner>();
    }
    engine.Tick(1.0f / 30.0f);  // the Starts
    for (auto _ : state)
        engine.Tick(1.0f / 30.0f);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_FrameOver10kObjects)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroy1kObjects(benchmark::State& state) {
    engine::Engine engine;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            engine::GameObject* o = engine::GameObject::Create("tmp");
            o->AddComponent<Spinner>();
            engine::Object::Destroy(o);
        }
        engine.Tick(1.0f / 30.0f);
    }
}
BENCHMARK(BM_CreateAndDestroy1kObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
