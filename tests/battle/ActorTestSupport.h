// Battle actors on the client's real content (support/ActorContent.h) with a fresh engine per test.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "foundation/LoadManager.h"
#include "support/ActorContent.h"

// The content, once per program; fails the test when it cannot be made.
inline void PrepareActorContent() {
    std::string error;
    ASSERT_TRUE(PrepareActorContent(&error)) << error;
}

class ActorContentTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine;
    BundleLoader m_Loader;

    void SetUp() override {
        PrepareActorContent();
        m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
        InstallActorTypes();
        LoadManager::SetLoadAsset(&m_Loader);
    }
    void TearDown() override {
        LoadManager::SetLoadAsset(nullptr);
        m_Engine.reset();
    }
    // Whole fixed steps of 20 ms, one frame each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            m_Engine->Tick(engine::Engine::kFixedDeltaTime);
    }
};
