// Two players in one room of the loopback server's shared arena, fought to a death and a revive.
// This client (the world's player, 10001) enters a free-mode room of Map3 on the bundled content;
// the other player (10002) speaks the battle protocol over a KCP conversation of its own, reads
// every key frame and keeps what they say. This client shoots the other to death with real bullets
// on real physics; both see the same hit points, the killer's kill, the drops and the revive at the
// other's reborn point.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "platform/kcp/Kcp.h"
#include "platform/sproto/Rpc.h"

#include "BattleRoomFixture.h"
#include "TempDir.h"
#include "battle/LoadFightRoom.h"
#include "battle/SceneData.h"
#include "battle/TrapEntity.h"
#include "bundler/Bundler.h"
#include "data/UserData.h"
#include "foundation/AssetsPath.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/ResourceManager.h"
#include "net/FightRequest.h"
#include "net/UdpSocket.h"
#include "shop/ShopServices.h"
#include "social/SocialServices.h"
#include "tools/tablec/TableSamples.h"
#include "ui/ScreenServices.h"

namespace {

namespace asio = boost::asio;
namespace us = UdpSprotoType;
using udp = asio::ip::udp;

constexpr std::int64_t kShooter = 10001;
constexpr std::int64_t kTarget = 10002;
constexpr std::uint32_t kTargetConv = 0x7A7A;

// The other player: a KCP conversation to the battle port, its requests, and what the key frames
// it receives say. Pumped from the test's thread.
class OtherPlayer {
public:
    explicit OtherPlayer(std::uint16_t port)
        : m_Target(asio::ip::make_address("127.0.0.1"), port),
          m_Kcp(kTargetConv, [this](std::span<const std::uint8_t> datagram) {
              m_Socket.send_to(asio::buffer(datagram.data(), datagram.size()), m_Target);
          }) {
        m_Socket.open(udp::v4());
        m_Socket.non_blocking(true);
        UdpSocket::ApplyTuning(m_Kcp);
    }

    template <class T>
    void Send(const platform::sproto::SprotoTypeBase* body) {
        std::optional<std::int64_t> session;
        if constexpr (T::HasResponse)
            session = ++m_Session;
        m_Kcp.Send(m_Rpc.Request(T::Tag, body, session));
        m_Kcp.Update(Now());
    }

    // Takes in what arrived and reads every whole message.
    void Pump() {
        std::uint8_t datagram[2048];
        boost::system::error_code error;
        udp::endpoint from;
        for (;;) {
            const std::size_t n = m_Socket.receive_from(asio::buffer(datagram), from, 0, error);
            if (error)
                break;
            m_Kcp.Input({datagram, n});
        }
        m_Kcp.Update(Now());
        std::vector<std::uint8_t> message(64 * 1024);
        for (int size; (size = m_Kcp.Recv(message)) >= 0;) {
            const auto package = m_Rpc.Dispatch({message.data(), static_cast<std::size_t>(size)});
            if (auto frame = std::dynamic_pointer_cast<us::FrameActions>(package.body))
                Read(*frame);
            if (auto enter = std::dynamic_pointer_cast<us::enterarena::response>(package.body))
                Entered = enter;
        }
    }

    std::shared_ptr<us::enterarena::response> Entered;
    std::int64_t Frames = 0;
    std::map<std::int64_t, std::int64_t> Hp;       // the last hit points a frame gave, by uid
    std::map<std::int64_t, int> Kills;             // deaths by killer
    std::map<std::int64_t, int> Deaths;            // by uid
    std::set<std::int64_t> Drops;                  // drop ids
    std::map<std::int64_t, std::int64_t> Revived;  // uid -> reborn index
    std::set<std::int64_t> Joined;

private:
    void Read(const us::FrameActions& frame) {
        ++Frames;
        if (frame.newplayers())
            for (const auto& joiner : *frame.newplayers())
                Joined.insert(joiner->uid());
        if (!frame.actions())
            return;
        for (const auto& action : *frame.actions()) {
            if (!action)
                continue;
            const std::int64_t bits = action->actions();
            if ((bits & 0x8) != 0)
                Hp[action->uid()] = action->hp();
            if ((bits & 0x10) != 0) {
                ++Deaths[action->uid()];
                ++Kills[action->killer()];
                if (action->dropitem())
                    for (const auto& drop : *action->dropitem())
                        Drops.insert(drop->id());
            }
            if ((bits & 0x100) != 0)
                Revived[action->uid()] = action->rebornindex();
        }
    }
    static std::uint32_t Now() {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }

    asio::io_context m_Io;
    udp::socket m_Socket{m_Io};
    udp::endpoint m_Target;
    platform::Kcp m_Kcp;
    platform::sproto::RpcClient m_Rpc{UdpProtocol::Instance()};
    std::int64_t m_Session = 0;
};

class TwoPlayerFightTest : public BattleRoomFixture {
protected:
    void SetUp() override {
        BattleRoomFixture::SetUp();
        testserver::ArenaRules rules;
        rules.shared = true;
        rules.robots = 0;
        rules.damage = 50;
        rules.drops = {10, 10, 20};
        server.SetArena(rules);
        int decoded = 0;
        DecodeCompiledTables(GameConfigManager::GetInstance(), decoded);
        GameConfigManager::GetInstance().SetTextLoader(nullptr);
        engine::Application::SetPersistentDataPath(data.Path().string());
        AssetsPath::Instance().Reset();
        ResourceManager::Reset();
        const auto built = bundler::BuildBundles(CLIENT_ASSETS_DIR, (data.Path() / "Res").string());
        ASSERT_TRUE(built.ok);
        engine::GameObject* host = engine::GameObject::Create("Loader");
        engine::Object::DontDestroyOnLoad(host);
        LoadManager::SetLoadAsset(host->AddComponent<LoadAssetBundles>());
        InstallScreenServices();
        InstallSocialServices();
        InstallShopServices();
        UserData& user = UserData::GetInstance();
        user.SetUid(kShooter);
        user.SetName(std::string("tester"));
        user.SetBulletId(714);  // the wave fist flies straight
        Connect();
        GlobalManager::SetGameStatus(GameStatus::Login);
    }
    void TearDown() override {
        UserData::GetInstance().SetBulletId(0);
        GlobalManager::DestroyMainLoop();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        AssetsPath::Instance().Reset();
        engine::Application::ResetForTests();
        BattleRoomFixture::TearDown();
    }

    // A rendered frame of this client and a pump of the other.
    bool Both(const std::function<bool()>& pred, int maxFrames = 3000) {
        return RoomUntil(
            [&] {
                other->Pump();
                return pred();
            },
            maxFrames);
    }
    static FightData& Info() { return *FightManager::GetInstance().FightInfo(); }

    testsupport::TempDir data;
    std::unique_ptr<OtherPlayer> other;
};

TEST_F(TwoPlayerFightTest, OneShootsTheOtherToDeathAndBothSeeTheSame) {
    FightManager& fight = FightManager::GetInstance();
    std::weak_ptr<LoadFightRoom> room = LoadFightRoom::Enter(GameType::FreeMode);
    ASSERT_TRUE(RoomUntil([&] { return fight.GameStart; }));

    // The other player enters the same room and starts.
    other = std::make_unique<OtherPlayer>(server.BattlePort());
    us::enterarena::request enter;
    other->Send<UdpProtocol::enterarena>(&enter);
    ASSERT_TRUE(Both([&] { return other->Entered != nullptr; }));
    ASSERT_TRUE(other->Entered->status());
    EXPECT_EQ(other->Entered->status()->back()->uid(), kTarget);
    us::gamestart::request start;
    other->Send<UdpProtocol::gamestart>(&start);
    EntityActor* target = nullptr;
    ASSERT_TRUE(Both([&] {
        target = Info().ActorEntityDic().Find(kTarget);
        return target != nullptr && target->Obj.Get() != nullptr && target->IsGround;
    }));
    EntityActor& shooter = *Info().UserEntity;
    ASSERT_TRUE(Both([&] { return shooter.IsGround; }));

    // The other stands three units in front of the shooter (who faces right).
    const engine::Vector3 at = shooter.Obj.Get()->GetTransform().Position();
    us::newdir::request stand;
    stand.SetDir(0);
    stand.SetTag(FightRequest::Pos({at.x + 3.0f, at.y + 0.05f}));
    stand.SetIsground(true);
    ASSERT_TRUE(Both(
        [&] {
            other->Send<UdpProtocol::newdir>(&stand);
            const engine::Vector3 there = target->Obj.Get()->GetTransform().Position();
            return std::abs(there.x - (at.x + 3.0f)) < 0.2f;
        },
        600));
    ASSERT_TRUE(shooter.FaceRight);

    // Shots until the other dies; after each hit both have the same hit points.
    std::vector<std::int64_t> seen;
    for (int shot = 0; shot < 12 && !target->IsDeath; ++shot) {
        const engine::Vector3 from = shooter.Obj.Get()->GetTransform().Position();
        FightRequest::SendNewAttack({from.x, from.y}, true);
        const std::int32_t before = target->CurrentHp();
        Both([&] { return target->IsDeath || target->CurrentHp() != before; }, 120);
        if (target->CurrentHp() != before && !target->IsDeath) {
            ASSERT_TRUE(Both([&] { return other->Hp[kTarget] == target->CurrentHp(); }, 200));
            seen.push_back(target->CurrentHp());
        }
    }
    ASSERT_TRUE(target->IsDeath);
    EXPECT_EQ(seen, std::vector<std::int64_t>{50});
    ASSERT_TRUE(Both([&] { return other->Deaths[kTarget] == 1; }, 200));
    EXPECT_EQ(other->Hp[kTarget], 0);
    EXPECT_EQ(target->CurrentHp(), 0);
    EXPECT_FALSE(target->Obj.Get()->ActiveSelf());

    // The killer's kill, seen by both.
    EXPECT_EQ(shooter.KillNum, 1);
    EXPECT_EQ(other->Kills[kShooter], 1);

    // The drops: the same ids on both sides, shown around the place of the death.
    ASSERT_EQ(other->Drops.size(), 3u);
    ASSERT_TRUE(Both(
        [&] {
            for (std::int64_t id : other->Drops) {
                const ResEntity* drop = Info().FindRes(static_cast<std::int32_t>(id));
                if (drop == nullptr || drop->Obj.Get() == nullptr)
                    return false;
            }
            return true;
        },
        200));
    for (std::int64_t id : other->Drops)
        EXPECT_LT(std::abs(Info().FindRes(static_cast<std::int32_t>(id))->Pos.x - (at.x + 3.0f)), 1.5f) << id;

    // The other asks to revive: both see it back at its reborn point (2), with full hit points.
    us::reborn::request reborn;
    reborn.SetCharge(false);
    other->Send<UdpProtocol::reborn>(&reborn);
    ASSERT_TRUE(Both([&] { return !target->IsDeath && other->Revived.contains(kTarget); }, 300));
    EXPECT_EQ(other->Revived[kTarget], 2);
    EXPECT_TRUE(target->Obj.Get()->ActiveSelf());
    const auto point = SceneData::GetInstance().RebornPoint(2);
    ASSERT_TRUE(point);
    EXPECT_NEAR(target->Obj.Get()->GetTransform().Position().x, point->x, 0.5f);
    EXPECT_EQ(target->CurrentHp(), target->MaxHp());
    EXPECT_EQ(shooter.KillNum, 1);  // the revive takes nothing from the killer
}

}  // namespace

// The item-skill chain through the loopback server: the pickup of box 2001 gives the mine skill
// (905), the skill request comes back with it in the next key frame, the client lays its mine one
// unit in front of the actor, and the server's trap shows in this client's trap container.
TEST_F(TwoPlayerFightTest, AnItemBoxSkillLaysAMineThatTheServerPlacesInTheNextKeyFrame) {
    FightManager& fight = FightManager::GetInstance();
    std::weak_ptr<LoadFightRoom> room = LoadFightRoom::Enter(GameType::FreeMode);
    ASSERT_TRUE(RoomUntil([&] { return fight.GameStart; }));
    EntityActor& me = *Info().UserEntity;
    ASSERT_TRUE(RoomUntil([&] { return me.IsGround; }));
    ASSERT_EQ(Info().TrapContainer().Count(), 0u);

    const engine::Vector3 at = me.Obj.Get()->GetTransform().Position();
    FightRequest::PickUpRequest(2001, {at.x, at.y});
    ASSERT_TRUE(RoomUntil([&] { return me.SkillId() == 905; }, 200));

    FightRequest::UseSkillRequest({at.x, at.y});
    ASSERT_TRUE(RoomUntil([&] { return Info().TrapContainer().Count() == 1; }, 300));
    EXPECT_EQ(me.SkillId(), 0);
    const TrapEntity& trap = *Info().TrapContainer().TrapDic().front().second;
    EXPECT_EQ(trap.StaticId, 1001);
    EXPECT_GT(trap.Id, 0);
    const engine::Vector3 now = me.Obj.Get()->GetTransform().Position();
    EXPECT_NEAR(trap.Pos.x, now.x + (me.FaceRight ? 1.0f : -1.0f), 0.05f);
    EXPECT_NEAR(trap.Pos.y, now.y, 0.05f);
}
