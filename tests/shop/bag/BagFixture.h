// The bag, the wishing well and the treasure wheel against the loopback server over real sockets:
// the activity fixture (sample tables, headless engine, one manual clock) with every template read
// from assets/ as it is asked for (pictures arrive as none), and the world's bag section on.
#pragma once

#include <string>

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Time.h"

#include "../activity/ActivityFixture.h"
#include "ui/MainUI.h"
#include "ui/UIType.h"

class BagFixture : public ActivityFixture {
public:
    void SetUp() override {
        ActivityFixture::SetUp();
        engine::RegisterAnimComponents();  // the deity's glow
        m_Loader.AssetsDir = CLIENT_ASSETS_DIR;
    }

    UIManager& ui() { return UIManager::GetInstance(); }

    // The screen of type, its component T (none when it is not open).
    template <class T>
    T* Screen(UIType type, const char* path = "") {
        engine::GameObject* root = ui().GetUnderUI(type);
        if (root == nullptr)
            return nullptr;
        engine::Transform* at = *path ? root->GetTransform().Find(path) : &root->GetTransform();
        return at ? at->GetGameObject().GetComponent<T>() : nullptr;
    }
    // The main screen, open and set up.
    MainUI* OpenMain() {
        ui().ShowMainUI(nullptr);
        EXPECT_TRUE(PumpUntil([] { return MainUI::Live() && MainUI::Live()->SetUpDone(); }));
        return MainUI::Live();
    }
    static engine::GameObject* At(engine::GameObject* root, std::string_view path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    static bool Shown(engine::GameObject* root, std::string_view path) {
        engine::GameObject* o = At(root, path);
        return o && o->ActiveInHierarchy();
    }
    static std::string TextAt(engine::GameObject* root, std::string_view path) {
        return TextOf(At(root, path));
    }
    // Taps the items-obtained popup's background (its end action runs, then it hides).
    bool CloseObtain() {
        Tick();  // the popup's handlers are bound when it starts
        engine::GameObject* popup = ui().GetUnderUI(UIType::obtain);
        if (popup == nullptr)
            popup = ui().VerifyCommonUI(UIType::obtain);
        engine::GameObject* bg = At(popup, "obtained_bg");
        if (bg == nullptr)
            return false;
        Click(bg);
        Tick();
        return true;
    }
};
