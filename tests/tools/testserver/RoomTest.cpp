// The loopback server's battle room as a pure script: the enter reply, the main client, robots that
// the main client adds and removes, and the end of a time-mode room.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "Room.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;
using testserver::Room;

constexpr std::int64_t kPlayer = 10001;
constexpr std::uint32_t kConv = 7;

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
    ASSERT_EQ(reply->status()->size(), 4u);
    EXPECT_EQ(reply->rebornindex(), 1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE((*reply->status())[i]->HasRebornindex());
        EXPECT_EQ((*reply->status())[i]->rebornindex(), static_cast<std::int64_t>(i + 1));
    }
    EXPECT_FALSE((*reply->status())[0]->isrobot());
    EXPECT_TRUE((*reply->status())[3]->isrobot());
}

// The first frame names the main client only when there are robots to run.
TEST(RoomTest, TheMainClientIsNamedOnlyWhenRobotsNeedRunning) {
    for (const int robots : {0, 2}) {
        Room room(kPlayer, robots, 30);
        Enter(room, false);
        const auto first = room.Step();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].second->HasMainclient(), robots > 0) << robots;
        EXPECT_FALSE(first[0].second->newplayers()) << "the enter reply gave the actors";
        EXPECT_FALSE(room.Step()[0].second->HasMainclient());
    }
}

TEST(RoomTest, RobotsTheMainClientAddsAndRemovesJoinAndLeaveInTheNextFrame) {
    Room room(kPlayer, 1, 30);
    Enter(room, false);
    room.Step();
    us::uploadrobotaction::request upload;
    auto robots = std::make_shared<platform::sproto::RecordList<us::RobotStatus>>();
    auto robot = std::make_shared<us::RobotStatus>();
    robot->SetUid(95001);
    robot->SetName("new");
    robots->push_back(robot);
    upload.SetNewrobots(robots);
    upload.SetLeaverobots(std::make_shared<platform::sproto::IntegerList>(
        platform::sproto::IntegerList{Room::kFirstRobot, 123}));  // 123 is not in the room
    room.OnRequest(kConv, "uploadrobotaction", &upload);
    const auto frame = room.Step()[0].second;
    ASSERT_TRUE(frame->newplayers());
    ASSERT_EQ(frame->newplayers()->size(), 1u);
    EXPECT_EQ((*frame->newplayers())[0]->uid(), 95001);
    EXPECT_TRUE((*frame->newplayers())[0]->isrobot());
    ASSERT_TRUE(frame->leaveplayers());
    EXPECT_EQ(*frame->leaveplayers(), platform::sproto::IntegerList{Room::kFirstRobot});
    const auto next = room.Step()[0].second;
    EXPECT_FALSE(next->newplayers());
    EXPECT_FALSE(next->leaveplayers());
}

// A time-mode room stops after its limit and pushes timeup with one roommate per actor; a free-mode
// room goes on.
TEST(RoomTest, ATimeModeRoomEndsWithATimeUp) {
    for (const bool timed : {true, false}) {
        Room room(kPlayer, 2, 30);
        room.SetTimeLimitFrames(3);
        Enter(room, timed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(room.Step().size(), 1u);
            EXPECT_EQ(room.TakeTimeUps().empty(), !timed || i < 2) << i;
        }
        EXPECT_EQ(room.Step().empty(), timed) << "a timed room sends no more frames";
        if (!timed)
            continue;
        Room again(kPlayer, 2, 30);
        again.SetTimeLimitFrames(1);
        Enter(again, true);
        again.Step();
        const auto ups = again.TakeTimeUps();
        ASSERT_EQ(ups.size(), 1u);
        const auto* up = dynamic_cast<const us::timeup::request*>(ups[0].second.get());
        ASSERT_NE(up, nullptr);
        ASSERT_TRUE(up->roommate());
        EXPECT_EQ(up->roommate()->size(), 3u);
        EXPECT_EQ((*up->roommate())[0]->uid(), kPlayer);
    }
}

}  // namespace
