// What the result screens send, against the loopback server: the free-mode panel's revive buttons
// (one request and one charge however often they are tapped before the answer; nothing without
// enough diamonds), and the result list's like and follow by the roommate's uid (also for a player
// who has left; never for a robot).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "ClientFixture.h"
#include "battle/EntityActor.h"
#include "battle/FastResultController.h"
#include "battle/FightManager.h"
#include "battle/TimeUpScreens.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "net/FightRequest.h"
#include "net/protocol/SprotoType.h"

namespace {

// The player's coin (id 1) and diamond (id 2) entries, which the coin and diamond counts live in.
void GiveWallet(std::int64_t coins, std::int64_t diamonds) {
    auto items = std::make_shared<UserData::ItemList>();
    for (const auto& [id, num] : {std::pair{std::int64_t{1}, coins}, std::pair{std::int64_t{2}, diamonds}}) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        items->push_back(item);
    }
    UserData::GetInstance().SetUserItem(items);
}

class ResultSendsTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        Connect();
        OpenBattle(false);
        UserData::GetInstance().SetUid(5);
        FightManager::GetInstance().InitGameFight();
    }
    void TearDown() override {
        FightManager::GetInstance().LeaveRoom();
        FightRequest::UnRegisterEvent();
        ClientFixture::TearDown();
    }
    // The panel as its template has it: the two revive buttons and the full revive's price image.
    FastResultController* Panel() {
        engine::GameObject* root = engine::GameObject::Create("FastResultUI");
        root->SetActive(false);
        for (const char* name : {"bt_reborn", "bt_fullReborn"})
            engine::GameObject::Create(name, &root->GetTransform())->AddComponent<engine::Button>();
        engine::GameObject::Create(
            "Image", &root->GetTransform().Find("bt_fullReborn")->GetGameObject().GetTransform());
        auto* panel = root->AddComponent<FastResultController>();
        root->SetActive(true);
        Frame();
        return panel;
    }
    static bool Interactable(FastResultController& panel, const char* name) {
        return panel.GetTransform()
            .Find(name)
            ->GetGameObject()
            .GetComponent<engine::Button>()
            ->Interactable();
    }
    // The charge flags of the reborn requests the server has once a marker commit sent now arrived
    // (each case sends one kind, so the last request stands for all).
    std::vector<bool> Reborns() {
        FightRequest::CommitPos({0, 0}, 0);
        EXPECT_TRUE(server.WaitForRequest("commitpos", server.CountBattle("commitpos") + 1, kWait));
        auto last =
            std::dynamic_pointer_cast<const UdpSprotoType::reborn::request>(server.LastRequest("reborn"));
        return std::vector<bool>(server.CountBattle("reborn"), last && last->charge());
    }
};

TEST_F(ResultSendsTest, TwoTapsOnTheFullReviveSendOneRequestAndChargeOnce) {
    UserData& user = UserData::GetInstance();
    GiveWallet(0, 100);
    user.SetRebornNum(3);
    FastResultController* panel = Panel();
    EXPECT_EQ(panel->m_Diamond, 10);
    panel->OnClickFullReborn();
    panel->OnClickFullReborn();
    panel->OnClickRebornButton();  // the other revive is shut as well
    EXPECT_EQ(Reborns(), (std::vector<bool>{true}));
    EXPECT_EQ(user.Diamond(), 90);
    EXPECT_EQ(user.RebornNum(), 2);
    EXPECT_FALSE(Interactable(*panel, "bt_reborn"));
    EXPECT_FALSE(Interactable(*panel, "bt_fullReborn"));
    // Another actor's revive is no answer; the player's own is.
    EventsDispatcher::TriggerEvent(FightEvent::Revive, std::int64_t{8});
    EXPECT_TRUE(panel->Waiting());
    EventsDispatcher::TriggerEvent(FightEvent::Revive, std::int64_t{5});
    EXPECT_FALSE(panel->Waiting());
    EXPECT_EQ(panel->m_Diamond, 30);
    EXPECT_TRUE(Interactable(*panel, "bt_fullReborn"));
}

TEST_F(ResultSendsTest, TwoTapsOnTheFreeReviveSendOneRequest) {
    UserData::GetInstance().SetRebornNum(0);
    FastResultController* panel = Panel();
    EXPECT_FALSE(Interactable(*panel, "bt_fullReborn"));  // none left
    panel->OnClickRebornButton();
    panel->OnClickRebornButton();
    panel->OnClickFullReborn();
    EXPECT_EQ(Reborns(), (std::vector<bool>{false}));
}

TEST_F(ResultSendsTest, WithoutEnoughDiamondsNothingIsSentOrCharged) {
    UserData& user = UserData::GetInstance();
    GiveWallet(0, 9);
    user.SetRebornNum(3);
    FastResultController* panel = Panel();
    panel->OnClickFullReborn();
    EXPECT_TRUE(Reborns().empty());
    EXPECT_EQ(user.Diamond(), 9);
    EXPECT_EQ(user.RebornNum(), 3);
    EXPECT_FALSE(panel->Waiting());
    EXPECT_TRUE(Interactable(*panel, "bt_reborn"));
}

// Like and follow go by the row's uid: for a player still in the room, for one who has left (no
// actor), and never for a robot.
TEST_F(ResultSendsTest, LikeAndFollowGoByUidAndSkipRobots) {
    auto player = std::make_shared<EntityActor>(21);
    auto robot = std::make_shared<EntityActor>(22);
    robot->IsRobot = true;
    const auto row = [](std::int64_t uid, std::shared_ptr<EntityActor> actor) {
        engine::GameObject* object = engine::GameObject::Create("TimeResultItem");
        auto* item = object->AddComponent<TimeResultItem>();
        item->Uid = uid;
        item->Entity = std::move(actor);
        return item;
    };
    for (TimeResultItem* item : {row(21, player), row(23, nullptr), row(22, robot)}) {
        item->ClickLike();
        item->ClickAttention();
    }
    FightRequest::CommitPos({0, 0}, 0);  // the battle session's marker; the lobby's replies follow
    ASSERT_TRUE(server.WaitForRequest("like", 2, kWait));
    ASSERT_TRUE(server.WaitForRequest("follow", 2, kWait));
    // A marker on the lobby session after them: nothing more arrives.
    Request<Protocol::setkcpconv>();
    EXPECT_EQ(server.CountLobby("like"), 2u);
    EXPECT_EQ(server.CountLobby("follow"), 2u);
    auto like = std::dynamic_pointer_cast<const SprotoType::like::request>(server.LastRequest("like"));
    ASSERT_TRUE(like);
    EXPECT_EQ(like->uid(), 23);  // the one who left
    auto follow = std::dynamic_pointer_cast<const SprotoType::follow::request>(server.LastRequest("follow"));
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->uid(), 23);
}

}  // namespace
