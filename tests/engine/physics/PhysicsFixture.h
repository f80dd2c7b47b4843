// A fresh engine per test with helpers to build bodies and colliders, and a receiver that records the
// contact callbacks it gets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "platform/dispatch/MainThreadDispatcher.h"

// Records "<kind> <other object's name>" per callback, with the last Collision2D of each kind.
class ContactLog : public engine::Component, public engine::Contact2DReceiver {
public:
    struct Entry {
        std::string kind;
        std::string other;
        // A copy, so contact points stay readable after the callback has returned. The pointers
        // inside are not owned and may outlive what they point to.
        engine::Collision2D collision;
        std::int64_t frame = 0;
    };
    std::vector<Entry> entries;

    // Gives the callbacks in the order received, as in "CollisionExit ground", so a test can
    // compare a whole sequence at once.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back(e.kind + " " + e.other);
        return out;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.kind == kind;
        return n;
    }
    // Searches from the newest entry back and returns null if the kind was not recorded. The
    // pointer leads into entries and is valid until that vector is changed.
    const Entry* Last(const std::string& kind) const {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    void OnCollisionEnter2D(const engine::Collision2D& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Note("CollisionStay", c); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter2D(const engine::Collision2D& c) override { Note("TriggerEnter", c); }
    void OnTriggerStay2D(const engine::Collision2D& c) override { Note("TriggerStay", c); }
    void OnTriggerExit2D(const engine::Collision2D& c) override { Note("TriggerExit", c); }

private:
    void Note(const std::string& kind, const engine::Collision2D& c);
};

class PhysicsTest : public ::testing::Test {
public:
    // Declared before the engine, which receives its address: members are destroyed in reverse
    // order, so the dispatcher outlives the engine.
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);

    // The layer definitions are global and not part of the engine object, so they would otherwise
    // carry over into the next test.
    ~PhysicsTest() override { engine::Layers::ResetToBuiltIn(); }

    // Runs whole fixed steps (one frame of 20 ms each).
    void Step(int steps = 1) {
        // Each tick passes exactly one fixed delta, so one call gives one frame with one physics
        // step, and frame numbers in ContactLog can be counted as steps.
        for (int i = 0; i < steps; ++i)
            m_Engine->Tick(engine::Engine::kFixedDeltaTime);
    }

    static engine::GameObject* Make(const std::string& name, engine::Vector2 position,
                                    engine::Transform* parent = nullptr) {
        engine::GameObject* o = engine::GameObject::Create(name, parent);
        // Set after the parent is known and in world space, so the position means the same with
        // and without a parent.
        o->GetTransform().SetPosition({position.x, position.y, 0.0f});
        return o;
    }
    // A static box (no Rigidbody2D).
    static engine::BoxCollider2D* Wall(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                                       int layer = 0) {
        // The layer is set before the collider is added, so the collider starts on its final
        // layer. The size is the full extent: centre -0.5 with height 1 has its top at 0.
        engine::GameObject* o = Make(name, center);
        o->SetLayer(layer);
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
    // A dynamic body with a box collider.
    static engine::Rigidbody2D* BoxBody(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                                        int layer = 0) {
        engine::GameObject* o = Make(name, center);
        o->SetLayer(layer);
        // Added before the collider, so the collider finds a body to attach to. Without the body
        // it would be static, as in Wall.
        auto* rb = o->AddComponent<engine::Rigidbody2D>();
        o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return rb;
    }
};

inline void ContactLog::Note(const std::string& kind, const engine::Collision2D& c) {
    // The name is stored as text because the object may be destroyed before the test reads the
    // log. An object already gone is recorded as "<gone>".
    entries.push_back({kind, c.gameObject ? c.gameObject->Name() : std::string("<gone>"), c,
                       engine::Engine::Get().FrameCount()});
}
