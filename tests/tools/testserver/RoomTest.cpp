// The loopback server's battle room as a pure script: the enter reply, the main client, robots that
// the main client adds and removes, and the end of a time-mode room.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Room.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;
using testserver::Room;

// Drives a Room with no network: a test hands it client messages by conversation and name through
// OnRequest, advances it one frame with Step, then reads the frame, the direct reply or the
// time-up. A message shows its effect in the frame of the Step that follows, so the tests
// alternate the two, and Enter comes first to join the player and start the game. The table tests
// keep one room for all their rows, so hit points, directions, held skills and trap ids carry over
// and the order of the rows is part of the test.
constexpr std::int64_t kPlayer = 10001;
// Requests carry this conversation id and not the uid; the frames and the time-up name an actor by
// its uid.
constexpr std::uint32_t kConv = 7;

// Joins with enterarena and then gamestart, in that order. The cast gives null when the room
// answers with another type, so a test that reads the reply must check it first; the others call
// this just to get the room running.
std::shared_ptr<us::enterarena::response> Enter(Room& room, bool timed) {
    us::enterarena::request request;
    request.SetTimelimit(timed);
    auto reply =
        std::dynamic_pointer_cast<us::enterarena::response>(room.OnRequest(kConv, "enterarena", &request));
    us::gamestart::request start;
    room.OnRequest(kConv, "gamestart", &start);
    return reply;
}

TEST(RoomTest, TheEnterReplyPlacesEveryActorAtItsRebornPoint) {
    Room room(kPlayer, 3, 30);
    const auto reply = Enter(room, false);
    ASSERT_TRUE(reply && reply->status());
    // The player and three robots make four entries, the player first and the robots after it.
    ASSERT_EQ(reply->status()->size(), 4u);
    EXPECT_EQ(reply->rebornindex(), 1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE((*reply->status())[i]->HasRebornindex());
        // Reborn points count from 1 in the room's order, so entry 0 has point 1 and the last
        // robot has point 4.
        EXPECT_EQ((*reply->status())[i]->rebornindex(), static_cast<std::int64_t>(i + 1));
    }
    EXPECT_FALSE((*reply->status())[0]->isrobot());
    EXPECT_TRUE((*reply->status())[3]->isrobot());
}

// The first frame names the main client only when there are robots to run.
TEST(RoomTest, TheMainClientIsNamedOnlyWhenRobotsNeedRunning) {
    // The count 0 covers a room with nobody to run, where the field must be absent and not merely
    // false.
    for (const int robots : {0, 2}) {
        Room room(kPlayer, robots, 30);
        Enter(room, false);
        const auto first = room.Step();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].second->HasMainclient(), robots > 0) << robots;
        EXPECT_FALSE(first[0].second->newplayers()) << "the enter reply gave the actors";
        // The naming is a one-time notice: the second frame leaves the field out even in the room
        // with two robots.
        EXPECT_FALSE(room.Step()[0].second->HasMainclient());
    }
}

TEST(RoomTest, RobotsTheMainClientAddsAndRemovesJoinAndLeaveInTheNextFrame) {
    Room room(kPlayer, 1, 30);
    Enter(room, false);
    // Uses up the first frame, so that what the next one holds comes from the upload alone.
    room.Step();
    us::uploadrobotaction::request upload;
    auto robots = std::make_shared<platform::sproto::RecordList<us::RobotStatus>>();
    auto robot = std::make_shared<us::RobotStatus>();
    robot->SetUid(95001);
    robot->SetName("new");
    robots->push_back(robot);
    upload.SetNewrobots(robots);
    // One uid that is in the room and one that is not: the unknown one must be dropped from the
    // frame's leave list, not passed on to clients.
    upload.SetLeaverobots(std::make_shared<platform::sproto::IntegerList>(
        platform::sproto::IntegerList{Room::kFirstRobot, 123}));  // 123 is not in the room
    room.OnRequest(kConv, "uploadrobotaction", &upload);
    const auto frame = room.Step()[0].second;
    ASSERT_TRUE(frame->newplayers());
    ASSERT_EQ(frame->newplayers()->size(), 1u);
    EXPECT_EQ((*frame->newplayers())[0]->uid(), 95001);
    EXPECT_TRUE((*frame->newplayers())[0]->isrobot());
    ASSERT_TRUE(frame->leaveplayers());
    // The whole list is compared, so a leaked 123 fails here as well as a missing robot.
    EXPECT_EQ(*frame->leaveplayers(), platform::sproto::IntegerList{Room::kFirstRobot});
    // Joins and leaves are told once; a frame that repeated them would make clients add or remove
    // the same robot twice.
    const auto next = room.Step()[0].second;
    EXPECT_FALSE(next->newplayers());
    EXPECT_FALSE(next->leaveplayers());
}

// A robot's wish comes back in the next frame as its action; a wish without a direction keeps the
// last one, and picked-up resources become its pickup list.
TEST(RoomTest, ARobotsWishesBecomeItsActionsKeepingItsDirection) {
    Room room(kPlayer, 1, 30);
    Enter(room, false);
    room.Step();
    // Sends one wish for the first robot and returns that robot's action from the very next frame.
    // When the frame has no action for it the result is an empty PlayerAction, not null, so the
    // callers can read fields directly and fail on the values. The uid is filled in here, so the
    // wishes below leave it out.
    const auto upload = [&room](std::shared_ptr<us::RobotAction> wish) {
        us::uploadrobotaction::request request;
        wish->SetUid(Room::kFirstRobot);
        request.SetActions(std::make_shared<platform::sproto::RecordList<us::RobotAction>>(
            platform::sproto::RecordList<us::RobotAction>{std::move(wish)}));
        room.OnRequest(kConv, "uploadrobotaction", &request);
        const auto frame = room.Step()[0].second;
        std::shared_ptr<us::PlayerAction> robot = std::make_shared<us::PlayerAction>();
        for (const auto& action : *frame->actions())
            if (action->uid() == Room::kFirstRobot)
                robot = action;
        return robot;
    };
    auto walk = std::make_shared<us::RobotAction>();
    walk->SetDir(-100);
    EXPECT_EQ(upload(walk)->dir(), -100);
    auto shoot = std::make_shared<us::RobotAction>();
    // An attack bit and a pickup bit in one wish (0x42 together); both must come back in the same
    // action.
    shoot->SetActions(0x2 | 0x40);
    shoot->SetResourceid(
        std::make_shared<platform::sproto::IntegerList>(platform::sproto::IntegerList{4, 9}));
    // This wish sets no direction, so the -100 of the walk before it has to be remembered by the
    // room.
    const auto action = upload(shoot);
    EXPECT_EQ(action->dir(), -100) << "no direction in the wish: it keeps walking";
    EXPECT_EQ(action->actions(), 0x2 | 0x40);
    ASSERT_TRUE(action->pickup());
    ASSERT_EQ(action->pickup()->size(), 2u);
    // Resource ids 4 and 9 become two pickup entries in the same order, so the entry at index 1 is
    // 9.
    EXPECT_EQ((*action->pickup())[1]->id(), 9);

    // A wish without a position (a revive request) gives an action without one, and the frame
    // still encodes.
    auto revive = std::make_shared<us::RobotAction>();
    revive->SetActions(0x100);
    // The robot is the second actor of the room after the player, hence reborn point 2. The wish
    // names no point, so the room has to fill it in.
    const auto revived = upload(revive);
    EXPECT_FALSE(revived->HasPos());
    EXPECT_EQ(revived->rebornindex(), 2) << "the server's robot revives at its own point";
    std::vector<std::uint8_t> bytes;
    // Encoding walks the fields that are set; an action without a position must get through it
    // without throwing.
    EXPECT_NO_THROW(revived->encode(bytes));
}

// A time-mode room stops after its limit and pushes timeup with one roommate per actor; a free-mode
// room goes on.
TEST(RoomTest, ATimeModeRoomEndsWithATimeUp) {
    for (const bool timed : {true, false}) {
        Room room(kPlayer, 2, 30);
        // The limit is given to both rooms, so what separates the two runs is the time flag of the
        // enter request.
        room.SetTimeLimitFrames(3);
        Enter(room, timed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(room.Step().size(), 1u);
            // With a limit of 3 the time-up comes with the third frame: for i = 0 and 1 nothing is
            // pushed, for i = 2 it is. The free room pushes nothing at any i.
            EXPECT_EQ(room.TakeTimeUps().empty(), !timed || i < 2) << i;
        }
        // This is the fourth step, one past the limit; the free room still produces a frame here.
        EXPECT_EQ(room.Step().empty(), timed) << "a timed room sends no more frames";
        if (!timed)
            continue;
        // A fresh room with a limit of one frame, to look inside the message, since the loop above
        // only asked whether there was one.
        Room again(kPlayer, 2, 30);
        again.SetTimeLimitFrames(1);
        Enter(again, true);
        again.Step();
        const auto ups = again.TakeTimeUps();
        ASSERT_EQ(ups.size(), 1u);
        // The push is held as a base message pointer, so the cast also proves that its type is
        // timeup.
        const auto* up = dynamic_cast<const us::timeup::request*>(ups[0].second.get());
        ASSERT_NE(up, nullptr);
        ASSERT_TRUE(up->roommate());
        // Two robots and the player give three roommates. Nobody has a kill here, so the room's
        // order stands and the player is first.
        EXPECT_EQ(up->roommate()->size(), 3u);
        EXPECT_EQ((*up->roommate())[0]->uid(), kPlayer);
    }
}

}  // namespace

// Builds a hit with a single target. The fixed place (250, -100) matters to the caller: the x of
// 250 is looked for again in the death action. Type 1 is an ordinary hit and 3 is the infection.
us::Hit HitOn(std::int64_t uid, std::int64_t type = 1) {
    us::Hit hit;
    hit.SetType(type);
    auto list = std::make_shared<platform::sproto::RecordList<us::Upos>>();
    auto upos = std::make_shared<us::Upos>();
    upos->SetUid(uid);
    upos->SetX(250);
    upos->SetY(-100);
    list->push_back(upos);
    hit.SetUpos(list);
    return hit;
}

// Null covers both a frame without an action list and a list without this actor, so a caller may
// treat either one as nothing having happened to it.
std::shared_ptr<us::PlayerAction> ActionOf(const us::FrameActions& frame, std::int64_t uid) {
    if (frame.actions())
        for (const auto& action : *frame.actions())
            if (action && action->uid() == uid)
                return action;
    return nullptr;
}

// Two conversations in a shared arena: the second is the next player, seen by the first as a join;
// hits take hit points until a death with its killer, coin, drops and place; a dead player takes
// no hits until its reborn request brings it back at its own point with full hit points.
TEST(RoomTest, ASharedArenaFightsToADeathAndARevive) {
    // With shared set, a second conversation gets a player of its own. Damage 40 does not divide
    // 100, which lets the test see that the last hit stops at 0: 100, 60, 20, 0.
    testserver::ArenaRules rules;
    rules.shared = true;
    rules.damage = 40;
    rules.coin = 15;
    // The item 10 is there twice on purpose, so that the check for distinct drop ids below has two
    // equal items to tell apart.
    rules.drops = {10, 10, 20};
    Room room(kPlayer, 0, 30, rules);
    constexpr std::uint32_t kSecond = 8;
    Enter(room, false);
    us::enterarena::request request;
    const auto second =
        std::dynamic_pointer_cast<us::enterarena::response>(room.OnRequest(kSecond, "enterarena", &request));
    ASSERT_TRUE(second && second->status());
    ASSERT_EQ(second->status()->size(), 2u);
    // The second conversation is given the next uid, 10002, and the next reborn point.
    EXPECT_EQ((*second->status())[1]->uid(), kPlayer + 1);
    EXPECT_EQ(second->rebornindex(), 2);
    us::gamestart::request start;
    // The second player has to start as well; the step after this yields a frame for each of the
    // two conversations.
    room.OnRequest(kSecond, "gamestart", &start);
    auto frames = room.Step();
    ASSERT_EQ(frames.size(), 2u);  // one frame, to both players
    // Compares pointers, not contents: one frame is built per step and both conversations share
    // it, so a change made to it for one player would reach the other.
    EXPECT_EQ(frames[0].second, frames[1].second);
    ASSERT_TRUE(frames[0].second->newplayers());
    EXPECT_EQ((*frames[0].second->newplayers())[0]->uid(), kPlayer + 1);

    struct Case {
        const char* name;
        std::uint32_t from;
        std::string message;
        std::int64_t target;
        std::int64_t bits;  // of the target's action in the next frame (0: no action)
        std::int64_t hp;
    };
    // Each row starts from the state the row before left. The target goes 100 - 40 = 60, stays at
    // 60 through the infection, then falls to 20 and to 0. The last row turns the sides round: the
    // first player has taken nothing so far, so its 100 becomes 60. The hp column is compared just
    // where bit 0x8 is set; in the other rows it is a note for the reader.
    const Case cases[] = {
        {"a hit takes 40", kConv, "hit", kPlayer + 1, 0x8, 60},
        {"an infection passes the plague on, no damage", kConv, "infect", kPlayer + 1, 0, 60},
        {"another 40", kConv, "hit", kPlayer + 1, 0x8, 20},
        {"the third kills", kConv, "hit", kPlayer + 1, 0x8 | 0x10, 0},
        {"the dead take no hits", kConv, "hit", kPlayer + 1, 0, 0},
        {"the revive", kSecond, "reborn", kPlayer + 1, 0x100, 0},
        {"the revived player hits back", kSecond, "hit", kPlayer, 0x8, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message == "reborn") {
            us::reborn::request reborn;
            // The reborn request is sent without charge and names no point; the reply frame must
            // still carry the player's own point.
            reborn.SetCharge(false);
            room.OnRequest(c.from, "reborn", &reborn);
        } else {
            // An infection travels as the same "hit" message and differs only in its type, so the
            // message column of the table is not the name that is sent.
            const us::Hit hit = HitOn(c.target, c.message == "infect" ? 3 : 1);
            room.OnRequest(c.from, "hit", &hit);
        }
        const auto step = room.Step();
        ASSERT_EQ(step.size(), 2u);
        const auto action = ActionOf(*step[0].second, c.target);
        // Handled before the check for zero bits, because this row does have an action: it carries
        // buff 8 and no hit bit.
        if (c.message == "infect") {
            ASSERT_TRUE(action && action->addbuff());
            EXPECT_EQ(*action->addbuff(), platform::sproto::IntegerList{8});
            EXPECT_EQ(action->actions() & 0x8, 0);
            continue;
        }
        if (c.bits == 0) {
            // Both forms of nothing pass: no action for the actor, or one with no bits.
            EXPECT_TRUE(action == nullptr || action->actions() == 0);
            continue;
        }
        ASSERT_TRUE(action);
        EXPECT_EQ(action->actions(), c.bits);
        if ((c.bits & 0x8) != 0) {
            EXPECT_EQ(action->hp(), c.hp);
        }
        if ((c.bits & 0x10) != 0) {
            // The killer is the player behind the conversation that sent the last hit.
            EXPECT_EQ(action->killer(), kPlayer);
            EXPECT_EQ(action->coin(), 15);
            ASSERT_TRUE(action->dropitem());
            ASSERT_EQ(action->dropitem()->size(), 3u);
            EXPECT_EQ((*action->dropitem())[2]->itemid(), 20);
            // Two drops of item 10 need different ids, or a client could not say which of them was
            // picked up.
            EXPECT_NE((*action->dropitem())[0]->id(), (*action->dropitem())[1]->id());
            ASSERT_TRUE(action->pos());
            // The place of death is the one reported in the hit, not a place the room worked out.
            EXPECT_EQ(action->pos()->x(), 250);
        }
        if ((c.bits & 0x100) != 0) {
            // The same point 2 that the enter reply gave this player.
            EXPECT_EQ(action->rebornindex(), 2);
        }
    }

    // Leaving: the other sees it go; the last one out closes the room.
    room.OnRequest(kSecond, "leavearena", nullptr);
    const auto after = room.Step();
    // One frame is left, for the player who stayed, and it names the one who went.
    ASSERT_EQ(after.size(), 1u);
    ASSERT_TRUE(after[0].second->leaveplayers());
    EXPECT_EQ(*after[0].second->leaveplayers(), platform::sproto::IntegerList{kPlayer + 1});
    room.OnRequest(kConv, "leavearena", nullptr);
    // With no conversation left there is nobody to send a frame to, so the step returns an empty
    // list.
    EXPECT_TRUE(room.Step().empty());
}

// An item box gives its skill, the skill request uses the held skill once, and trap requests (the
// player's and a robot's) become traps of the next frame with ids of their own.
TEST(RoomTest, ItemBoxesGiveSkillsThatAreUsedOnceAndTrapRequestsLayTraps) {
    testserver::ArenaRules rules;
    rules.robots = 1;
    // Two skills, so that the boxes can be seen to give different ones: 2003 gives 905 and 2002
    // gives 907.
    rules.boxskills = {905, 907};
    Room room(kPlayer, 0, 30, rules);
    Enter(room, false);
    room.Step();
    auto pos = [](std::int64_t x, std::int64_t y) {
        auto p = std::make_shared<us::Pos>();
        p->SetX(x);
        p->SetY(y);
        return p;
    };
    struct Case {
        const char* name;
        const char* message;              // "pickup", "useitem", "addtrap" or "robottrap"
        std::int64_t id;                  // box id or skill id
        std::int64_t bits;                // of the player's action in the next frame (0: no action)
        std::int64_t item;                // its itemid (pickup entry's for a pickup; -1: none)
        std::vector<std::int64_t> traps;  // dynamic id, static id, x, y of each trap laid
    };
    // The rows depend on each other: the first must run while nothing is held, and the fourth
    // right after the skill was used. Trap ids keep counting over the whole room: the mines take 1
    // and 2, the black hole 3 and 4, skill 902 lays nothing and takes no id, so the robot's trap
    // gets 5. The mine row also shows that a trap request does not need the held skill: 905 was
    // used up rows earlier.
    const Case cases[] = {
        {"a skill request with nothing held is dropped", "useitem", 0, 0, -1, {}},
        {"box 2003 gives the first skill again (in turn)", "pickup", 2003, 0x40, 905, {}},
        {"the skill request uses it", "useitem", 0, 0x4, 905, {}},
        {"it is used only once", "useitem", 0, 0, -1, {}},
        {"a map resource carries no skill", "pickup", 3, 0x40, -1, {}},
        {"box 2002 gives the second", "pickup", 2002, 0x40, 907, {}},
        {"a mine request lays one trap per position",
         "addtrap",
         905,
         0,
         -1,
         {1, 1001, 150, 220, 2, 1001, -40, 0}},
        {"a black hole", "addtrap", 907, 0, -1, {3, 1002, 150, 220, 4, 1002, -40, 0}},
        {"a skill without a trap lays none", "addtrap", 902, 0, -1, {}},
        {"a robot's trap request", "robottrap", 913, 0, -1, {5, 1003, 150, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made a string so that the comparisons below compare text; two char pointers would
        // compare addresses.
        const std::string message = c.message;
        if (message == "pickup") {
            us::pickupitem::request pick;
            pick.SetId(c.id);
            room.OnRequest(kConv, "pickupitem", &pick);
        } else if (message == "useitem") {
            us::useitem::request use;
            use.SetTag(pos(100, 200));
            room.OnRequest(kConv, "useitem", &use);
        } else if (message == "addtrap") {
            us::addtrap::request trap;
            trap.SetSkillid(c.id);
            // Two positions in one request, so a skill with a trap lays two traps with separate
            // ids at the same static id.
            trap.SetPos(std::make_shared<platform::sproto::RecordList<us::Pos>>(
                platform::sproto::RecordList<us::Pos>{pos(150, 220), pos(-40, 0)}));
            room.OnRequest(kConv, "addtrap", &trap);
        } else {
            us::uploadrobotaction::request upload;
            auto action = std::make_shared<us::RobotAction>();
            action->SetUid(Room::kFirstRobot);
            // A robot has no trap message of its own; its request travels inside its wish, as
            // skill and positions.
            action->SetTrapskillid(c.id);
            action->SetTrappos(std::make_shared<platform::sproto::RecordList<us::Pos>>(
                platform::sproto::RecordList<us::Pos>{pos(150, 220)}));
            upload.SetActions(std::make_shared<platform::sproto::RecordList<us::RobotAction>>(
                platform::sproto::RecordList<us::RobotAction>{action}));
            room.OnRequest(kConv, "uploadrobotaction", &upload);
        }
        const auto step = room.Step();
        ASSERT_EQ(step.size(), 1u);
        const us::FrameActions& frame = *step[0].second;
        const auto action = ActionOf(frame, kPlayer);
        if (c.bits == 0) {
            EXPECT_TRUE(action == nullptr || action->actions() == 0);
        } else {
            ASSERT_TRUE(action);
            EXPECT_EQ(action->actions(), c.bits);
            if (c.bits == 0x4) {
                EXPECT_EQ(action->itemid(), c.item);
            }
            if (c.bits == 0x40) {
                ASSERT_TRUE(action->pickup() && action->pickup()->size() == 1);
                const auto& entry = *action->pickup()->front();
                // The entry keeps the id of what was picked up, box or resource, while itemid is
                // the skill it gave. For resource 3 the field must be absent, not 0.
                EXPECT_EQ(entry.id(), c.id);
                EXPECT_EQ(entry.HasItemid(), c.item >= 0);
                if (c.item >= 0) {
                    EXPECT_EQ(entry.itemid(), c.item);
                }
            }
        }
        // Flattens the traps to four numbers each, so 1, 1001, 150, 220 is one trap. A frame
        // without a trap list gives an empty vector, which equals the empty list of the rows that
        // lay none.
        std::vector<std::int64_t> traps;
        if (frame.addtrap())
            for (const auto& t : *frame.addtrap())
                traps.insert(traps.end(), {t->dynamicid(), t->staticid(), t->pos()->x(), t->pos()->y()});
        EXPECT_EQ(traps, c.traps);
    }
}

// A room of the player and one robot, played step by step: every action names its actor's last
// direction until that actor dies, a blast does not hurt its own reporter, and a robot that revives
// takes hits again.
TEST(RoomTest, ActionsKeepTheirDirectionReportersAreNotHurtAndRevivedRobotsTakeHits) {
    testserver::ArenaRules rules;
    // Damage 50 makes two hits fatal: 100, 50, 0.
    rules.damage = 50;
    Room room(kPlayer, 1, 30, rules);
    Enter(room, false);
    room.Step();
    constexpr std::int64_t kRobot = Room::kFirstRobot;
    // Several targets in one hit, as a blast has. No place is set, since this test does not read
    // one.
    const auto hitOf = [](std::vector<std::int64_t> uids) {
        us::Hit hit;
        hit.SetType(1);
        auto list = std::make_shared<platform::sproto::RecordList<us::Upos>>();
        for (std::int64_t uid : uids) {
            auto upos = std::make_shared<us::Upos>();
            upos->SetUid(uid);
            list->push_back(upos);
        }
        hit.SetUpos(list);
        return hit;
    };
    // Sends one wish of the robot through the main client. The hit list is left unset when there
    // are no targets, so a revive wish carries its bits alone.
    const auto robotWish = [&](std::int64_t bits, std::vector<std::int64_t> hits) {
        auto wish = std::make_shared<us::RobotAction>();
        wish->SetUid(kRobot);
        wish->SetActions(bits);
        if (!hits.empty())
            wish->SetHit(std::make_shared<platform::sproto::RecordList<us::Hit>>(
                platform::sproto::RecordList<us::Hit>{std::make_shared<us::Hit>(hitOf(hits))}));
        us::uploadrobotaction::request upload;
        upload.SetActions(std::make_shared<platform::sproto::RecordList<us::RobotAction>>(
            platform::sproto::RecordList<us::RobotAction>{wish}));
        room.OnRequest(kConv, "uploadrobotaction", &upload);
    };
    struct Case {
        const char* name;
        std::function<void()> input;
        std::int64_t uid;   // whose action the frame is read for
        std::int64_t bits;  // its action bits (-1: no action at all)
        std::int64_t hp;    // with bit 0x8
        std::int64_t dir;   // its direction
    };
    // The messages are built ahead of the table because its functions hold them by reference; they
    // must live until the loop has run.
    us::newdir::request walk;
    walk.SetDir(100);
    us::newattack::request attack;
    const us::Hit ownBlast = hitOf({kPlayer, kRobot});
    const us::Hit shot = hitOf({kRobot});
    // Rows four and five work as a pair: the blast takes the robot from 100 to 50 without touching
    // the player, and the shot can kill it only because the blast counted. The shot after the
    // revive leaves 50 again, which shows that it came back with 100. The player stands at 50
    // after the third row, so the robot's second hit kills it, and the attack that follows reads
    // direction 0 where it read 100 before.
    const Case cases[] = {
        {"the player walks right", [&] { room.OnRequest(kConv, "newdir", &walk); }, kPlayer, 0, 0, 100},
        {"an attack names no direction: still walking", [&] { room.OnRequest(kConv, "newattack", &attack); },
         kPlayer, 0x2, 0, 100},
        {"a hit taken while walking", [&] { robotWish(0, {kPlayer}); }, kPlayer, 0x8, 50, 100},
        {"the player's own blast hurts the robot only", [&] { room.OnRequest(kConv, "hit", &ownBlast); },
         kPlayer, 0, 0, 100},
        {"...the robot", [&] { room.OnRequest(kConv, "hit", &shot); }, kRobot, 0x8 | 0x10, 0, 0},
        {"the robot revives", [&] { robotWish(0x100, {}); }, kRobot, 0x100, 0, 0},
        {"the revived robot takes hits again", [&] { room.OnRequest(kConv, "hit", &shot); }, kRobot, 0x8, 50,
         0},
        {"the robot kills the player", [&] { robotWish(0, {kPlayer}); }, kPlayer, 0x8 | 0x10, 0, 0},
        {"the dead player's direction is gone", [&] { room.OnRequest(kConv, "newattack", &attack); }, kPlayer,
         0x2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.input();
        const auto step = room.Step();
        ASSERT_EQ(step.size(), 1u);
        const auto action = ActionOf(*step[0].second, c.uid);
        // An action is required even in the row with bits 0, because its direction has to be read.
        ASSERT_TRUE(action);
        EXPECT_EQ(action->actions(), c.bits);
        EXPECT_EQ(action->dir(), c.dir);
        if ((c.bits & 0x8) != 0) {
            EXPECT_EQ(action->hp(), c.hp);
        }
    }
}

// The time-up lists the actors by their kills, most first (a tie keeps the room's order), each with
// its kills, 100 points a kill and the coins of its place; the first place with a kill has the bonus.
TEST(RoomTest, TheTimeUpPlacesTheActorsByTheirKills) {
    testserver::ArenaRules rules;
    // One hit takes all 100 hit points, so a single wish is a kill.
    rules.damage = 100;
    Room room(kPlayer, 2, 30, rules);
    // The first step is the empty opening frame and the second carries the kill, so this also
    // shows that a kill in the very last frame still counts.
    room.SetTimeLimitFrames(2);
    Enter(room, true);
    room.Step();
    auto wish = std::make_shared<us::RobotAction>();
    // The second robot is the killer. It is last in the room's order, so it can reach the first
    // place only by its kill.
    wish->SetUid(Room::kFirstRobot + 1);
    us::Hit hit;
    hit.SetType(1);
    auto upos = std::make_shared<us::Upos>();
    upos->SetUid(Room::kFirstRobot);
    hit.SetUpos(std::make_shared<platform::sproto::RecordList<us::Upos>>(
        platform::sproto::RecordList<us::Upos>{upos}));
    wish->SetHit(std::make_shared<platform::sproto::RecordList<us::Hit>>(
        platform::sproto::RecordList<us::Hit>{std::make_shared<us::Hit>(hit)}));
    us::uploadrobotaction::request upload;
    upload.SetActions(std::make_shared<platform::sproto::RecordList<us::RobotAction>>(
        platform::sproto::RecordList<us::RobotAction>{wish}));
    room.OnRequest(kConv, "uploadrobotaction", &upload);
    room.Step();
    const auto ups = room.TakeTimeUps();
    ASSERT_EQ(ups.size(), 1u);
    const auto* up = dynamic_cast<const us::timeup::request*>(ups[0].second.get());
    ASSERT_TRUE(up && up->roommate());
    struct Row {
        std::int64_t uid, kills, score, coin, mvp;
    };
    // One kill gives 100 points, the 30 coins of first place and the bonus of 20. The player and
    // the first robot tie at 0 kills and keep the room's order, which gives them 20 and 10 coins.
    const Row expected[] = {
        {Room::kFirstRobot + 1, 1, 100, 30, 20},
        {kPlayer, 0, 0, 20, 0},
        {Room::kFirstRobot, 0, 0, 10, 0},
    };
    ASSERT_EQ(up->roommate()->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const us::Roommate& mate = *(*up->roommate())[i];
        EXPECT_EQ(mate.uid(), expected[i].uid);
        EXPECT_EQ(mate.killnum(), expected[i].kills);
        EXPECT_EQ(mate.resource(), expected[i].score);
        EXPECT_EQ(mate.rankingcoin(), expected[i].coin);
        EXPECT_EQ(mate.mvpcoin(), expected[i].mvp);
    }
}
