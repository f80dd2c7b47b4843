// Lobby screens over a real lobby session with the loopback server: the client fixture plus a
// 1280 x 720 root canvas, the screen components, and a loader that makes the given templates at once.
#pragma once

#include <initializer_list>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "ChatScreenSupport.h"
#include "integration/ClientFixture.h"
#include "social/ChatNoticeReceiver.h"
#include "social/ChatUI.h"
#include "ui/UIComponents.h"

class LobbyScreenTest : public ClientFixture {
protected:
    void SetUpScreens(std::initializer_list<const char*> templates) {
        engine::RegisterUIComponents();
        RegisterUIComponentsOfScreens();
        RegisterChatScreens();
        engine::Screen::SetSize(1280, 720);
        canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        loader.Synchronous = true;
        for (const char* path : templates)
            AddTemplate(loader, path);
        LoadManager::SetLoadAsset(&loader);
        ChatNoticeReceiver::GetInstance().Start();
        GlobalManager::SetGameStatus(GameStatus::Login);
    }
    void TearDown() override {
        LoadManager::SetLoadAsset(nullptr);
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        ClientFixture::TearDown();
    }

    ScopedPlayer player;
    HeldLoader loader;
    engine::Canvas* canvas = nullptr;
};
