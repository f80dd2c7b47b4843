// A battle on the main client for robot tests: the real actor content on real physics, a fixture
// map built from boxes (floors, walls, bridges, traps, bullets), actors joined through the battle's
// own join, and game steps in which the robots' wishes come back as their actions of the next key
// frame, as the server returns them. The robots' draws are fixed (RobotWorld::draw).
//
// Main thread only.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderComponents.h"

#include "ActorTestSupport.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "battle/TrapEntity.h"
#include "battle/robots/AICommon.h"
#include "data/UserData.h"
#include "net/protocol/UdpSprotoType.h"

class RobotWorld : public ActorContentTest {
public:
    static constexpr std::int64_t kPlayer = 1;
    static constexpr std::int64_t kRobot = 500;

    void SetUp() override {
        ActorContentTest::SetUp();
        engine::RegisterRenderComponents();  // the bullets' pictures
        Wishes.clear();
        Reach.clear();
        echo = true;
        UserData::GetInstance().SetUid(kPlayer);
        FightManager& fight = FightManager::GetInstance();
        fight.InitGameFight();
        fight.MainClient = kPlayer;
        fight.IsMainClient = true;
        SceneData& scene = SceneData::GetInstance();
        scene.MinPos = {0.0f, 0.0f, 0.0f};
        scene.MaxPos = {40.0f, 20.0f, 0.0f};
        draws = 0;
        AICommon::SetDrawForTests([this](std::int32_t min, std::int32_t max) {
            ++draws;
            return std::clamp(min + draw, min, std::max(min, max - 1));
        });
    }
    void TearDown() override {
        AICommon::SetDrawForTests(nullptr);
        FightManager::GetInstance().LeaveRoom();
        ActorContentTest::TearDown();
    }

    // Every draw of the robots answers min + draw (kept inside the range); draws counts them.
    std::int32_t draw = 0;
    int draws = 0;

    // A box collider on its own object: centre and size in world units.
    engine::GameObject* Box(const std::string& name, const char* layer, engine::Vector2 centre,
                            engine::Vector2 size, bool trigger = false) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetLayer(engine::Layers::NameToLayer(layer));
        o->GetTransform().SetPosition({centre.x, centre.y, 0.0f});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    // Ground from x0 to x1 whose top is at y top (1 thick).
    engine::GameObject* Floor(float x0, float x1, float top) {
        return Box("floor", "Ground", {(x0 + x1) * 0.5f, top - 0.5f}, {x1 - x0, 1.0f});
    }
    // A bridge from x0 to x1 whose top is at y top (0.3 thick).
    engine::GameObject* Bridge(float x0, float x1, float top) {
        return Box("bridge", "Bridge", {(x0 + x1) * 0.5f, top - 0.15f}, {x1 - x0, 0.3f}, true);
    }
    // A bullet at centre flying at vx (a kinematic body, so it keeps its speed).
    engine::GameObject* Bullet(engine::Vector2 centre, float vx) {
        engine::GameObject* o = Box("bullet", "Bullet", centre, {0.3f, 0.3f}, true);
        auto* body = o->AddComponent<engine::Rigidbody2D>();
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetVelocity({vx, 0.0f});
        return o;
    }

    // A trap of static id on the trap layer, with its component (none for id 0: a bare object).
    engine::GameObject* Trap(engine::Vector2 centre, std::int32_t id) {
        engine::GameObject* o = Box("trap", "Trap", centre, {1.0f, 1.0f}, true);
        if (id != 0) {
            auto trap = std::make_shared<TrapEntity>();
            trap->StaticId = id;
            o->AddComponent<TrapController>()->Entity = trap;
            m_Traps.push_back(trap);
        }
        return o;
    }

    // An actor joined as the server lists it (a robot when robot), its feet at `at`.
    std::shared_ptr<EntityActor> Join(std::int64_t uid, engine::Vector2 at, bool robot) {
        platform::sproto::RecordList<UdpSprotoType::UserStatus> list;
        auto status = std::make_shared<UdpSprotoType::UserStatus>();
        status->SetUid(uid);
        status->SetIsrobot(robot);
        status->SetName("actor" + std::to_string(uid));
        status->SetSkin(613);
        status->SetWeapon(701);
        status->SetX(static_cast<std::int64_t>(at.x * 100.0f));
        status->SetY(static_cast<std::int64_t>(at.y * 100.0f));
        list.push_back(status);
        FightManager::GetInstance().UpdateEnter(list);
        for (const auto& [id, actor] : FightManager::GetInstance().FightInfo()->ActorEntityDic().Entries())
            if (id == uid)
                return actor;
        ADD_FAILURE() << "actor " << uid << " did not join";
        return nullptr;
    }
    // Puts an actor's object at p at once (the physics sees it from the next query).
    static void Put(EntityActor& actor, engine::Vector2 p) {
        actor.Obj.Get()->GetTransform().SetPosition({p.x, p.y, 0.0f});
        engine::Physics2D::SyncTransforms();
    }
    // Physics steps until the actors stand (1 s).
    void Settle() { Step(50); }

    // One game step: the key frame carries each robot's wish of the last step (its direction kept
    // from earlier wishes when the wish has none, as the server keeps it), the battle steps it (the
    // robot manager gives one robot its turn), the robots' new wishes are taken (the tightest loop a
    // server allows: each wish back in the next key frame), and the world runs the step's 50 ms of
    // physics.
    void GameStep() {
        PerFrame frame;
        frame.Frame = ++m_Frame;
        for (auto& [uid, wish] : m_Echo)
            frame.AddPlayerAction(uid, wish);
        m_Echo.clear();
        SyncData& sync = SyncData::Instance();
        sync.CurrentPerFrame = frame;
        sync.GameFrame = 0;
        FightManager::GetInstance().Update(SyncData::GamePerFrameTime);
        for (const auto& robot : FightManager::GetInstance().FightInfo()->AIPlayerQueue()) {
            if (!echo || !robot->RobotAction)
                continue;
            const UdpSprotoType::RobotAction& record = *robot->RobotAction;
            Wishes.push_back(record);
            auto action = std::make_shared<UdpSprotoType::PlayerAction>();
            action->SetUid(robot->Uid());
            if (record.HasDir())
                m_Dir[robot->Uid()] = record.dir();
            action->SetDir(m_Dir[robot->Uid()]);
            action->SetActions(record.actions());
            m_Echo[robot->Uid()] = action;
            robot->RobotAction.reset();
        }
        for (int i = 0; i < 5; ++i)
            m_Engine->Tick(0.01f);  // 50 ms, the fixed steps falling where they fall
        for (const auto& robot : FightManager::GetInstance().FightInfo()->AIPlayerQueue()) {
            if (robot->Obj) {
                const float x = At(*robot).x;
                auto [it, fresh] = Reach.try_emplace(robot->Uid(), x, x);
                it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
            }
        }
    }
    void GameSteps(int n) {
        for (int i = 0; i < n; ++i)
            GameStep();
    }
    // Whether some wish so far had all of `bits`.
    bool Wished(std::int64_t bits) const {
        return std::any_of(Wishes.begin(), Wishes.end(),
                           [bits](const auto& w) { return (w.actions() & bits) == bits; });
    }
    static engine::Vector2 At(const EntityActor& actor) {
        const engine::Vector3 p = actor.Obj.Get()->GetTransform().Position();
        return {p.x, p.y};
    }

    // Whether game steps take the robots' wishes (false: they stay for the robot manager's upload).
    bool echo = true;
    // The lowest and highest x each robot reached after a game step, by uid.
    std::map<std::int64_t, std::pair<float, float>> Reach;
    // The robots' wishes in the order they were made.
    std::vector<UdpSprotoType::RobotAction> Wishes;

private:
    std::vector<std::shared_ptr<TrapEntity>> m_Traps;
    std::int32_t m_Frame = 0;
    std::map<std::int64_t, std::shared_ptr<UdpSprotoType::PlayerAction>> m_Echo;
    std::map<std::int64_t, std::int64_t> m_Dir;
};
