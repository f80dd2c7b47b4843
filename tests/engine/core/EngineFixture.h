// A fresh engine per test, with its own dispatch queue, and a component that records its hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "platform/dispatch/MainThreadDispatcher.h"

class EngineTest : public ::testing::Test {
public:
    // Declared first so it outlives the engine, whose teardown still records hooks.
    std::vector<std::string> m_Journal;
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);

    void Tick(int frames = 1, float seconds = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i)
            m_Engine->Tick(seconds);
    }
};

// Appends "<tag>:<hook>" to a shared journal for every hook; optional actions run inside hooks.
class Recorder : public engine::Component {
public:
    Recorder() = default;
    Recorder(std::vector<std::string>* journal, std::string tag)
        : m_Journal(journal), m_Tag(std::move(tag)) {}

    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart)
            onStart(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

public:
    void Note(const std::string& what) {
        if (m_Journal)
            m_Journal->push_back(m_Tag + ":" + what);
    }

private:
    std::vector<std::string>* m_Journal = nullptr;
    std::string m_Tag;
};
