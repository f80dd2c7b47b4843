// The loopback server's battle rooms: one room per battle conversation, holding the player and the
// robots that fill its other slots (the enter reply lists them all, each at its reborn point: the
// player at 1, the robots at 2, 3, ...). After gamestart the room makes one key frame per Step (the
// server steps every 50 ms): the inputs received since the last frame become one PlayerAction per
// actor (the player's and, from the main client's uploads, the robots'). Each action carries its
// actor's direction: the last one the actor named (newdir, a robot's wish) until its death. The first frame
// names the player the main client when the room has robots to run. Robots that the main client adds or
// removes in its uploads join or leave in the next frame. A time-mode room (enterarena with
// timelimit) ends after its time limit: the room stops and a timeup push lists every actor, most kills
// first (a tie keeps the room's order, the player first), with its kills, 100 points a kill and the
// coins of its place (ArenaRules placecoins, mvpcoin).
//
//
// Combat (ArenaRules): a hit report takes `damage` hit points off each actor it names but its reporter
// (a shooter caught in its own blast is not hurt) (bit 0x8 with
// the new hp in the next frame); one that brings an actor to 0 kills it: bit 0x10 with the reporter
// as killer, `coin`, the drops (`drops`, item ids; the drop ids count up from 1001) and the place the
// report named. A dead actor takes no more hits; its reborn request (a robot's: its wish with bit
// 0x100) brings it back (bit 0x100 with its own reborn index and full hit points, 100). A shared arena puts
// every conversation into one room: the first is the world's player, each later one the next uid (10001,
// 10002, ...), seen by the others as a join; every member gets the room's key frames.
//
// Item skills and traps: picking up item box n (2001-2010) gives the actor the skill `boxskills`
// lists for it (in turn from 2001; the pickup entry carries the skill in `itemid`); a skill request
// uses the held skill (bit 0x4 with its id in `itemid`) and empties the hand; a request without a
// held skill is dropped. A trap request becomes one trap per position in the next frame (`addtrap`:
// dynamic ids counting up from 1 in each room, the static id the skill's trap, the position as sent);
// a skill without a trap lays none.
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
class Hit;
class PlayerAction;
class Pos;
class Trap;
class UserStatus;
}  // namespace UdpSprotoType

namespace testserver {

// How the rooms fight.
struct ArenaRules {
    bool shared = false;                      // one room for every conversation
    std::int64_t damage = 20;                 // hit points one hit takes
    std::int64_t coin = 10;                   // coins a death rewards
    std::vector<std::int64_t> drops{10, 20};  // item ids a death drops
    int robots = -1;                          // robots filling a room; -1: the world's number
    // The skill each item box gives, box 2001 first, in turn (the sample skill rows).
    std::vector<std::int64_t> boxskills{905, 906, 907, 913, 902, 903, 909, 917, 920, 904};
    // The trap each skill lays (the sample skill rows' Trapid).
    std::map<std::int64_t, std::int64_t> skilltraps{{905, 1001}, {906, 1001}, {907, 1002}, {913, 1003}};
    // The time-up list's coins: by place (the first, the second, ...; none further down), and the
    // first place's bonus when it has a kill.
    std::vector<std::int64_t> placecoins{30, 20, 10};
    std::int64_t mvpcoin = 20;
};

class Room {
public:
    // uid: the player of every conversation (the world's player); robots: slots filled by robots;
    // coin: the coins credited when the player leaves.
    Room(std::int64_t uid, int robots, std::int64_t coin, ArenaRules rules = {});
    static constexpr std::int64_t kFullHp = 100;
    // New rules, for the rooms entered from now on (the drop ids go on counting).
    void SetRules(ArenaRules rules);

    // The reply to a battle request of a conversation for the room messages (enterarena, gamestart,
    // leavearena), null for the others; inputs are taken into the next key frame.
    std::shared_ptr<platform::sproto::SprotoTypeBase> OnRequest(
        std::uint32_t conv, std::string_view name, const platform::sproto::SprotoTypeBase* request);
    // One key frame for every started room, by conversation.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<UdpSprotoType::FrameActions>>> Step();
    // The conversations whose time-mode room ended in the last Step, with their timeup push body.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<platform::sproto::SprotoTypeBase>>> TakeTimeUps();
    // Key frames a time-mode room runs (20 a second): 2 minutes unless set.
    void SetTimeLimitFrames(std::int64_t frames) { m_TimeLimitFrames = frames; }
    // Forgets a conversation's room (the conversation is gone).
    void Forget(std::uint32_t conv);

    // The robots' uids: 90001, 90002, ...
    static constexpr std::int64_t kFirstRobot = 90001;

private:
    struct State {
        bool started = false;
        bool timed = false;  // time mode
        std::int64_t frame = 0;
        std::vector<std::pair<std::uint32_t, std::int64_t>> members;  // conversation, its player's uid
        std::map<std::int64_t, std::int64_t> hp;                      // by uid
        std::map<std::int64_t, std::int64_t> reborn;                  // each actor's reborn index
        std::vector<std::int64_t> dead;
        std::vector<std::int64_t> actors;  // uids in the room, the player first
        std::map<std::int64_t, std::shared_ptr<UdpSprotoType::PlayerAction>> pending;  // by uid
        std::vector<std::shared_ptr<UdpSprotoType::UserStatus>> joins;                 // for the next frame
        std::vector<std::int64_t> leaves;                                              // for the next frame
        std::map<std::int64_t, std::int64_t> skill;                                    // held skill by uid
        std::vector<std::shared_ptr<UdpSprotoType::Trap>> traps;                       // for the next frame
        std::int64_t nextTrap = 1;
        std::map<std::int64_t, std::int64_t>
            kills;  // by the killer's uid (a death by one's own blast is none)
        std::map<std::int64_t, std::int64_t> dirs;  // each actor's last direction (newdir, a robot's wish)
    };
    UdpSprotoType::PlayerAction& Pending(State& state, std::int64_t uid);
    // The room of a conversation and its player's uid (null: none).
    State* RoomOf(std::uint32_t conv, std::int64_t* uid);
    void Hit(State& state, std::int64_t reporter, const UdpSprotoType::Hit& hit);
    void Leave(std::uint32_t conv);
    // Traps of a skill at the positions, for the next frame.
    void AddTraps(State& state, std::int64_t skill,
                  const std::vector<std::shared_ptr<UdpSprotoType::Pos>>& at);

    std::int64_t m_Uid;
    int m_Robots;
    std::int64_t m_Coin;
    std::int64_t m_TimeLimitFrames = 2 * 60 * 20;
    int m_WorldRobots;
    ArenaRules m_Rules;
    std::int64_t m_NextDrop = 1001;
    std::map<std::uint32_t, State> m_Rooms;       // by the conversation that opened the room
    std::map<std::uint32_t, std::uint32_t> m_In;  // conversation -> the room it is in
    std::vector<std::pair<std::uint32_t, std::shared_ptr<platform::sproto::SprotoTypeBase>>> m_TimeUps;
};

}  // namespace testserver
