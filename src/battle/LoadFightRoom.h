// Room entry, loading and the leave by request.
//
// LoadFightRoom::Enter (GlobalManager::LoadFightRoom through the battle service) starts entering a
// room: the game status becomes Loading, the lobby ticker's queue is emptied, a new battle state is
// made, every screen but the loading screen is closed, the battle pushes are registered and the
// loading screen opens with the room's state machine as its progress callback. The loading screen
// calls Step once per rendered frame with its progress p (0, 2, 4, ...):
//
//   state         gate                             action                              next
//   Connect       -                                battle session (setkcpconv, connectkcp)  Scene
//   Scene         -                                point file "Json/Map3.json", scene "Scene/Map3"  PreLoad
//   PreLoad       -                                the room's preloads                 SceneInfo
//   SceneInfo     the scene object "level"         map bounds into SceneData           EnterRequest
//   EnterRequest  p >= 50                          enterarena                          UI (on its reply)
//   UI            p >= 70                          the heads-up display                Actor
//   Actor         p >= 80, own actor's object      -                                   End
//   End           p >= 100                         gamestart from the own actor's place  Wait
//
// A state whose gate is closed waits for the next frame; Wait does nothing. The enter reply makes
// the room's actors; the start reply sets FightManager::GameStart, the game status Fight, shows the
// own actor and closes the loading screen. Replies that arrive after the record is gone (the room was
// left) are ignored.
//
// LeaveRoom (GlobalManager::LeaveRoom): stores the battle's chat lines, removes the battle pushes,
// ends the battle driver, clears GameStart and sends leavearena; on its reply, or kLeaveTimeOut
// seconds after the request when the reply is an error or never comes, the room is torn down
// locally (status Login, ticker queue emptied, FightManager::LeaveRoom, the battle session closed)
// and the lobby shown, once.
//
// Thread: main thread only. Lifetime: the record is owned by the loading screen's progress callback
// and dies with the loading screen. The header carries the battle messages: include it only where
// room entry is driven (the battle service, tests).
#pragma once

#include <cstdint>
#include <memory>

#include "net/GameType.h"
#include "net/protocol/UdpSprotoType.h"

class FightManager;

enum class LoadStatus : std::int32_t {
    Scene = 0,
    SceneInfo = 1,
    Connect = 2,
    EnterRequest = 3,
    PreLoad = 4,
    UI = 5,
    Item = 6,
    Actor = 7,
    End = 8,
    Wait = 9,
};

class LoadFightRoom : public std::enable_shared_from_this<LoadFightRoom> {
public:
    // Seconds a leave waits for its reply before the room is torn down anyway.
    static constexpr float kLeaveTimeOut = 5.0f;
    // The map every room plays on.
    static constexpr const char* kMapName = "Map3";

    explicit LoadFightRoom(::GameType type);

    // Starts entering a room of that type (see above); the record goes to the loading screen's
    // callback. The returned handle lets a caller watch the state; it must not keep the record past
    // the loading screen (the replies then still find it).
    static std::shared_ptr<LoadFightRoom> Enter(::GameType type);
    // Leaves the room by request (see above).
    static void LeaveRoom();

    // One call of the state machine with the loading screen's progress.
    void Step(float progress);
    // The enter reply: the room's actors, resources, drops, traps and item boxes; then state UI.
    void OnEnterReply(const std::shared_ptr<UdpSprotoType::enterarena::response>& reply);
    // The start reply: the battle starts.
    void OnStartReply();

    LoadStatus status = LoadStatus::Connect;
    ::GameType type;
    FightManager* fightManager;
};
