// The loopback server's own rules that the client relies on.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include "Script.h"
#include "TestServer.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace {

// Asks for a conversation id 65535 times and expects 1 to 65535 in turn; the next reply is 1
// again. 65536 would need a seventeenth bit, and 0 is passed over.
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

// A fresh script has no special answer for buyitem, yet Reply returns an object of that message's
// own response type with Errno 0 instead of null.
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
    // The stream is a temporary that ends with the statement, so the file is flushed and closed
    // before Load() reads it.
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
    // The errors section is keyed by message name, so this message is refused with 30 while
    // getuser above is answered normally.
    auto refused = world.Reply("buyitem", nullptr, pushes);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Errno(), 30);
    std::filesystem::remove(path);
}

// A chat guest's follow is its own; following the world's player makes the guest its fan, so the two
// follow each other.
TEST(TestServerWorld, AGuestsFollowOfTheWorldsPlayerMakesItAFanNotAFollowOfThePlayer) {
    std::ifstream in(testserver::World::DefaultFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Spans a line break and its indentation to reach the switch that stands right before
    // "players", not another section's. The default file has to keep this layout; otherwise the
    // next check fails.
    const std::string on = R"("enabled": false,
    "players")";
    ASSERT_NE(text.find(on), std::string::npos) << "the social section's switch";
    text.replace(text.find(on), on.size(), R"("enabled": true,
    "players")");
    const auto path = std::filesystem::temp_directory_path() / "testserver-guest-follow.json";
    std::ofstream(path) << text;
    testserver::World world;
    std::string why;
    ASSERT_TRUE(world.Load(path.string(), &why)) << why;
    std::filesystem::remove(path);
    std::vector<testserver::Push> pushes;
    // Asks as caller 0, the world's player, and leaves the caller at 0. The getfollow below relies
    // on that, and each follow sent by the guest has to set 20001 again. A reply of another type
    // gives -1 for both numbers, which matches none of the expected pairs.
    const auto counts = [&] {
        world.SetCaller(0);
        auto info = std::dynamic_pointer_cast<SprotoType::getsocialinfo::response>(
            world.Reply("getsocialinfo", nullptr, pushes));
        return std::pair{info ? info->follownum() : -1, info ? info->followernum() : -1};
    };
    // The player's follows and fans from the default file, the base for the later counts: 45 goes
    // to 46 and back, 6 stays.
    ASSERT_EQ(counts(), (std::pair<std::int64_t, std::int64_t>{6, 45}));

    auto follow = std::make_shared<SprotoType::follow::request>();
    follow->SetUid(world.Uid());
    follow->SetFlag(true);
    world.SetCaller(20001);  // "rabbit"
    auto answer = world.Reply("follow", follow.get(), pushes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Errno(), 0);
    EXPECT_EQ(counts(), (std::pair<std::int64_t, std::int64_t>{6, 46})) << "one fan more, no follow more";

    // Asked as the player again. A mutual entry needs a follow in both directions; the player's
    // own follow of the guest is already in the default file, so the guest's new one completes the
    // pair.
    auto mutual = std::make_shared<SprotoType::getfollow::request>();
    mutual->SetIsmutual(true);
    auto both = std::dynamic_pointer_cast<SprotoType::getfollow::response>(
        world.Reply("getfollow", mutual.get(), pushes));
    ASSERT_TRUE(both && both->follow());
    std::vector<std::int64_t> uids;
    for (const auto& f : *both->follow())
        uids.push_back(f->id());
    EXPECT_NE(std::find(uids.begin(), uids.end(), 20001), uids.end()) << "rabbit follows back";

    // The same request object with the flag turned round; its uid still names the world's player.
    follow->SetFlag(false);
    world.SetCaller(20001);
    world.Reply("follow", follow.get(), pushes);
    EXPECT_EQ(counts(), (std::pair<std::int64_t, std::int64_t>{6, 45})) << "an unfollow takes the fan away";
}

// A paid order books what it bought on the server: a top-up's diamonds, a first-sale pack's skins;
// nothing before the pay result when the world waits for a test to push it.
TEST(TestServerWorld, APaidOrderBooksItsDiamondsAndAPacksSkins) {
    // The rows follow the products written below. Goods 1 is [600, 60], so item 2 goes from 10 to
    // 70; goods 7 gives skin 630; goods 11 gives 631 and 632, both checked against skin631. The
    // last row repeats goods 7 with the result held back, so nothing is booked.
    const struct {
        const char* name;
        std::int64_t goods, money;
        bool pushResult;
        std::int64_t diamonds, skin630, skin631;
    } cases[] = {
        {"a top-up", 1, 600, true, 60, 0, 0},
        {"the one-yuan pack", 7, 100, true, 0, 1, 0},
        {"two skins", 11, 5000, true, 0, 0, 1},
        {"not paid yet", 7, 100, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = std::filesystem::temp_directory_path() / "testserver-pay-test.json";
        std::ofstream(path)
            << R"({"player": {"uid": 7, "items": [[2, 10]]}, "pay": {"enabled": true, "pushresult": )"
            << (c.pushResult ? "true" : "false")
            << R"(, "products": {"1": [600, 60], "7": [100, 0, [630]], "11": [5000, 0, [631, 632]]}}})";
        testserver::World world;
        std::string why;
        ASSERT_TRUE(world.Load(path.string(), &why)) << why;
        SprotoType::order::request order;
        order.SetGoodsid(c.goods);
        order.SetMoney(c.money);
        std::vector<testserver::Push> pushes;
        auto reply =
            std::dynamic_pointer_cast<SprotoType::order::response>(world.Reply("order", &order, pushes));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Errno(), 0);
        // The order is accepted either way; the pay result comes along with the reply when
        // pushresult is true.
        EXPECT_EQ(pushes.size(), c.pushResult ? 1u : 0u);
        const auto player = nlohmann::json::parse(world.SectionJson("player"));
        // An id that is missing from the list counts as 0, so a skin that was not bought compares
        // equal to 0.
        const auto count = [&](std::int64_t id) {
            for (const auto& pair : player["items"])
                if (pair[0] == id)
                    return pair[1].get<std::int64_t>();
            return std::int64_t{0};
        };
        EXPECT_EQ(count(2), 10 + c.diamonds);
        EXPECT_EQ(count(630), c.skin630);
        EXPECT_EQ(count(631), c.skin631);
        EXPECT_EQ(count(632), c.skin631) << "the pack's second skin";
        std::filesystem::remove(path);
    }
}

// Load() accepts the file, because the text "coins" in place of an item id comes to light when
// getuser is answered. The error is then logged and the caller still gets a response with Errno 0.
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

// Covers a file that exists but is not complete JSON, and one that does not exist. In both cases
// Start() returns false and the log names the file.
TEST(TestServerWorld, AnUnreadableWorldFileStopsTheStart) {
    const auto path = std::filesystem::temp_directory_path() / "testserver-not-a-world.json";
    std::ofstream(path) << "[1, 2";
    for (const std::string& file : {path.string(), std::string("/nonexistent/world.json")}) {
        engine::LogCapture log;
        testserver::Options options;
        // Port 0 lets the system choose a free port, so the test does not depend on a fixed one.
        options.lobbyPort = options.battlePort = 0;
        options.worldFile = file;
        testserver::TestServer server(options);
        EXPECT_FALSE(server.Start()) << file;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file)) << file;
    }
    std::filesystem::remove(path);
}

}  // namespace
