// The loopback server's battle rooms: one room per battle conversation, holding the player and the
// robots that fill its other slots. After gamestart the room makes one key frame per Step (the
// server steps every 50 ms): the inputs received since the last frame become one PlayerAction per
// actor (the player's and, from the main client's uploads, the robots'). The first frame names the
// player the main client and brings in the player and the robots as new players.
//
// Pure: no sockets, no clock. Thread: not thread-safe (the server calls it under its own lock).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sproto/SprotoTypeBase.h"

namespace UdpSprotoType {
class FrameActions;
class PlayerAction;
}  // namespace UdpSprotoType

namespace testserver {

class Room {
public:
    // uid: the player of every conversation (the world's player); robots: slots filled by robots;
    // coin: the coins credited when the player leaves.
    Room(std::int64_t uid, int robots, std::int64_t coin);

    // The reply to a battle request of a conversation for the room messages (enterarena, gamestart,
    // leavearena), null for the others; inputs are taken into the next key frame.
    std::shared_ptr<platform::sproto::SprotoTypeBase> OnRequest(
        std::uint32_t conv, std::string_view name, const platform::sproto::SprotoTypeBase* request);
    // One key frame for every started room, by conversation.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<UdpSprotoType::FrameActions>>> Step();
    // Forgets a conversation's room (the conversation is gone).
    void Forget(std::uint32_t conv);

    // The robots' uids: 90001, 90002, ...
    static constexpr std::int64_t kFirstRobot = 90001;

private:
    struct State {
        bool started = false;
        std::int64_t frame = 0;
        std::map<std::int64_t, std::shared_ptr<UdpSprotoType::PlayerAction>> pending;  // by uid
    };
    UdpSprotoType::PlayerAction& Pending(State& state, std::int64_t uid);

    std::int64_t m_Uid;
    int m_Robots;
    std::int64_t m_Coin;
    std::map<std::uint32_t, State> m_Rooms;
};

}  // namespace testserver
