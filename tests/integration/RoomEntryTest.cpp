// Room entry, loading and leaving against the loopback server: the loading gates on a fast network,
// the progress shown, the start, the key frames of a started room and the ways back to the lobby.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "BattleContent.h"
#include "BattleRoomFixture.h"
#include "battle/FightManager.h"
#include "battle/LoadFightRoom.h"
#include "battle/LoadingController.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "ui/UIManager.h"

namespace {

constexpr std::int64_t kPlayer = 10001;  // the loopback world's player

class RoomEntryTest : public BattleRoomFixture {
protected:
    void SetUp() override {
        BattleRoomFixture::SetUp();
        standInOwnObject = true;
        LoadManager::SetLoadAsset(&loader);
        UserData::GetInstance().SetUid(kPlayer);
        logHook = engine::Log::AddMessageHook([this](engine::LogLevel level, std::string_view line) {
            // This loader has no skeletons or tables, so the actors' own creation is logged and
            // skipped (RoomFrame stands in for the player's object); every other error counts.
            if (level == engine::LogLevel::Error && line.find("actor not made") == std::string_view::npos)
                errors.emplace_back(line);
        });
        Connect();
    }
    void TearDown() override {
        engine::Log::RemoveMessageHook(logHook);
        GlobalManager::DestroyMainLoop();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
        BattleRoomFixture::TearDown();
    }

    // Enters a free-mode room and runs it until the battle has started.
    void EnterAndStart() {
        std::weak_ptr<LoadFightRoom> room = LoadFightRoom::Enter(GameType::FreeMode);
        ASSERT_TRUE(RoomUntil([] { return FightManager::GetInstance().GameStart; }));
    }
    bool ShownMain() const {
        for (const auto& call : screens.Calls)
            if (call.Op == "ShowMainUI")
                return true;
        return false;
    }

    ContentLoader loader;
    std::vector<std::string> errors;
    std::uint64_t logHook = 0;
};

// On a fast network the requests still wait for their gates: enterarena on the 26th rendered frame
// of the loading screen, gamestart on the 51st; the progress reads 0, 2, ... 100 and stays at 100.
TEST_F(RoomEntryTest, GatesOpenOnTheirFramesAndTheBattleStarts) {
    std::weak_ptr<LoadFightRoom> room = LoadFightRoom::Enter(GameType::FreeMode);
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Loading);
    engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::loading);
    ASSERT_NE(screen, nullptr);
    auto* loading = screen->GetComponent<LoadingController>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->TipText().empty());

    int enterFrame = 0, startFrame = 0;
    std::vector<std::string> texts;
    for (int frame = 1; frame <= 2000 && !FightManager::GetInstance().GameStart; ++frame) {
        const LoadStatus before = room.lock() ? room.lock()->status : LoadStatus::Wait;
        RoomFrame();
        const auto now = room.lock();
        if (before == LoadStatus::EnterRequest && now && now->status == LoadStatus::Wait)
            enterFrame = frame;
        if (before == LoadStatus::End && now && now->status == LoadStatus::Wait)
            startFrame = frame;
        if (now)
            texts.push_back(loading->ProgressText());
        std::this_thread::sleep_for(kPace);
    }
    EXPECT_EQ(enterFrame, 26);
    EXPECT_EQ(startFrame, 51);
    ASSERT_GE(texts.size(), 51u);
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], "拼命加载中... " + std::to_string(std::min<int>(static_cast<int>(i) * 2, 100)))
            << i;

    FightManager& fight = FightManager::GetInstance();
    ASSERT_TRUE(fight.GameStart);
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Fight);
    EXPECT_EQ(SceneData::GetInstance().Name, "Map3");
    EXPECT_FLOAT_EQ(SceneData::GetInstance().MaxPos.x, 20.0f);
    EXPECT_EQ(SceneData::GetInstance().RebornPoints.size(), 8u);
    ASSERT_NE(fight.FightInfo(), nullptr);
    EXPECT_EQ(fight.FightInfo()->ActorEntityDic().Count(), 4u);  // the player and three robots
    EXPECT_TRUE(fight.FightInfo()->UserEntity->Obj.Get()->ActiveSelf());
    EXPECT_GT(loader.Requested["Prefabs/UI/FightUI/FastFightUI.prefab"], 0);
    RoomFrame();  // the loading screen goes at the end of the frame that closed it
    EXPECT_EQ(UIManager::GetInstance().GetUnderUI(UIType::loading), nullptr);

    // The started room streams key frames; the driver applies them.
    ASSERT_TRUE(RoomUntil([] { return SyncData::Instance().CurrentFrame >= 20; }));
    EXPECT_NE(GlobalManager::MainLoop(), nullptr);
}

// The leave by request: the room torn down, the lobby shown, nothing logged as an error.
TEST_F(RoomEntryTest, LeavingByRequestReturnsToTheLobby) {
    EnterAndStart();
    ASSERT_TRUE(RoomUntil([] { return SyncData::Instance().CurrentFrame >= 5; }));
    GlobalManager::LeaveRoom(nullptr);
    EXPECT_EQ(GlobalManager::MainLoop(), nullptr);
    EXPECT_FALSE(FightManager::GetInstance().GameStart);
    ASSERT_TRUE(RoomUntil([&] { return ShownMain(); }));
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
    EXPECT_EQ(FightManager::GetInstance().FightInfo(), nullptr);
    EXPECT_TRUE(SceneData::GetInstance().RebornPoints.empty());
    EXPECT_TRUE(SyncData::Instance().FrameQueue().empty());
    EXPECT_EQ(loader.Scenes.back(), "scene/Start");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A leave whose reply is an error or never comes still tears the room down, after the time-out.
TEST_F(RoomEntryTest, LeavingWithoutAGoodReplyStillReturnsAfterTheTimeOut) {
    for (const testserver::Fault fault : {testserver::Fault::Silent, testserver::Fault::ErrorCode}) {
        screens.Calls.clear();
        EnterAndStart();
        server.SetFault("leavearena", testserver::FaultRule{fault, 7, 0, 1});
        GlobalManager::LeaveRoom(nullptr);
        int frames = 0;
        ASSERT_TRUE(RoomUntil([&] { return ++frames > 0 && ShownMain(); }, 400)) << static_cast<int>(fault);
        EXPECT_GE(frames, static_cast<int>(LoadFightRoom::kLeaveTimeOut * 30) - 1);
        EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
        EXPECT_EQ(FightManager::GetInstance().FightInfo(), nullptr);
        EXPECT_FALSE(net().IsKcpConneted());
        server.ClearFaults();
    }
}

// The driver sends the player's controls from the own actor's place: a direction on every change of
// the axis, a jump only while the actor can jump, every press of attack and of skill.
TEST_F(RoomEntryTest, TheDriverSendsThePlayersControls) {
    EnterAndStart();
    EntityActor& own = *FightManager::GetInstance().FightInfo()->UserEntity;
    own.Obj.Get()->GetTransform().SetPosition({1.5f, 2.25f, 0.0f});
    struct Case {
        const char* what;
        std::function<void()> press;
        std::function<void()> release;
        bool ground;
        const char* message;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"axis to the right", [] { engine::Input::SetAxis("Horizontal", 1.0f); }, [] {}, false, "newdir",
         true},
        {"axis back to rest", [] { engine::Input::SetAxis("Horizontal", 0.0f); }, [] {}, true, "newdir",
         true},
        {"jump on the ground", [] { engine::Input::PressButton("Jump"); },
         [] { engine::Input::ReleaseButton("Jump"); }, true, "newjump", true},
        {"jump in the air", [] { engine::Input::PressButton("Jump"); },
         [] { engine::Input::ReleaseButton("Jump"); }, false, "newjump", false},
        {"attack in the air", [] { engine::Input::PressButton("Attack"); },
         [] { engine::Input::ReleaseButton("Attack"); }, false, "newattack", true},
        {"skill", [] { engine::Input::PressButton("Skill"); }, [] { engine::Input::ReleaseButton("Skill"); },
         true, "useitem", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        own.IsGround = c.ground;
        const std::size_t before = server.CountBattle(c.message);
        c.press();
        RoomFrame();
        c.release();
        if (c.sent) {
            ASSERT_TRUE(server.WaitForRequest(c.message, before + 1, kWait));
        } else {
            for (int i = 0; i < 10; ++i)
                RoomFrame();
            EXPECT_EQ(server.CountBattle(c.message), before);
        }
    }
    const auto* jump =
        dynamic_cast<const UdpSprotoType::newjump::request*>(server.LastRequest("newjump").get());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->tag()->x(), 150);
    EXPECT_EQ(jump->tag()->y(), 225);
    const auto* dir = dynamic_cast<const UdpSprotoType::newdir::request*>(server.LastRequest("newdir").get());
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->dir(), 0);
    EXPECT_TRUE(dir->isground());
}

}  // namespace
