// A battle room against the loopback server: the client fixture with the engine pieces a room's
// content needs (UI, rendering, physics, skeletons), a 1280 x 720 root canvas, the pump kept across
// the switch to the map, and rendered frames paced so that a reply over the loopback (the socket
// thread passes every 20 ms) comes within a few frames, as on a fast network.
//
// Main thread (the test's thread) only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "ClientFixture.h"
#include "battle/FightManager.h"

class BattleRoomFixture : public ClientFixture {
protected:
    // Wall time between rendered frames.
    static constexpr auto kPace = std::chrono::milliseconds(12);

    void SetUp() override {
        ClientFixture::SetUp();
        engine::RegisterUIComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();  // the actor template's skeleton and animator
        engine::Screen::SetSize(1280, 720);
        engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        ASSERT_NE(GlobalManager::GetUICanvas(), nullptr);  // found before the lobby scene brings its own
        engine::Object::DontDestroyOnLoad(&pump->GetGameObject());  // as the start-up keeps it
    }

    // True: the player's own actor gets a bare scene object as soon as the enter reply made it (for
    // loaders that cannot serve the actor's own creation).
    bool standInOwnObject = false;

    // One rendered frame.
    void RoomFrame() {
        Frame();
        FightData* info = FightManager::GetInstance().FightInfo();
        if (standInOwnObject && info && info->UserEntity && !info->UserEntity->Obj.Get()) {
            engine::GameObject* obj = engine::GameObject::Create("player");
            obj->SetActive(false);
            info->UserEntity->Obj = obj;
        }
    }
    // Paced frames until pred holds, at most maxFrames.
    bool RoomUntil(const std::function<bool()>& pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            RoomFrame();
            if (pred())
                return true;
            std::this_thread::sleep_for(kPace);
        }
        return pred();
    }
};
