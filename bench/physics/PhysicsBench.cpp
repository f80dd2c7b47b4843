// The battle's physics load: 8 actors (a body, a box and a trigger child each, walking and jumping),
// 40 bouncing bullets (continuous circles) and a map of 200 static colliders, stepped at 50 Hz with
// the contact callbacks dispatched. One iteration is one engine frame of 20 ms, that is one fixed
// step; the counter "share_of_33ms_frame_pct" is what 50 Hz costs a 30 FPS frame (5/3 steps).
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "platform/dispatch/MainThreadDispatcher.h"

namespace {

using engine::Vector2;

std::uint32_t g_Seed = 1;
std::uint32_t Next() {
    g_Seed = g_Seed * 1664525u + 1013904223u;
    return g_Seed >> 8;
}

// Walks an actor left and right and jumps now and then, like key frames would.
class Walker : public engine::Component, public engine::Contact2DReceiver {
public:
    engine::Rigidbody2D* body = nullptr;
    int contacts = 0;

protected:
    void FixedUpdate() override {
        const float dir = static_cast<float>(static_cast<int>(Next() % 3) - 1);
        const Vector2 v = body->Velocity();
        body->SetVelocity({dir * 6.0f, Next() % 40 == 0 ? 17.0f : v.y});
    }
    void OnCollisionEnter2D(const engine::Collision2D&) override { ++contacts; }
    void OnCollisionStay2D(const engine::Collision2D& c) override {
        contacts += static_cast<int>(c.contacts.size());
    }
    void OnTriggerEnter2D(const engine::Collision2D&) override { ++contacts; }
};

// Puts a bullet back at the top when it has fallen out or come to rest.
class Bouncer : public engine::Component, public engine::Contact2DReceiver {
public:
    engine::Rigidbody2D* body = nullptr;

protected:
    void FixedUpdate() override {
        const engine::Vector3 p = GetTransform().Position();
        const Vector2 v = body->Velocity();
        if (p.y < -5.0f || (v.x * v.x + v.y * v.y) < 0.5f) {
            GetTransform().SetPosition({static_cast<float>(Next() % 90) - 45.0f, 20.0f, 0.0f});
            body->SetVelocity({static_cast<float>(Next() % 30) - 15.0f, 0.0f});
        }
    }
    void OnCollisionEnter2D(const engine::Collision2D&) override {}
};

engine::BoxCollider2D* StaticBox(const std::string& name, Vector2 center, Vector2 size, int layer) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition({center.x, center.y, 0.0f});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    return box;
}

// The scene: layers Actor 8, Ground 9, Bullet 10, Bridge 11.
void BuildBattle() {
    g_Seed = 1;
    StaticBox("floor", {0.0f, -0.5f}, {100.0f, 1.0f}, 9);
    engine::GameObject* level = engine::GameObject::Create("level");
    level->SetLayer(9);
    level->AddComponent<engine::EdgeCollider2D>()->SetPoints({{-50, 30}, {-50, 0}, {50, 0}, {50, 30}});
    int colliders = 2;
    // Platforms, steps and bridges scattered over the map up to 200 colliders.
    for (int i = 0; colliders < 200; ++i, ++colliders) {
        const float x = -48.0f + static_cast<float>((i * 37) % 96);
        const float y = 2.0f + static_cast<float>((i * 13) % 18);
        engine::BoxCollider2D* box =
            StaticBox("platform", {x, y}, {2.0f + (i % 4), 0.5f}, i % 7 == 0 ? 11 : 9);
        box->SetIsTrigger(i % 7 == 0);
    }
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* actor = engine::GameObject::Create("actor");
        actor->SetLayer(8);
        actor->GetTransform().SetPosition({-40.0f + 10.0f * i, 1.0f, 0.0f});
        auto* rb = actor->AddComponent<engine::Rigidbody2D>();
        rb->SetFreezeRotation(true);
        rb->SetGravityScale(4.5f);
        actor->AddComponent<engine::BoxCollider2D>()->SetSize({0.8f, 1.2f});
        actor->AddComponent<Walker>()->body = rb;
        engine::GameObject* trigger = engine::GameObject::Create("trigger", &actor->GetTransform());
        trigger->SetLayer(8);
        auto* t = trigger->AddComponent<engine::BoxCollider2D>();
        t->SetSize({1.0f, 1.4f});
        t->SetIsTrigger(true);
    }
    for (int i = 0; i < 40; ++i) {
        engine::GameObject* bullet = engine::GameObject::Create("bullet");
        bullet->SetLayer(10);
        bullet->GetTransform().SetPosition({-45.0f + 2.2f * i, 15.0f + (i % 5), 0.0f});
        auto* rb = bullet->AddComponent<engine::Rigidbody2D>();
        rb->SetCollisionDetection(engine::CollisionDetectionMode2D::Continuous);
        rb->SetVelocity({static_cast<float>(Next() % 30) - 15.0f, 0.0f});
        auto* circle = bullet->AddComponent<engine::CircleCollider2D>();
        circle->SetRadius(0.2f);
        circle->SetBounciness(0.8f);
        bullet->AddComponent<Bouncer>()->body = rb;
    }
    engine::Physics2D::IgnoreLayerCollision(10, 10);  // bullets pass each other
}

void BM_BattleStepAt50Hz(benchmark::State& state) {
    platform::MainThreadDispatcher dispatcher;
    engine::Engine engine(&dispatcher);
    BuildBattle();
    for (int i = 0; i < 100; ++i)  // settle: actors land, bullets spread
        engine.Tick(engine::Engine::kFixedDeltaTime);
    for (auto _ : state)
        engine.Tick(engine::Engine::kFixedDeltaTime);
    // seconds per step * 5/3 steps per frame / (1/30 s per frame) * 100, as an inverted rate.
    state.counters["share_of_33ms_frame_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / (5.0 / 3.0 * 30.0 * 100.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BattleStepAt50Hz)->Unit(benchmark::kMicrosecond);

// The queries a battle step makes on top: one explosion scan and one box cast and one circle cast
// of robot perception per actor.
void BM_BattleQueriesPerStep(benchmark::State& state) {
    platform::MainThreadDispatcher dispatcher;
    engine::Engine engine(&dispatcher);
    BuildBattle();
    for (int i = 0; i < 100; ++i)
        engine.Tick(engine::Engine::kFixedDeltaTime);
    const std::uint32_t actors = 1u << 8;
    const std::uint32_t solid = (1u << 9) | (1u << 11);
    std::size_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            const Vector2 at{-40.0f + 10.0f * i, 1.0f};
            found += engine::Physics2D::OverlapCircleAll(at, 2.0f, actors).size();
            found += engine::Physics2D::BoxCast(at, {0.8f, 1.2f}, 0.0f, {1.0f, 0.0f}, 5.0f, solid) ? 1 : 0;
            found += engine::Physics2D::CircleCastAll(at, 0.5f, {0.0f, -1.0f}, 10.0f, solid).size();
        }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_BattleQueriesPerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
