// The battles: free mode with robots (shooting, a death and a revive, leaving), then time mode to its time-up
// and the placing, tier and result screens.
//
// Battle time is counted in key frames (each one game step of 50 ms), not in wall time: the loopback
// server sends its key frames every kKeyFramePeriod here, so a minute of battle takes a fraction of a
// minute, and the client takes every key frame it receives (several in one rendered frame when they
// come faster than it draws).
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

#include "WalkFixture.h"
#include "battle/BulletContainer.h"
#include "battle/EntityActor.h"
#include "battle/FightData.h"
#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "battle/TimeUpScreens.h"
#include "foundation/GlobalData.h"

namespace e2e {

class BattleSteps : public virtual WalkFixture {
protected:
    // Key frames of one second of battle time.
    static constexpr std::int32_t kKeyFramesPerSecond = 1000 / SyncData::GamePerFrameTime;
    // The wall time between two of the server's key frames in the walk.
    static constexpr auto kKeyFramePeriod = std::chrono::milliseconds(30);
    // The pointer that holds the movement stick (the taps on the buttons are pointer 0).
    static constexpr int kStickPointer = 1;
    // The wall-time bound of one stretch of play.
    static constexpr auto kPlayWait = std::chrono::seconds(120);
    // The length of the walk's time-mode battle, in seconds of battle time.
    static constexpr std::int32_t kTimeModeSeconds = 20;

    // Free mode from the main screen: a room of robots that this client runs, a minute of battle time
    // walking and shooting, the player's deaths, each opening the result panel 3 s later: the first
    // ones revive from it until the minute is over and the player has come back once, then the next
    // death leaves for the main screen by the panel's home button (the heads-up display has no way
    // out of its own).
    void FreeModeBattle() {
        m_Lobby.SetKeyFramePeriod(kKeyFramePeriod);
        ASSERT_TRUE(Up(UIType::main));
        ClickAt(Screen(UIType::main), "mainui/main_button_freemode");
        ASSERT_TRUE(FramesUntil([] { return Fight().GameStart && Up(UIType::fastfightui); }))
            << "the free-mode battle starts";
        ASSERT_TRUE(FramesUntil([] {
            return Fight().IsMainClient && Info()->ActorEntityDic().Count() == 8u;
        })) << "this client is the main client and fills the room with robots";
        ASSERT_TRUE(FramesUntil([] { return User() && User()->IsGround; })) << "the player stands on the map";
        Frames(15);
        EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Fight);
        EXPECT_EQ(Fight().GameType, ::GameType::FreeMode);
        EXPECT_EQ(UserData::GetInstance().RebornNum(), 3);
        EXPECT_EQ(Screen(UIType::main), nullptr);
        EXPECT_FALSE(Shown(Screen(UIType::fastfightui), "ClockGroup")) << "no clock in free mode";
        Dump(Screen(UIType::fastfightui));
        Step("free-battle");

        const std::int32_t start = BattleFrame();
        const std::size_t attacks = m_Lobby.CountBattle("newattack");
        const std::size_t uploads = m_Lobby.CountBattle("uploadrobotaction");
        const float from = User()->Obj.Get()->GetTransform().Position().x;
        ASSERT_TRUE(PlayUntil([&] { return OwnBulletFlies(); }, 10 * kKeyFramesPerSecond)) << "a shot flies";
        EXPECT_GT(m_Lobby.CountBattle("newattack"), attacks) << "the attack button sent the attack";
        EXPECT_TRUE(
            PlayUntil([&] { return std::abs(User()->Obj.Get()->GetTransform().Position().x - from) > 1.0f; },
                      5 * kKeyFramesPerSecond))
            << "the player walks by the stick";
        Step("free-battle-shooting");

        const std::int32_t minute = start + 60 * kKeyFramesPerSecond;
        int deaths = 0, revives = 0;
        for (;;) {
            ASSERT_TRUE(PlayUntil([] { return User()->IsDeath; }, 120 * kKeyFramesPerSecond))
                << "the robots kill the player within two minutes of battle time";
            ++deaths;
            ReleaseStick();
            EXPECT_FALSE(Shown(Screen(UIType::fastfightui), "TouchLayer"))
                << "the controls go with the player";
            // The panel books the death's reward, which the loopback world does not credit.
            const std::int32_t died = BattleFrame();
            ClientBooks([&] {
                ASSERT_TRUE(FramesUntil([] { return Up(UIType::fightresult); })) << "the result panel";
            });
            // The death is seen at the end of the drawn frame that took it, maybe a few key frames on.
            EXPECT_GE(BattleFrame() - died, 3 * kKeyFramesPerSecond - kKeyFramesPerSecond / 2)
                << "3 s of battle time after the death";
            Frames(10);
            engine::GameObject* panel = Screen(UIType::fightresult);
            Dump(panel);
            EXPECT_EQ(TextAt(panel, "bg/KillsGroup/Kills"), std::to_string(User()->KillNum));
            const bool leave = revives > 0 && BattleFrame() >= minute;
            if (deaths == 1)
                Step("free-death");
            if (leave) {
                Shot("free-result-home");
                break;
            }
            ClickAt(panel, "bt_reborn");
            ASSERT_TRUE(FramesUntil([] { return !User()->IsDeath && !Up(UIType::fightresult); }))
                << "the revive comes back in a key frame and closes the panel";
            ++revives;
            EXPECT_TRUE(Shown(Screen(UIType::fastfightui), "TouchLayer")) << "the controls are back";
            EXPECT_EQ(User()->CurrentHp(), User()->MaxHp());
            Frames(5);
            if (revives == 1)
                Step("free-revived");
        }
        std::printf("free mode: %d s of battle time, %d deaths, %d kills, %zu robot uploads\n",
                    (BattleFrame() - start) / kKeyFramesPerSecond, deaths, User()->KillNum,
                    m_Lobby.CountBattle("uploadrobotaction") - uploads);
        EXPECT_GE(BattleFrame() - start, 60 * kKeyFramesPerSecond) << "a minute of battle time";
        ExpectEveryKeyFrameTaken();

        ClientBooks([&] {  // the coins of the room, which the loopback world does not credit either
            ClickAt(Screen(UIType::fightresult), "bt_home");
            ASSERT_TRUE(FramesUntil([] { return Up(UIType::main) && !Fight().FightInfo(); }))
                << "back on the main screen";
        });
        Frames(15);
        EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
        EXPECT_FALSE(UserData::GetInstance().isGameMode());
        Step("main-after-free");
    }

    // No battle package was dropped on the way: every key frame the server sent was taken.
    void ExpectEveryKeyFrameTaken() {
        std::lock_guard lock(m_LogMutex);
        for (const auto& [level, line] : m_Log)
            EXPECT_EQ(line.find("battle packages\" is full"), std::string::npos) << line;
    }

    // Time mode from the main screen: a battle to the server's time-up (kTimeModeSeconds of battle
    // time here; the player revives by itself 3 s after a death), the final placing, the tier with
    // its stars, the result list of every actor, and back to the main screen from its return button.
    void TimeModeBattle() {
        m_Lobby.SetTimeLimitFrames(kTimeModeSeconds * kKeyFramesPerSecond);
        m_Lobby.SetKeyFramePeriod(kKeyFramePeriod);
        ASSERT_TRUE(Up(UIType::main));
        ClickAt(Screen(UIType::main), "mainui/main_button_timemode");
        ASSERT_TRUE(FramesUntil([] { return Fight().GameStart && Up(UIType::fastfightui); }))
            << "the time-mode battle starts";
        ASSERT_TRUE(FramesUntil([] {
            return User() && User()->IsGround && Info()->ActorEntityDic().Count() == 8u;
        })) << "the player and the robots on the map";
        const std::int32_t start = BattleFrame();
        Frames(40);  // the clock's first ticks (it counts the drawn frames' time)
        EXPECT_EQ(Fight().GameType, ::GameType::TimeMode);
        EXPECT_TRUE(Shown(Screen(UIType::fastfightui), "ClockGroup")) << "the clock of time mode";
        EXPECT_TRUE(TextAt(Screen(UIType::fastfightui), "ClockGroup/Clock").starts_with("4:"))
            << "the clock counts down from 5:00";
        Dump(Screen(UIType::fastfightui));
        Step("time-battle");

        // Played to the time-up; a death here brings no panel, the revive comes by itself.
        int deaths = 0;
        bool dead = false;
        const std::size_t reborns = m_Lobby.CountBattle("reborn");
        ASSERT_TRUE(PlayUntil(
            [&] {
                if (User()->IsDeath && !dead)
                    ++deaths;
                dead = User()->IsDeath;
                EXPECT_FALSE(Up(UIType::fightresult)) << "no result panel in time mode";
                return (Popup("FinalRankUI") != nullptr);
            },
            (kTimeModeSeconds + 10) * kKeyFramesPerSecond))
            << "the time-up opens the final placing";
        ReleaseStick();
        const std::int32_t played = BattleFrame() - start;
        std::printf("time mode: %d s of battle time, %d deaths, %d kills\n", played / kKeyFramesPerSecond,
                    deaths, User()->KillNum);
        EXPECT_FALSE(Fight().GameStart) << "the battle stopped at the time-up";
        EXPECT_GE(played, kTimeModeSeconds * kKeyFramesPerSecond - 2 * kKeyFramesPerSecond);
        EXPECT_LE(played, kTimeModeSeconds * kKeyFramesPerSecond);
        if (deaths > 0 && !dead) {
            EXPECT_GT(m_Lobby.CountBattle("reborn"), reborns) << "each death asked for its revive";
        }
        ExpectEveryKeyFrameTaken();
        Frames(10);
        engine::GameObject* placing = Popup("FinalRankUI");
        const std::string placeText = TextAt(placing, "bg/ranktext");
        EXPECT_TRUE(placeText.starts_with("第") && placeText.ends_with("名")) << placeText;
        Tap(40.0f, 40.0f);
        EXPECT_TRUE((Popup("FinalRankUI") != nullptr)) << "the placing cannot be closed in its first 3 s";
        Dump(placing);
        Step("time-placing");
        ASSERT_TRUE(
            FramesUntil([placing] { return placing->GetComponent<FinalRankController>()->Closable(); }));

        const std::int32_t rank = UserData::GetInstance().Rank(), stars = UserData::GetInstance().Rankstar();
        Tap(40.0f, 40.0f);
        ASSERT_TRUE(FramesUntil([] {
            return !(Popup("FinalRankUI") != nullptr) && (Popup("DanUI") != nullptr);
        })) << "a tap closes the placing and opens the tier";
        Frames(15);
        engine::GameObject* tier = Popup("DanUI");
        const UserData& user = UserData::GetInstance();
        EXPECT_TRUE(user.Rank() != rank || user.Rankstar() != stars || rank == 0)
            << "the placing moved the tier's stars";
        EXPECT_EQ(TextAt(tier, "bg/danname"),
                  GlobalData::DanTextArray[static_cast<std::size_t>(user.Rank())]);
        Dump(tier);
        Step("time-tier");

        // The list books the player's place coins as its row fills, which the loopback world does not
        // credit.
        engine::GameObject* list = nullptr;
        ClientBooks([&] {
            Tap(40.0f, 40.0f);
            ASSERT_TRUE(FramesUntil([] { return !(Popup("DanUI") != nullptr) && Up(UIType::timeresult); }))
                << "a tap closes the tier and opens the result list";
            list = Screen(UIType::timeresult);
            ASSERT_TRUE(FramesUntil([list] {
                return At(list, "bg/Content")->GetTransform().ChildCount() == 8u;
            })) << "a row for every actor";
            Frames(15);
        });
        ASSERT_NE(list, nullptr);
        Frames(15);
        Dump(list);
        Step("time-result");

        ClientBooks([&] {  // and the room's coins on leaving
            ClickAt(list, "bg/return");
            ASSERT_TRUE(FramesUntil([] { return Up(UIType::main) && !Fight().FightInfo(); }))
                << "back on the main screen";
        });
        Frames(15);
        EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
        Step("main-after-time");
    }

    // The placing and tier popups stay out of the screen manager's table of open screens: found by
    // their template's name on the canvas, when shown.
    static engine::GameObject* Popup(std::string_view name) {
        engine::GameObject* canvas = engine::GameObject::Find("Canvas");
        engine::GameObject* shown = FindShown(canvas, name);
        return shown ? shown : FindShown(canvas, std::string(name) + "(Clone)");
    }

    // --- the battle's state ---

    static FightManager& Fight() { return FightManager::GetInstance(); }
    static FightData* Info() { return Fight().FightInfo(); }
    static EntityActor* User() { return Info() ? Info()->UserEntity.get() : nullptr; }
    // The last key frame the battle took (battle time in 50 ms steps).
    static std::int32_t BattleFrame() { return SyncData::Instance().CurrentFrame; }

    // A bullet of the player's is in the air.
    static bool OwnBulletFlies() {
        for (const auto& [id, bullet] : Info()->BulletContainer().BulletDic())
            if (bullet && bullet->Player.get() == User())
                return true;
        return false;
    }

    // --- the player's hands on the heads-up display ---

    // Where a widget's middle is in canvas units (as Click aims).
    static engine::Vector2 CanvasPoint(engine::GameObject* widget) {
        const engine::Vector3 at = widget->GetTransform().Position();
        const engine::Vector3 canvas = engine::GameObject::Find("Canvas")->GetTransform().Position();
        return {at.x - canvas.x + 640.0f, at.y - canvas.y + 360.0f};
    }
    // The stick held pushed to one side (-1 left, 1 right) by a finger of its own: put down on its
    // middle, then dragged (a finger already down only moves).
    void HoldStick(float side) {
        if (m_StickHeld && m_StickSide == side)
            return;
        engine::GameObject* stick = At(Screen(UIType::fastfightui), "TouchLayer/Stick");
        ASSERT_TRUE(stick && stick->ActiveInHierarchy()) << "the movement stick";
        const engine::Vector2 centre = CanvasPoint(stick);
        auto& events = engine::EventSystem::Get();
        if (!m_StickHeld) {
            events.InjectPointerDown(centre, engine::EventSystem::Space::Canvas, engine::PointerButton::Left,
                                     kStickPointer);
            Frames(1);
        }
        events.InjectPointerMove({centre.x + side * 100.0f, centre.y}, engine::EventSystem::Space::Canvas,
                                 kStickPointer);
        Frames(1);
        m_StickHeld = true;
        m_StickSide = side;
    }
    void ReleaseStick() {
        if (!m_StickHeld)
            return;
        engine::GameObject* stick = At(Screen(UIType::fastfightui), "TouchLayer/Stick");
        const engine::Vector2 centre = stick ? CanvasPoint(stick) : engine::Vector2{0.0f, 0.0f};
        engine::EventSystem::Get().InjectPointerUp(centre, engine::EventSystem::Space::Canvas,
                                                   engine::PointerButton::Left, kStickPointer);
        Frames(1);
        m_StickHeld = false;
    }
    // The side of the nearest robot that lives (-1 left, 1 right).
    static float TowardsNearestRobot() {
        const float x = User()->Obj.Get()->GetTransform().Position().x;
        float best = 1e9f, side = 1.0f;
        for (const auto& [uid, actor] : Info()->ActorEntityDic().Entries()) {
            const engine::GameObject* object = actor->Obj.Get();
            if (!actor->IsRobot || actor->IsDeath || object == nullptr)
                continue;
            const float dx = object->GetTransform().Position().x - x;
            if (std::abs(dx) < best) {
                best = std::abs(dx);
                side = dx < 0.0f ? -1.0f : 1.0f;
            }
        }
        return side;
    }
    // Plays until done holds or `keyFrames` key frames have passed (bounded in wall time too), as a
    // player would: while the player lives, the stick held towards the nearest robot (turned once a
    // second of battle time) and the attack button tapped every 0.75 s.
    bool PlayUntil(const std::function<bool()>& done, std::int32_t keyFrames) {
        const std::int32_t from = BattleFrame();
        std::int32_t lastShot = from - kKeyFramesPerSecond, lastTurn = lastShot;
        const auto until = std::chrono::steady_clock::now() + kPlayWait;
        while (std::chrono::steady_clock::now() < until && BattleFrame() - from < keyFrames) {
            const bool alive = User() && !User()->IsDeath && Shown(Screen(UIType::fastfightui), "TouchLayer");
            if (alive && BattleFrame() - lastTurn >= kKeyFramesPerSecond) {
                HoldStick(TowardsNearestRobot());
                lastTurn = BattleFrame();
            }
            if (alive && BattleFrame() - lastShot >= kKeyFramesPerSecond * 3 / 4) {
                ClickAt(Screen(UIType::fastfightui), "TouchLayer/Attack/Button");
                lastShot = BattleFrame();
            }
            Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    bool m_StickHeld = false;
    float m_StickSide = 0.0f;
};

}  // namespace e2e
