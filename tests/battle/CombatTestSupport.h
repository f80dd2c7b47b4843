// Combat on the client's real content and real physics, with the battle session open to the loopback
// server, so the reports that bullets, skills and traps make are read where they arrive.
//
// The test's thread plays the main thread; Step() runs whole 20 ms physics steps, Game() runs game
// steps of 50 ms and Bullets() the rendered frame's bullet step, each by hand, so nothing depends on
// the machine's speed. "Sends nothing" is checked with a later request as a marker: KCP keeps the
// order, so once the marker has arrived, anything sent before it has too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderComponents.h"

#include "../integration/ClientFixture.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "net/FightRequest.h"
#include "support/ActorContent.h"

class CombatTest : public ClientFixture {
protected:
    static constexpr std::int64_t kOwnUid = 9001;

    BundleLoader loader;

    void SetUp() override {
        ClientFixture::SetUp();
        std::string error;
        ASSERT_TRUE(PrepareActorContent(&error)) << error;
        InstallActorTypes();
        engine::RegisterRenderComponents();  // the bullets' and traps' pictures
        LoadManager::SetLoadAsset(&loader);
        UserData::GetInstance().SetUid(kOwnUid);
        FightManager::GetInstance().InitGameFight();
        FightManager::GetInstance().IsMainClient = false;
        Connect();
        OpenBattle(false);
    }
    void TearDown() override {
        SyncData::Instance().CurrentPerFrame.reset();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
        FightRequest::UnRegisterEvent();
        ClientFixture::TearDown();
    }

    static FightManager& Fight() { return FightManager::GetInstance(); }
    static FightData& Info() { return *FightManager::GetInstance().FightInfo(); }

    // Whole physics steps of 20 ms, one frame each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            engine.Tick(engine::Engine::kFixedDeltaTime);
    }
    // n game steps of 50 ms without a key frame (timers and traps).
    static void Game(int n = 1) {
        for (int i = 0; i < n; ++i)
            Fight().Update(50);
    }
    // The rendered frame's bullet step of ms.
    static void Bullets(std::int32_t ms) { Info().BulletContainer().Update(ms); }

    // A solid box on a named layer (static: no body).
    static engine::GameObject* Box(const std::string& name, const char* layer, engine::Vector2 at,
                                   engine::Vector2 size, bool trigger = false) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetLayer(engine::Layers::NameToLayer(layer));
        o->GetTransform().SetPosition({at.x, at.y, 0.0f});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    // The floor: its top at y 0.
    static engine::GameObject* Floor() { return Box("floor", "Ground", {0.0f, -0.5f}, {60.0f, 1.0f}); }

    // An actor of the room from the real template at (x, y) (its feet), with gravity off so it stays
    // where it is put; in the actor table.
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, engine::Vector2 at, bool gravity = false) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Pos = at;
        Info().ActorEntityDic().Add(actor);
        Fight().CreatePlayer(actor, nullptr);
        EXPECT_TRUE(actor->Obj) << uid;
        if (engine::Rigidbody2D* body = actor->Rigidbody(); body != nullptr && !gravity)
            body->SetGravityScale(0.0f);
        return actor;
    }
    static engine::Vector2 At(const EntityActor& actor) {
        const engine::Vector3 p = actor.Obj.Get()->GetTransform().Position();
        return {p.x, p.y};
    }

    // The battle requests of that name the server has so far.
    std::size_t Count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& request : server.BattleRequests())
            n += request == name ? 1 : 0;
        return n;
    }
    // Sends a marker request and waits until it arrived: everything sent before it is there too.
    void Settle() {
        const std::size_t before = Count("upgradeability");
        FightRequest::AddPointRequest(1);
        ASSERT_TRUE(server.WaitForRequest("upgradeability", before + 1, kWait));
    }
    // The uids of the last hit report.
    std::vector<std::int64_t> LastHitUids() const {
        std::vector<std::int64_t> uids;
        auto hit = std::dynamic_pointer_cast<const UdpSprotoType::Hit>(server.LastRequest("hit"));
        if (hit && hit->upos())
            for (const auto& upos : *hit->upos())
                uids.push_back(upos->uid());
        return uids;
    }
};
