// A fresh engine with the UI types registered, a 1280 x 720 screen and a root canvas at scale 1, and
// helpers to build UI objects in code.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "platform/dispatch/MainThreadDispatcher.h"

class UITest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine;
    engine::Canvas* m_Canvas = nullptr;

    void SetUp() override {
        engine::RegisterUIComponents();
        engine::Screen::SetSize(1280, 720);
        m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
        m_Canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
    }
    void TearDown() override {
        m_Engine.reset();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    void Tick(int frames = 1, float seconds = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i)
            m_Engine->Tick(seconds);
    }

    engine::Transform& Root() const { return m_Canvas->GetTransform(); }
    engine::EventSystem& Events() const { return engine::EventSystem::Get(); }

    // A UI object under parent, centred on the parent at position (canvas pixels from the parent's
    // centre) with size.
    static engine::GameObject* MakeRect(const std::string& name, engine::Transform& parent,
                                        engine::Vector2 position, engine::Vector2 size) {
        engine::GameObject* o = engine::GameObject::Create(name, &parent);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return o;
    }
    static engine::Image* MakeImage(const std::string& name, engine::Transform& parent,
                                    engine::Vector2 position, engine::Vector2 size) {
        return MakeRect(name, parent, position, size)->AddComponent<engine::Image>();
    }
    // A canvas point (origin bottom-left) from a position relative to the canvas centre.
    static engine::Vector2 At(engine::Vector2 fromCenter) {
        return {640.0f + fromCenter.x, 360.0f + fromCenter.y};
    }
    void Click(engine::Vector2 fromCenter) {
        Events().InjectClick(At(fromCenter), engine::EventSystem::Space::Canvas);
        Tick();
    }
};

// A component that records the pointer events it receives.
class PointerProbe : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
public:
    std::vector<std::string>* journal = nullptr;
    void OnPointerDown(engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Note("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Note("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Note("exit"); }

private:
    void Note(const std::string& what) {
        if (journal)
            journal->push_back(Name() + ":" + what);
    }
};
