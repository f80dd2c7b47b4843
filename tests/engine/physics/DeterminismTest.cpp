// The same scene and inputs over 1,000 fixed steps give the same state twice: positions, velocities,
// angles and the order of every contact callback, hashed.
#include <cstdint>
#include <cstring>

#include "engine/core/Transform.h"

#include "PhysicsFixture.h"

using engine::Rigidbody2D;
using engine::Vector2;

namespace {

// A 64-bit FNV-1a hash. The result depends on the order of the added values, so the same callbacks
// in another order give another hash.
class Hasher {
public:
    int count = 0;  // contact callbacks hashed
    void Add(std::uint64_t v) {
        // Takes the value byte by byte from the lowest up, by shifting, so the result does not
        // depend on the machine's byte order. The multiplication is meant to wrap modulo 2^64.
        for (int i = 0; i < 8; ++i) {
            m_Hash ^= (v >> (i * 8)) & 0xFFu;
            m_Hash *= 1099511628211ull;
        }
    }
    void Add(float f) {
        std::uint32_t bits;
        // Hashes the exact bits, without rounding or tolerance: a difference in the last bit of a
        // float, or 0.0 against -0.0, changes the hash. memcpy reads the bits without breaking the
        // aliasing rules.
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<std::uint64_t>(bits));
    }
    void Add(const std::string& s) {
        // The step through unsigned char keeps a negative char from being sign-extended to 64
        // bits, so the hash is the same whether char is signed or not.
        for (char c : s)
            Add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    }
    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 14695981039346656037ull;
};

// Hashes every callback it receives, in order.
class HashingReceiver : public engine::Component, public engine::Contact2DReceiver {
public:
    // Not owned, and used by Note without a null check, so it has to be set before the first step.
    // The receivers of one run share one Hasher, which puts their callbacks into a single
    // sequence.
    Hasher* hasher = nullptr;
    void OnCollisionEnter2D(const engine::Collision2D& c) override { Note(1, c); }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Note(2, c); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Note(3, c); }
    void OnTriggerEnter2D(const engine::Collision2D& c) override { Note(4, c); }
    void OnTriggerStay2D(const engine::Collision2D& c) override { Note(5, c); }
    void OnTriggerExit2D(const engine::Collision2D& c) override { Note(6, c); }

private:
    // The kind number from 1 to 6 separates the callbacks. The receiver's own name goes in before
    // the other object's, so the two sides of one contact hash differently.
    void Note(std::uint64_t kind, const engine::Collision2D& c) {
        ++hasher->count;
        hasher->Add(kind);
        hasher->Add(Name());
        hasher->Add(c.gameObject ? c.gameObject->Name() : std::string());
        for (const auto& p : c.contacts) {
            hasher->Add(p.point.x);
            hasher->Add(p.point.y);
            hasher->Add(p.normal.x);
            hasher->Add(p.normal.y);
        }
    }
};

struct SceneRun {
    std::uint64_t hash = 0;
    int callbacks = 0;
};

SceneRun RunScene() {
    // Each run builds its own dispatcher, engine and hasher, so the second starts without state
    // from the first. The dispatcher comes first because the engine holds its address and must be
    // destroyed before it.
    platform::MainThreadDispatcher dispatcher;
    engine::Engine engine(&dispatcher);
    Hasher hasher;
    // A walled arena with platforms and a bridge trigger.
    PhysicsTest::Wall("floor", {0.0f, -0.5f}, {40.0f, 1.0f});
    PhysicsTest::Wall("left", {-20.5f, 10.0f}, {1.0f, 22.0f});
    PhysicsTest::Wall("right", {20.5f, 10.0f}, {1.0f, 22.0f});
    // Six platforms 6 apart at three repeating heights: i = 4 gives x = -15 + 24 = 9 and y = 3 + 1
    // * 2.5 = 5.5.
    for (int i = 0; i < 6; ++i)
        PhysicsTest::Wall("platform" + std::to_string(i), {-15.0f + 6.0f * i, 3.0f + (i % 3) * 2.5f},
                          {3.0f, 0.4f});
    PhysicsTest::Wall("bridge", {0.0f, 6.0f}, {6.0f, 0.2f})->SetIsTrigger(true);

    std::vector<Rigidbody2D*> actors;
    for (int i = 0; i < 8; ++i) {
        Rigidbody2D* rb =
            PhysicsTest::BoxBody("actor" + std::to_string(i), {-14.0f + 4.0f * i, 1.0f}, {0.8f, 1.2f});
        rb->SetFreezeRotation(true);
        // With this gravity a jump at speed 17 rises about 17 * 17 / (2 * 4.5 * 9.81) = 3.3 units.
        rb->SetGravityScale(4.5f);
        rb->GetGameObject().AddComponent<HashingReceiver>()->hasher = &hasher;
        actors.push_back(rb);
    }
    std::vector<Rigidbody2D*> bullets;
    std::uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned arithmetic, which wraps by definition.
    // Its own fixed seed makes the inputs repeat exactly. The shift drops the lowest bits, which
    // have short periods in such generators.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 1000; ++step) {
        // Inputs: each actor walks left or right and sometimes jumps; every 25 steps a bullet.
        for (Rigidbody2D* rb : actors) {
            // The remainder 0, 1 or 2 becomes -1, 0 or 1. It is cast to int before the subtraction
            // because unsigned 0 - 1 would wrap to a huge number.
            const float dir = static_cast<float>(static_cast<int>(next() % 3) - 1);
            const Vector2 v = rb->Velocity();
            // One draw in 20 on average starts a jump. Otherwise the current vertical speed is
            // passed back, so that walking does not cancel gravity.
            rb->SetVelocity({dir * 6.0f, next() % 20 == 0 ? 17.0f : v.y});
        }
        // Steps 0, 25, ... 975 give 40 bullets, so the limit is reached just as the run ends.
        if (step % 25 == 0 && bullets.size() < 40) {
            engine::GameObject* b = PhysicsTest::Make("bullet", {-18.0f + (next() % 36), 12.0f});
            auto* rb = b->AddComponent<Rigidbody2D>();
            auto* circle = b->AddComponent<engine::CircleCollider2D>();
            circle->SetRadius(0.2f);
            circle->SetBounciness(0.6f);
            rb->SetCollisionDetection(engine::CollisionDetectionMode2D::Continuous);
            rb->SetVelocity({static_cast<float>(next() % 20) - 10.0f, 0.0f});
            b->AddComponent<HashingReceiver>()->hasher = &hasher;
            bullets.push_back(rb);
        }
        engine.Tick(engine::Engine::kFixedDeltaTime);
        // Walks the bodies in the order they were created, actors before bullets, so that no
        // memory address can influence the order of hashing.
        for (const auto* list : {&actors, &bullets})
            for (Rigidbody2D* rb : *list) {
                const engine::Vector3 p = rb->GetTransform().Position();
                hasher.Add(p.x);
                hasher.Add(p.y);
                hasher.Add(rb->Velocity().x);
                hasher.Add(rb->Velocity().y);
                hasher.Add(rb->Rotation());
            }
    }
    return {hasher.Value(), hasher.count};
}

TEST(PhysicsDeterminism, TheSameInputsOverAThousandStepsGiveTheSameStateTwice) {
    const SceneRun first = RunScene();
    const SceneRun second = RunScene();
    // Two runs with hardly a contact would also agree, so the scene first has to prove that it
    // produces many callbacks.
    EXPECT_GT(first.callbacks, 5000);  // a lively scene: landings, bumps, bullets, the bridge
    EXPECT_EQ(first.callbacks, second.callbacks);
    EXPECT_EQ(first.hash, second.hash);
}

}  // namespace
