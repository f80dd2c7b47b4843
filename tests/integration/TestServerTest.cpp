// The loopback server's own rules that the client relies on.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "Script.h"
#include "TestServer.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace {

TEST(TestServerScript, ConversationIdsStayWithinSixteenBitsAndStartAgainAtOne) {
    testserver::Script script;
    const auto* entry = Protocol::Instance().Find(Protocol::setkcpconv::Tag);
    ASSERT_TRUE(entry);
    std::int64_t last = 0;
    for (int i = 0; i < 0xFFFF; ++i) {
        auto reply =
            std::dynamic_pointer_cast<SprotoType::setkcpconv::response>(script.Reply(*entry, nullptr));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->conv(), last + 1);
        last = reply->conv();
    }
    EXPECT_EQ(last, 0xFFFF);
    auto wrapped = std::dynamic_pointer_cast<SprotoType::setkcpconv::response>(script.Reply(*entry, nullptr));
    EXPECT_EQ(wrapped->conv(), 1);
}

TEST(TestServerScript, UnscriptedMessagesGetTheirEmptyResponse) {
    testserver::Script script;
    const auto* entry = Protocol::Instance().Find(Protocol::buyitem::Tag);
    ASSERT_TRUE(entry);
    auto reply = script.Reply(*entry, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Errno(), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<SprotoType::buyitem::response>(reply));
}

// A world file of its own: its player, and an error that its script asks for.
TEST(TestServerWorld, AWorldFileGivesThePlayerAndErrorsOnDemand) {
    const auto path = std::filesystem::temp_directory_path() / "testserver-world-test.json";
    std::ofstream(path)
        << R"({"player": {"uid": 7, "name": "seven", "items": [[1, 5]]}, "errors": {"buyitem": 30}})";
    testserver::World world;
    std::string why;
    ASSERT_TRUE(world.Load(path.string(), &why)) << why;
    std::vector<testserver::Push> pushes;
    auto user =
        std::dynamic_pointer_cast<SprotoType::getuser::response>(world.Reply("getuser", nullptr, pushes));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id(), 7);
    EXPECT_EQ(user->name(), "seven");
    ASSERT_TRUE(user->item());
    EXPECT_EQ(user->item()->size(), 1u);
    EXPECT_TRUE(pushes.empty());  // no mail, no reminder
    auto refused = world.Reply("buyitem", nullptr, pushes);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Errno(), 30);
    std::filesystem::remove(path);
}

TEST(TestServerWorld, AnEntryOfTheWrongShapeIsLoggedAndAnsweredAsUnscripted) {
    const auto path = std::filesystem::temp_directory_path() / "testserver-bad-entry.json";
    std::ofstream(path) << R"({"player": {"uid": 7, "items": [["coins", 5]]}})";
    testserver::Script script;
    std::string why;
    ASSERT_TRUE(script.GetWorld().Load(path.string(), &why)) << why;
    engine::LogCapture log;
    const auto* entry = Protocol::Instance().Find(Protocol::getuser::Tag);
    auto reply = script.Reply(*entry, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Errno(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the world file cannot answer getuser"));
    std::filesystem::remove(path);
}

TEST(TestServerWorld, AnUnreadableWorldFileStopsTheStart) {
    const auto path = std::filesystem::temp_directory_path() / "testserver-not-a-world.json";
    std::ofstream(path) << "[1, 2";
    for (const std::string& file : {path.string(), std::string("/nonexistent/world.json")}) {
        engine::LogCapture log;
        testserver::Options options;
        options.lobbyPort = options.battlePort = 0;
        options.worldFile = file;
        testserver::TestServer server(options);
        EXPECT_FALSE(server.Start()) << file;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file)) << file;
    }
    std::filesystem::remove(path);
}

}  // namespace
