/*
 * Simulates arena rooms for a test game server: it takes decoded client requests and gives back
 * replies and per-frame updates. A room is keyed by the conv that opened it, and m_In maps each
 * conv to its room's key. OnRequest answers enterarena, gamestart and leavearena at once; other
 * inputs are merged into one pending action per actor. Step then empties the pending actions,
 * traps, joins and leaves of each started room into one frame addressed to its members. When a
 * timed room runs out, Step queues the result list, which TakeTimeUps hands over. Nothing here
 * takes a lock or sends anything, so the caller must serialise the calls and deliver what they
 * return.
 */
#include "Room.h"

#include <algorithm>
#include <utility>

#include "net/protocol/UdpSprotoType.h"

namespace testserver {

namespace us = UdpSprotoType;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;

namespace {

// PlayerAction.actions bits.
constexpr std::int64_t kJump = 0x1, kAttack = 0x2, kSkill = 0x4, kHp = 0x8, kDeath = 0x10, kPickUp = 0x40,
                       kAbility = 0x80, kReborn = 0x100;
constexpr std::int64_t kInfect = 3;                    // Hit.type of a contagious buff's report
constexpr std::int64_t kPlague = 8;                    // the buff it passes on
constexpr std::int64_t kFirstBox = 2001, kBoxes = 10;  // the item boxes' ids
constexpr std::int64_t kKillScore = 100;               // a kill's score in the time-up list

// Null both for a null request and for one of another type, so OnRequest can try one type after
// another without a separate null check.
template <class T>
const T* As(const SprotoTypeBase* request) {
    return dynamic_cast<const T*>(request);
}

// A new object rather than the request's own pointer, so a frame still waiting to go out shares no
// position with the request. Null stays null.
std::shared_ptr<us::Pos> CopyPos(const std::shared_ptr<us::Pos>& pos) {
    if (!pos)
        return nullptr;
    auto copy = std::make_shared<us::Pos>();
    copy->SetX(pos->x());
    copy->SetY(pos->y());
    return copy;
}

// The fixed starting state of an actor. The robot at kFirstRobot + 24, for example, has n = 24 and
// so is "robot-25" with skin 613 + 2 = 615 and weapon 701 + 1 = 702. As 22 and 23 share no factor,
// a pair of skin and weapon repeats only after 506 robots.
std::shared_ptr<us::UserStatus> Status(std::int64_t uid, bool robot, std::int64_t rebornindex) {
    auto status = std::make_shared<us::UserStatus>();
    status->SetUid(uid);
    status->SetHp(100);
    status->SetLevel(1);
    status->SetName(robot ? "robot-" + std::to_string(uid - Room::kFirstRobot + 1) : "player");
    status->SetIsrobot(robot);
    status->SetRebornindex(rebornindex);
    if (robot) {  // each robot in a look of its own: skins 613-634, weapons 701-723
        const std::int64_t n = uid - Room::kFirstRobot;
        status->SetSkin(613 + n % 22);
        status->SetWeapon(701 + n % 23);
    } else {  // players in the default look
        status->SetSkin(613);
        status->SetWeapon(701);
    }
    return status;
}

// A robot the main client added, as the others see it join.
std::shared_ptr<us::UserStatus> Joined(const us::RobotStatus& robot) {
    auto status = std::make_shared<us::UserStatus>();
    status->SetUid(robot.uid());
    status->SetHp(100);
    status->SetLevel(robot.level());
    status->SetExp(robot.exp());
    status->SetName(robot.name());
    status->SetSkin(robot.skin());
    status->SetWeapon(robot.weapon());
    status->SetShadow(robot.shadow());
    // Without a position in the upload, x and y are left unset instead of being sent as 0, 0.
    if (robot.pos()) {
        status->SetX(robot.pos()->x());
        status->SetY(robot.pos()->y());
    }
    status->SetIsrobot(true);
    return status;
}

}  // namespace

// m_WorldRobots keeps the constructor's count, and must be set before SetRules, which falls back
// on it.
Room::Room(std::int64_t uid, int robots, std::int64_t coin, ArenaRules rules)
    : m_Uid(uid), m_Robots(robots), m_Coin(coin), m_WorldRobots(robots) {
    SetRules(std::move(rules));
}

// A negative robots rule means "as constructed": built with 3 robots, a rule of -1 gives 3 and a
// rule of 0 gives none. The count matters only when a room is opened, while damage, drops and
// coins are read as they are needed and so change for running rooms too.
void Room::SetRules(ArenaRules rules) {
    m_Rules = std::move(rules);
    m_Robots = m_Rules.robots >= 0 ? m_Rules.robots : m_WorldRobots;
}

// Goes from conv to room key to room, and null means the conv is in no room. *uid is written only
// when the conv is found among the members, so the caller must preset it. The pointer is into
// m_Rooms and must not be used after a Leave that erases the room.
Room::State* Room::RoomOf(std::uint32_t conv, std::int64_t* uid) {
    const auto in = m_In.find(conv);
    if (in == m_In.end())
        return nullptr;
    const auto it = m_Rooms.find(in->second);
    if (it == m_Rooms.end())
        return nullptr;
    for (const auto& [member, player] : it->second.members)
        if (member == conv && uid != nullptr)
            *uid = player;
    return &it->second;
}

// Applies one hit report to each actor it touches. The reporter is the player who sent it, or the
// robot whose uploaded action carried it. Uids that are not actors of the room, or are already
// dead, are skipped, so a late report cannot kill twice.
void Room::Hit(State& state, std::int64_t reporter, const us::Hit& hit) {
    if (!hit.upos())
        return;
    for (const auto& upos : *hit.upos()) {
        // The reporter's own uid (a shooter inside its own blast) is passed over: nobody hurts itself.
        if (!upos || upos->uid() == reporter ||
            std::find(state.actors.begin(), state.actors.end(), upos->uid()) == state.actors.end() ||
            std::find(state.dead.begin(), state.dead.end(), upos->uid()) != state.dead.end())
            continue;
        auto& target = Pending(state, upos->uid());
        if (hit.type() == kInfect) {  // the contagion passes on: the touched actor gets the plague
            // The list already pending is extended, so several touches within one frame add up
            // instead of replacing each other. This kind of hit takes no hit points.
            auto buffs =
                target.addbuff() ? target.addbuff() : std::make_shared<platform::sproto::IntegerList>();
            buffs->push_back(kPlague);
            target.SetAddbuff(buffs);
            continue;
        }
        // An actor without an entry, such as a robot added by uploadrobotaction, starts here at
        // full hit points; an existing entry is left as it is. The result stops at 0: 20 points
        // left and a damage of 30 give 0, not -10.
        auto [at, fresh] = state.hp.try_emplace(upos->uid(), kFullHp);
        at->second = std::max<std::int64_t>(0, at->second - m_Rules.damage);
        target.SetActions(target.actions() | kHp);
        target.SetHp(at->second);
        if (at->second > 0)
            continue;
        // From here on Hit passes this uid over, until a reborn request or a robot action with
        // kReborn takes it off the list.
        state.dead.push_back(upos->uid());
        if (upos->uid() != reporter)
            ++state.kills[reporter];
        state.dirs.erase(upos->uid());  // the dead stand still, and come back standing
        // Added to kHp, so the same action reports both the last loss and the death: 0x8 | 0x10 =
        // 0x18.
        target.SetActions(target.actions() | kDeath);
        target.SetKiller(reporter);
        target.SetCoin(m_Rules.coin);
        auto drops = std::make_shared<RecordList<us::Resource>>();
        for (std::int64_t item : m_Rules.drops) {
            auto drop = std::make_shared<us::Resource>();
            // The counter belongs to the Room object, not to one State, so drops in different
            // rooms get different ids.
            drop->SetId(m_NextDrop++);
            drop->SetItemid(item);
            drops->push_back(drop);
        }
        target.SetDropitem(drops);
        // The drop position comes from the hit report, as the room keeps no positions of its own.
        auto pos = std::make_shared<us::Pos>();
        pos->SetX(upos->x());
        pos->SetY(upos->y());
        target.SetPos(pos);
    }
}

// Queues a trap for each position that isn't null, to go out with the room's next frame. A skill
// without an entry in skilltraps lays nothing.
void Room::AddTraps(State& state, std::int64_t skill, const std::vector<std::shared_ptr<us::Pos>>& at) {
    const auto trap = m_Rules.skilltraps.find(skill);
    if (trap == m_Rules.skilltraps.end())
        return;
    for (const auto& pos : at) {
        if (!pos)
            continue;
        auto laid = std::make_shared<us::Trap>();
        laid->SetDynamicid(state.nextTrap++);
        laid->SetStaticid(trap->second);
        laid->SetPos(CopyPos(pos));
        laid->SetExpiredtime(0);
        state.traps.push_back(std::move(laid));
    }
}

// Takes the conv out of its room and does nothing when it is in none. The room goes with its last
// member, as robots alone don't keep it open; otherwise the remaining members learn of it from the
// next frame's leaveplayers.
void Room::Leave(std::uint32_t conv) {
    const auto in = m_In.find(conv);
    if (in == m_In.end())
        return;
    const std::uint32_t key = in->second;
    m_In.erase(in);
    const auto it = m_Rooms.find(key);
    if (it == m_Rooms.end())
        return;
    State& state = it->second;
    for (auto member = state.members.begin(); member != state.members.end(); ++member) {
        if (member->first != conv)
            continue;
        const std::int64_t uid = member->second;
        state.members.erase(member);
        state.actors.erase(std::remove(state.actors.begin(), state.actors.end(), uid), state.actors.end());
        // Drops what the player did since the last Step, so the next frame doesn't carry an action
        // of someone it also reports as gone.
        state.pending.erase(uid);
        state.leaves.push_back(uid);
        // The erase has invalidated the iterator, so the loop must end here.
        break;
    }
    if (state.members.empty())
        m_Rooms.erase(it);
}

// The one action an actor has between two Steps, made on first use. Callers must add to its flags
// and lists, not overwrite them, since several inputs may share it. The reference is to the shared
// object and not to the map's slot, so it holds while Hit adds entries for other actors.
us::PlayerAction& Room::Pending(State& state, std::int64_t uid) {
    auto& action = state.pending[uid];
    if (!action) {
        action = std::make_shared<us::PlayerAction>();
        action->SetUid(uid);
    }
    return *action;
}

void Room::Forget(std::uint32_t conv) {
    Leave(conv);
}

// Room requests are told apart by name, inputs by their type. A reply is returned only for
// enterarena, leavearena and gamestart; the effect of an input shows in the next frame instead, so
// null is the normal result there.
std::shared_ptr<SprotoTypeBase> Room::OnRequest(std::uint32_t conv, std::string_view name,
                                                const SprotoTypeBase* request) {
    if (name == "enterarena") {
        // Entering again first gives up the old place, or the conv would stay listed as a member
        // twice.
        Leave(conv);
        const bool timed = [request] {
            const auto* enter = As<us::enterarena::request>(request);
            return enter != nullptr && enter->timelimit();
        }();
        auto reply = std::make_shared<us::enterarena::response>();
        reply->SetErrno(0);
        auto status = std::make_shared<RecordList<us::UserStatus>>();
        State* shared = nullptr;
        // With shared rules and a room already open, the newcomer joins instead of opening
        // another; with several open, the last in m_Rooms' order is taken.
        if (m_Rules.shared)
            for (auto& [key, open] : m_Rooms)
                shared = &open;
        if (shared != nullptr) {
            // Another player: the next uid, at the next reborn point; the others see it join.
            const std::int64_t uid = m_Uid + static_cast<std::int64_t>(shared->members.size());
            // Counts robots as well: one player and three robots are four actors, so the joiner
            // gets index 5. Its uid counts members only, here m_Uid + 1.
            const std::int64_t index = static_cast<std::int64_t>(shared->actors.size()) + 1;
            auto joiner = Status(uid, false, index);
            joiner->SetName("player-" + std::to_string(shared->members.size() + 1));
            for (std::int64_t actor : shared->actors)
                status->push_back(Status(actor, actor >= kFirstRobot, shared->reborn[actor]));
            status->push_back(joiner);
            shared->members.emplace_back(conv, uid);
            shared->actors.push_back(uid);
            shared->hp[uid] = kFullHp;
            shared->reborn[uid] = index;
            // The same object that ends the joiner's own list goes out as newplayers. Step passes
            // over a room that hasn't started, so the join waits until gamestart.
            shared->joins.push_back(joiner);
            // m_In needs the room's key, which is the conv of the player who opened it and not the
            // joiner's.
            for (const auto& [key, open] : m_Rooms)
                if (&open == shared)
                    m_In[conv] = key;
            reply->SetStatus(status);
            reply->SetRebornindex(index);
            return reply;
        }
        State& room = m_Rooms[conv] = State{};
        m_In[conv] = conv;
        room.timed = timed;
        room.members.emplace_back(conv, m_Uid);
        status->push_back(Status(m_Uid, false, 1));
        room.actors.push_back(m_Uid);
        room.hp[m_Uid] = kFullHp;
        room.reborn[m_Uid] = 1;
        // The opener holds reborn point 1, so robots begin at 2: three robots get 2, 3 and 4.
        for (int i = 0; i < m_Robots; ++i) {
            status->push_back(Status(kFirstRobot + i, true, i + 2));
            room.actors.push_back(kFirstRobot + i);
            room.hp[kFirstRobot + i] = kFullHp;
            room.reborn[kFirstRobot + i] = i + 2;
        }
        reply->SetStatus(status);
        reply->SetRebornindex(1);
        auto resources = std::make_shared<RecordList<us::Resource>>();
        for (std::int64_t point = 1; point <= 5; ++point) {  // the map's first five resource points
            auto resource = std::make_shared<us::Resource>();
            resource->SetId(point);
            // Points 1 to 4 get items 10 to 13, point 5 gets item 20.
            resource->SetItemid(point < 5 ? 9 + point : 20);
            resources->push_back(resource);
        }
        reply->SetResource(resources);
        return reply;
    }
    if (name == "leavearena") {
        Leave(conv);
        auto reply = std::make_shared<us::leavearena::response>();
        reply->SetErrno(0);
        reply->SetCoin(m_Coin);
        return reply;
    }
    // RoomOf leaves this default untouched when it finds no room, as for a gamestart without an
    // enterarena.
    std::int64_t player = m_Uid;
    State* found = RoomOf(conv, &player);
    if (name == "gamestart") {
        // A room opened this way has a member but no actors, so Hit passes over every uid until an
        // upload adds robots.
        if (found == nullptr) {
            State& room = m_Rooms[conv] = State{};
            room.members.emplace_back(conv, m_Uid);
            m_In[conv] = conv;
            found = &room;
        }
        found->started = true;
        auto reply = std::make_shared<us::gamestart::response>();
        reply->SetErrno(0);
        // Step raises the counter before it sends, so a new room's first frame is number 1.
        reply->SetFrame(0);
        return reply;
    }
    if (found == nullptr || !found->started)
        return nullptr;  // inputs outside a started room are dropped
    State& state = *found;
    // Made before the type is known, so any request to a started room puts an action for its
    // sender into the next frame, even a useitem with no skill held.
    auto& me = Pending(state, player);
    if (const auto* q = As<us::newdir::request>(request)) {
        // Kept beyond this frame: Step and the robot branch fall back on it for actions that name
        // no direction.
        state.dirs[player] = q->dir();
        me.SetDir(q->dir());
        me.SetPos(CopyPos(q->tag()));
        me.SetIsground(q->isground());
    } else if (const auto* jump = As<us::newjump::request>(request)) {
        me.SetActions(me.actions() | kJump);
        me.SetPos(CopyPos(jump->tag()));
    } else if (const auto* attack = As<us::newattack::request>(request)) {
        me.SetActions(me.actions() | kAttack);
        me.SetPos(CopyPos(attack->tag()));
        me.SetIsground(attack->isground());
    } else if (const auto* skill = As<us::useitem::request>(request)) {
        const auto held = state.skill.find(player);
        // A skill comes from an item box and is good for one use; without one the request sets no
        // flag.
        if (held != state.skill.end()) {
            me.SetActions(me.actions() | kSkill);
            me.SetItemid(held->second);
            me.SetPos(CopyPos(skill->tag()));
            state.skill.erase(held);
        }
    } else if (const auto* trap = As<us::addtrap::request>(request)) {
        if (trap->pos())
            AddTraps(state, trap->skillid(), {trap->pos()->begin(), trap->pos()->end()});
    } else if (const auto* commit = As<us::commitpos::request>(request)) {
        me.SetPos(CopyPos(commit->tag()));
        if (commit->HasDisplacement())
            me.SetDisplacement(commit->displacement());
    } else if (const auto* pick = As<us::pickupitem::request>(request)) {
        me.SetActions(me.actions() | kPickUp);
        auto list = me.pickup() ? me.pickup() : std::make_shared<RecordList<us::Resource>>();
        auto res = std::make_shared<us::Resource>();
        res->SetId(pick->id());
        // Boxes are ids 2001 to 2010, dealt the skills in turn: with three boxskills, box 2005
        // gives 4 % 3 = 1, the second one. The check for an empty list also keeps the remainder
        // from dividing by zero. A new box replaces a skill still held.
        if (pick->id() >= kFirstBox && pick->id() < kFirstBox + kBoxes && !m_Rules.boxskills.empty()) {
            const auto n = static_cast<std::size_t>(pick->id() - kFirstBox) % m_Rules.boxskills.size();
            res->SetItemid(m_Rules.boxskills[n]);
            state.skill[player] = m_Rules.boxskills[n];
        }
        list->push_back(res);
        me.SetPickup(list);
    } else if (const auto* up = As<us::upgradeability::request>(request)) {
        me.SetActions(me.actions() | kAbility);
        me.SetAbility(up->ability());
    } else if (const auto* reborn = As<us::reborn::request>(request)) {
        me.SetActions(me.actions() | kReborn);
        me.SetChargereborn(reborn->charge());
        me.SetRebornindex(state.reborn.contains(player) ? state.reborn[player] : 1);
        // Both steps are needed: off the dead list, or Hit would go on ignoring the player, and
        // back to full points, or the next hit would count from 0.
        state.dead.erase(std::remove(state.dead.begin(), state.dead.end(), player), state.dead.end());
        state.hp[player] = kFullHp;
    } else if (const auto* hit = As<us::Hit>(request); hit != nullptr && name == "hit") {
        Hit(state, player, *hit);
    } else if (const auto* robots = As<us::uploadrobotaction::request>(request)) {
        // New robots are handled before the actions, so a hit in the same upload can already reach
        // a robot it adds. A uid that is already an actor is not joined a second time.
        if (robots->newrobots()) {
            for (const auto& robot : *robots->newrobots()) {
                if (robot &&
                    std::find(state.actors.begin(), state.actors.end(), robot->uid()) == state.actors.end()) {
                    state.actors.push_back(robot->uid());
                    state.joins.push_back(Joined(*robot));
                }
            }
        }
        if (robots->leaverobots()) {
            for (std::int64_t uid : *robots->leaverobots()) {
                if (const auto at = std::find(state.actors.begin(), state.actors.end(), uid);
                    at != state.actors.end()) {
                    state.actors.erase(at);
                    state.leaves.push_back(uid);
                }
            }
        }
        if (robots->actions()) {
            for (const auto& a : *robots->actions()) {
                if (!a)
                    continue;
                auto& robot = Pending(state, a->uid());
                if (a->HasDir())
                    state.dirs[a->uid()] = a->dir();
                robot.SetDir(state.dirs[a->uid()]);  // a wish without a direction keeps it
                robot.SetActions(robot.actions() | a->actions());
                if ((a->actions() & kReborn) != 0) {  // at its own point; a robot the client made at one of 8
                    // A robot from an upload has no entry in reborn, so its uid picks the point:
                    // uid 17 gives 1 + 17 % 8 = 2.
                    robot.SetRebornindex(state.reborn.contains(a->uid()) ? state.reborn[a->uid()]
                                                                         : 1 + a->uid() % 8);
                    // Back with full hit points, and open to hits again.
                    state.dead.erase(std::remove(state.dead.begin(), state.dead.end(), a->uid()),
                                     state.dead.end());
                    state.hp[a->uid()] = kFullHp;
                }
                if (a->resourceid()) {  // pickups, as a player's pickupitem
                    auto list =
                        robot.pickup() ? robot.pickup() : std::make_shared<RecordList<us::Resource>>();
                    for (std::int64_t id : *a->resourceid()) {
                        auto res = std::make_shared<us::Resource>();
                        res->SetId(id);
                        list->push_back(res);
                    }
                    robot.SetPickup(list);
                }
                if (a->pos())
                    robot.SetPos(CopyPos(a->pos()));  // a wish without a position (a revive) keeps none
                robot.SetIsground(a->isground());
                if (a->HasDisplacement())
                    robot.SetDisplacement(a->displacement());
                if (a->trapskillid() != 0 && a->trappos())
                    AddTraps(state, a->trapskillid(), {a->trappos()->begin(), a->trappos()->end()});
                // The robot is the reporter, so a kill counts for it and not for the player who
                // uploaded the action.
                if (a->hit())
                    for (const auto& h : *a->hit())
                        if (h)
                            Hit(state, a->uid(), *h);
            }
        }
    }
    return nullptr;
}

// Advances each started room by one frame, also when nothing happened in it. The members of a room
// get the same frame object, so a change made for one of them would reach all.
std::vector<std::pair<std::uint32_t, std::shared_ptr<us::FrameActions>>> Room::Step() {
    std::vector<std::pair<std::uint32_t, std::shared_ptr<us::FrameActions>>> frames;
    for (auto& [key, state] : m_Rooms) {
        if (!state.started)
            continue;
        auto frame = std::make_shared<us::FrameActions>();
        state.frame += 1;
        frame->SetFrame(state.frame);
        // Frame 3, for example, has time 15, which is 150 ms.
        frame->SetTime(state.frame * 5);  // 50 ms in the server's unit of 10 ms
        auto actions = std::make_shared<RecordList<us::PlayerAction>>();
        for (auto& [uid, action] : state.pending) {
            // An action names the actor's direction each time (the client takes it from every action):
            // one without a direction of its own (a jump, an attack, a hit taken) keeps the last one.
            if (!action->HasDir())
                if (const auto dir = state.dirs.find(uid); dir != state.dirs.end())
                    action->SetDir(dir->second);
            actions->push_back(action);
        }
        // The frame now holds the actions; clearing makes Pending start new ones, or old flags
        // would be sent again and sent actions altered.
        state.pending.clear();
        frame->SetActions(actions);
        if (state.frame == 1 && state.actors.size() > 1)
            frame->SetMainclient(m_Uid);  // robots to run
        // Traps, joins and leaves are each set only when there are some, and emptied at once so
        // that they go out in one frame only.
        if (!state.traps.empty()) {
            auto traps = std::make_shared<RecordList<us::Trap>>();
            for (auto& trap : state.traps)
                traps->push_back(std::move(trap));
            state.traps.clear();
            frame->SetAddtrap(traps);
        }
        if (!state.joins.empty()) {
            auto players = std::make_shared<RecordList<us::UserStatus>>();
            for (auto& join : state.joins)
                players->push_back(std::move(join));
            state.joins.clear();
            frame->SetNewplayers(players);
        }
        if (!state.leaves.empty()) {
            auto uids =
                std::make_shared<platform::sproto::IntegerList>(state.leaves.begin(), state.leaves.end());
            state.leaves.clear();
            frame->SetLeaveplayers(uids);
        }
        for (const auto& [member, player] : state.members)
            frames.emplace_back(member, frame);
        // Checked after the frame was handed out, so the members still get the last one. Clearing
        // started ends both the frames and the inputs, while the room itself stays until its
        // members leave.
        if (state.timed && state.frame >= m_TimeLimitFrames) {
            state.started = false;
            auto up = std::make_shared<us::timeup::request>();
            auto mates = std::make_shared<RecordList<us::Roommate>>();
            std::vector<std::int64_t> placing =
                state.actors;  // most kills first; a tie keeps the room's order
            // Sorts a copy, so actors keeps its own order. Kills of 2, 5 and 2 place the second
            // actor first, then the first and the third. An actor without kills gets an entry of 0
            // on lookup.
            std::stable_sort(placing.begin(), placing.end(), [&state](std::int64_t a, std::int64_t b) {
                return state.kills[a] > state.kills[b];
            });
            for (std::size_t place = 0; place < placing.size(); ++place) {
                const std::int64_t kills = state.kills[placing[place]];
                auto mate = std::make_shared<us::Roommate>();
                mate->SetUid(placing[place]);
                mate->SetKillnum(kills);
                mate->SetResource(kills * kKillScore);
                // Places beyond the end of placecoins earn 0. The mvp coin needs at least one
                // kill, so a round without kills has no mvp.
                mate->SetRankingcoin(place < m_Rules.placecoins.size() ? m_Rules.placecoins[place] : 0);
                mate->SetMvpcoin(place == 0 && kills > 0 ? m_Rules.mvpcoin : 0);
                mates->push_back(mate);
            }
            up->SetRoommate(mates);
            for (const auto& [member, player] : state.members)
                m_TimeUps.emplace_back(member, up);
        }
    }
    return frames;
}

// Hands over the queued results and leaves the queue empty, so each is delivered once. Call it
// after Step, which fills the queue.
std::vector<std::pair<std::uint32_t, std::shared_ptr<SprotoTypeBase>>> Room::TakeTimeUps() {
    return std::exchange(m_TimeUps, {});
}

}  // namespace testserver
