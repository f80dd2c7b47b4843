// The heads-up display and the actor panels headless, from their real templates, tables and
// placeholder art: the rank list, the mini-map markers, the signal icons, the clock, the kill
// notices, the Skill button coming back with a picked-up skill, the touch layer on death and revive,
// the info panel's redraws and the ability offer.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/Random.h"

#include "../ui/LobbyScreenSupport.h"
#include "battle/ActorInfoPanel.h"
#include "battle/BattleServices.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/FightUI.h"
#include "battle/SceneData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"

namespace {

constexpr std::int64_t kMe = 7;

class HudScreenTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        DecodeTables();
        InstallBattleServices();
        UserData::GetInstance().SetUid(kMe);
        FightManager& fight = FightManager::GetInstance();
        fight.GameType = ::GameType::FreeMode;
        fight.InitGameFight();
        SceneData::GetInstance().MinPos = {-10, -5, 0};
        SceneData::GetInstance().MaxPos = {30, 15, 0};
    }
    void TearDown() override {
        FightManager::GetInstance().LeaveRoom();
        Tick();
        FightUIController::IsCarrierNetwork = [] { return false; };
        LobbyScreenTest::TearDown();
    }

    // An actor in the room with a score of `exp` (level 0) and, when placed, a scene object at x, y.
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, std::int32_t exp, std::string name = {}) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Name = name.empty() ? "p" + std::to_string(uid) : name;
        actor->SetCurrentExp(exp);
        FightData& data = *FightManager::GetInstance().FightInfo();
        data.ActorEntityDic().Add(actor);
        if (uid == kMe)
            data.UserEntity = actor;
        return actor;
    }
    static void Place(EntityActor& actor, float x, float y) {
        if (!actor.Obj)
            actor.Obj = engine::GameObject::Create("actor" + std::to_string(actor.Uid()));
        actor.Obj.Get()->GetTransform().SetPosition({x, y, 0});
    }

    // Opens the heads-up display and runs its start.
    FightUIController& OpenHud() {
        ui.ShowFastFightUI();
        engine::GameObject* screen = ui.GetUnderUI(UIType::fastfightui);
        EXPECT_NE(screen, nullptr);
        Tick();
        return *screen->GetComponent<FightUIController>();
    }
    static void Advance(float seconds) {
        GlobalManager::TimerInterval().Update(static_cast<std::int64_t>(seconds * 1000));
    }

    static std::string RowName(FightUIController& hud, int slot) {
        engine::GameObject* row = hud.m_RankItem[static_cast<std::size_t>(slot)].Get();
        if (row == nullptr || !row->ActiveSelf())
            return "-";
        return row->GetComponent<FightRankItem>()->m_NameText.Get()->GetText();
    }
};

// Top five and the player's own row; rows beyond the actors hide; the stable order of equal scores;
// "RankFirstChange" once per new leader.
TEST_F(HudScreenTest, TheRankListShowsTheTopFiveAndThePlayersOwnRow) {
    std::vector<std::int64_t> leaders;
    EventListener<std::int64_t> onLeader(this, 1, [&](std::int64_t uid) { leaders.push_back(uid); });
    EventsDispatcher::AddEventListener(FightEvent::RankFirstChange, onLeader);
    Actor(1, 30);
    auto me = Actor(kMe, 10);
    auto two = Actor(2, 10);  // equal to the player's score, listed after the player
    FightUIController& hud = OpenHud();
    EXPECT_EQ(RowName(hud, 0), "p1");
    EXPECT_EQ(RowName(hud, 1), "p7");
    EXPECT_EQ(RowName(hud, 2), "p2");
    EXPECT_EQ(RowName(hud, 3), "-");
    EXPECT_EQ(RowName(hud, 4), "-");
    EXPECT_EQ(RowName(hud, 5), "p7");
    EXPECT_EQ(leaders, (std::vector<std::int64_t>{1}));

    // Place 3 has the copper medal and a dark number; place 4 no medal and a white number.
    for (int uid = 3; uid <= 4; ++uid)
        Actor(uid, 5);
    two->SetCurrentExp(40);
    Advance(2.0f);
    EXPECT_EQ(leaders, (std::vector<std::int64_t>{1, 2}));
    Advance(2.0f);
    EXPECT_EQ(leaders, (std::vector<std::int64_t>{1, 2}));  // unchanged leader: nothing raised
    auto* third = hud.m_RankItem[2].Get()->GetComponent<FightRankItem>();
    auto* fourth = hud.m_RankItem[3].Get()->GetComponent<FightRankItem>();
    EXPECT_EQ(third->m_RankText.Get()->GetText(), "3");
    EXPECT_EQ(third->m_RankText.Get()->Color(), (engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}));
    ASSERT_TRUE(third->m_RankImage.Get()->OverrideSprite());
    EXPECT_EQ(third->m_RankImage.Get()->OverrideSprite()->Name(), "Textures/ui/common/common/copper.png");
    EXPECT_EQ(fourth->m_RankImage.Get()->Color().a, 0.0f);
    EXPECT_EQ(fourth->m_RankText.Get()->Color(), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(fourth->m_ResText.Get()->GetText(), "5");
    // Rows are made once and reused.
    const auto made = std::count(m_Loader.Requested.begin(), m_Loader.Requested.end(),
                                 std::string(FightUIController::kRankItem));
    EXPECT_EQ(made, 6);
    (void)me;
    EventsDispatcher::RemoveEventListener(FightEvent::RankFirstChange, onLeader);
}

// The markers: map size x (world x / scene width) from the map's centre, counted from the world
// origin; a marker without an object stays.
TEST_F(HudScreenTest, TheMiniMapPlacesThePlayerAndTheLeaderFromTheWorldOrigin) {
    auto me = Actor(kMe, 0);
    auto leader = Actor(2, 50);
    FightUIController& hud = OpenHud();
    ASSERT_EQ(hud.m_MapWidth, 240.0f);
    ASSERT_EQ(hud.m_MapHeight, 120.0f);
    struct Case {
        float x, y;
        engine::Vector2 marker;
    };
    for (const Case& c : std::vector<Case>{
             {10, 5, {-60, -30}}, {0, 0, {-120, -60}}, {30, 15, {60, 30}}, {-10, -5, {-180, -90}}}) {
        Place(*me, c.x, c.y);
        Advance(0.5f);
        const engine::Vector3 at = hud.m_PosObj.Get()->GetTransform().LocalPosition();
        EXPECT_NEAR(at.x, c.marker.x, 1e-3f) << c.x;
        EXPECT_NEAR(at.y, c.marker.y, 1e-3f) << c.y;
    }
    // The leader has no object yet: the crown stays; once it has one, the crown follows.
    const engine::Vector3 crown = hud.m_Crown.Get()->GetTransform().LocalPosition();
    Advance(0.5f);
    EXPECT_EQ(hud.m_Crown.Get()->GetTransform().LocalPosition(), crown);
    Place(*leader, 20, 10);
    Advance(0.5f);
    EXPECT_NEAR(hud.m_Crown.Get()->GetTransform().LocalPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(hud.m_Crown.Get()->GetTransform().LocalPosition().y, 0.0f, 1e-3f);
}

TEST_F(HudScreenTest, TheDelayShowsItsSignalIconLoadedOncePerPath) {
    Actor(kMe, 0);
    FightUIController& hud = OpenHud();
    struct Case {
        std::int32_t ms;
        bool carrier;
        const char* icon;
    };
    for (const Case& c : std::vector<Case>{{100, false, "wifi_full.png"},
                                           {101, false, "wifi_weak.png"},
                                           {400, false, "wifi_weak.png"},
                                           {401, false, "wifi_normal.png"},
                                           {30, true, "mobile_full.png"},
                                           {100, false, "wifi_full.png"}}) {
        FightUIController::IsCarrierNetwork = [carrier = c.carrier] { return carrier; };
        EventsDispatcher::TriggerEvent(NormalEvent::PingSet, c.ms);
        EXPECT_EQ(hud.m_NetText.Get()->GetText(), std::to_string(c.ms) + "ms");
        engine::Image* icon = hud.m_NetImage.Get();
        EXPECT_TRUE(icon->GetGameObject().ActiveSelf());
        ASSERT_TRUE(icon->OverrideSprite()) << c.ms;
        EXPECT_EQ(icon->OverrideSprite()->Name(), std::string("Textures/ui/gaming/") + c.icon);
        EXPECT_EQ(engine::GetRectTransform(*icon)->SizeDelta().x, icon->OverrideSprite()->Width());
    }
    const auto loads = std::count(m_Loader.Requested.begin(), m_Loader.Requested.end(),
                                  std::string("Textures/ui/gaming/wifi_full.png"));
    EXPECT_EQ(loads, 1);
}

TEST_F(HudScreenTest, TheClockRunsInTimeModeOnly) {
    Actor(kMe, 0);
    {
        FightUIController& hud = OpenHud();
        EXPECT_FALSE(hud.m_Clock.Get()->GetTransform().Parent()->GetGameObject().ActiveSelf());
        EXPECT_EQ(hud.m_ClockTimerId, -1);
        ui.HideUI(UIType::fastfightui);
        Tick();
    }
    FightManager::GetInstance().GameType = ::GameType::TimeMode;
    FightUIController& hud = OpenHud();
    engine::Text* clock = hud.m_Clock.Get();
    EXPECT_TRUE(clock->GetTransform().Parent()->GetGameObject().ActiveSelf());
    EXPECT_EQ(clock->GetText(), "5:00");
    Advance(1.0f);
    EXPECT_EQ(clock->GetText(), "4:59");
    for (int i = 0; i < 54; ++i)
        Advance(1.0f);
    EXPECT_EQ(clock->GetText(), "4:05");
    for (int i = 0; i < 250; ++i)
        Advance(1.0f);
    EXPECT_EQ(clock->GetText(), "0:00");
    EXPECT_EQ(hud.m_ClockTimerId, -1);
}

// Six quick kills: five notices are made, the sixth reuses the first one once it has finished; the
// two end heights alternate; an empty queue shows nothing.
TEST_F(HudScreenTest, KillNoticesSlideUpAndAreReused) {
    Actor(kMe, 0);
    FightUIController& hud = OpenHud();
    std::deque<std::string>& queue = FightManager::GetInstance().FightInfo()->NotifyQueue();
    const auto made = [&] {
        return std::count(m_Loader.Requested.begin(), m_Loader.Requested.end(),
                          std::string(FightUIController::kNotification));
    };
    EventsDispatcher::TriggerEvent(FightEvent::FightNotity);
    EXPECT_EQ(made(), 0);
    for (int i = 0; i < 6; ++i) {
        queue.push_back("击杀 " + std::to_string(i));
        EventsDispatcher::TriggerEvent(FightEvent::FightNotity);
    }
    EXPECT_EQ(made(), 6);  // no idle notice yet: each one asks for a new one
    std::vector<engine::GameObject*> shown;
    for (std::size_t i = 0; i < hud.GetTransform().ChildCount(); ++i)
        if (auto* notice =
                hud.GetTransform().GetChild(i)->GetGameObject().GetComponent<FightNotifyController>())
            shown.push_back(&notice->GetGameObject());
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0]->GetComponent<FightNotifyController>()->m_Text.Get()->GetText(), "击杀 0");
    Tick(100);  // the slides end (3 s): the end heights alternate, at most five wait for reuse
    EXPECT_EQ(shown[0]->GetTransform().LocalPosition().y, 300.0f);
    EXPECT_EQ(shown[1]->GetTransform().LocalPosition().y, 350.0f);
    EXPECT_EQ(shown[2]->GetTransform().LocalPosition().y, 300.0f);
    EXPECT_FALSE(shown[0]->ActiveSelf());
    EXPECT_EQ(hud.NotifyList->size(), 5u);
    queue.push_back("击杀 6");
    EventsDispatcher::TriggerEvent(FightEvent::FightNotity);
    EXPECT_EQ(made(), 6);  // the oldest idle one again
    EXPECT_TRUE(shown[0]->ActiveSelf());
    EXPECT_EQ(shown[0]->GetComponent<FightNotifyController>()->m_Text.Get()->GetText(), "击杀 6");
    EXPECT_EQ(hud.NotifyList->size(), 4u);
}

// The Skill button hides without a skill and comes back, refreshed, when one is picked up.
TEST_F(HudScreenTest, TheSkillButtonComesBackWithAPickedUpSkill) {
    auto me = Actor(kMe, 0);
    FightUIController& hud = OpenHud();
    engine::Transform* skill = hud.m_TouchLayer.Get()->GetTransform().Find("Skill");
    ASSERT_NE(skill, nullptr);
    Tick();
    EXPECT_FALSE(skill->GetGameObject().ActiveSelf());
    me->SetSkillId(909);
    EXPECT_TRUE(skill->GetGameObject().ActiveSelf());
    auto* button = skill->GetGameObject().GetComponent<SkillItemController>();
    ASSERT_NE(button->m_SkillData, nullptr);
    EXPECT_EQ(button->m_SkillData->Id(), 909);
    ASSERT_TRUE(button->m_SkillImage.Get()->OverrideSprite());
    EXPECT_EQ(button->m_SkillImage.Get()->OverrideSprite()->Name(), "Textures/ui/skillprop/909.png");
    // A bomb skill's cooldown shows its overlay emptying over 1500 ms.
    FightManager::GetInstance().IsCD = true;
    FightManager::GetInstance().DuringTime = 500;
    Tick();
    engine::Image* cold = button->m_ColdImage.Get();
    EXPECT_TRUE(cold->GetGameObject().ActiveSelf());
    EXPECT_NEAR(cold->FillAmount(), 1000.0f / 1500.0f, 1e-4f);
    me->SetSkillId(902);  // another skill: refreshed, no bomb, no overlay
    Tick();
    EXPECT_EQ(button->m_SkillData->Id(), 902);
    EXPECT_FALSE(cold->GetGameObject().ActiveSelf());
    me->SetSkillId(0);
    Tick();
    EXPECT_FALSE(skill->GetGameObject().ActiveSelf());
}

TEST_F(HudScreenTest, DeathHidesTheControlsAndTheReviveBringsThemBack) {
    auto me = Actor(kMe, 0);
    me->SetLevel(1);
    FightUIController& hud = OpenHud();
    EXPECT_TRUE(hud.m_TouchLayer.Get()->ActiveSelf());
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, std::int64_t{8});  // another actor
    EXPECT_FALSE(hud.m_AddPoint.Get()->ActiveSelf());
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, kMe);
    EXPECT_TRUE(hud.m_AddPoint.Get()->ActiveSelf());
    me->SetCurrentExp(me->MaxExp / 2);
    EXPECT_NEAR(hud.m_ExpSlider.Get()->Value(), 0.5f, 0.05f);
    EventsDispatcher::TriggerEvent(FightEvent::Death, kMe);
    EXPECT_FALSE(hud.m_TouchLayer.Get()->ActiveSelf());
    EXPECT_FALSE(hud.m_AddPoint.Get()->ActiveSelf());
    EventsDispatcher::TriggerEvent(FightEvent::Revive, kMe);
    EXPECT_TRUE(hud.m_TouchLayer.Get()->ActiveSelf());
    EXPECT_EQ(hud.m_ExpSlider.Get()->Value(), 0.0f);
}

// ---- the info panel and the ability offer ----------------------------------------------------------

class ActorPanelTest : public HudScreenTest {
protected:
    ActorInfoContoller& Panel(const std::shared_ptr<EntityActor>& actor) {
        engine::GameObject* made = nullptr;
        ui.GetActorInfoPanel(actor->Uid(), [&](engine::GameObject* panel) { made = panel; });
        EXPECT_NE(made, nullptr);
        auto* info = made->GetComponent<ActorInfoContoller>();
        info->SetEntity(actor);
        Tick();
        return *info;
    }
};

TEST_F(ActorPanelTest, ThePanelRedrawsOnItsOwnActorsLevelAndHitPoints) {
    auto me = Actor(kMe, 0, "阿黄");
    auto other = Actor(2, 0);
    ActorInfoContoller& panel = Panel(me);
    EXPECT_EQ(panel.m_NameText.Get()->GetText(), "Lv.0 阿黄");
    EXPECT_EQ(panel.m_HpText.Get()->GetText(),
              std::to_string(me->MaxHp()) + "/" + std::to_string(me->MaxHp()));
    me->SetLevel(3);
    other->SetLevel(5);
    EXPECT_EQ(panel.m_NameText.Get()->GetText(), "Lv.3 阿黄");
    const std::int32_t max = me->MaxHp();
    me->SetCurrentHp(max / 4);
    EXPECT_EQ(panel.m_HpText.Get()->GetText(), std::to_string(max / 4) + "/" + std::to_string(max));
    EXPECT_NEAR(panel.m_HpSlider.Get()->Value(), static_cast<float>(max / 4) / static_cast<float>(max),
                1e-4f);
    other->SetCurrentHp(1);
    EXPECT_EQ(panel.m_HpText.Get()->GetText(), std::to_string(max / 4) + "/" + std::to_string(max));

    // The crown: shown for the panel's actor, hidden for any other leader.
    EventsDispatcher::TriggerEvent(FightEvent::RankFirstChange, kMe);
    EXPECT_TRUE(panel.m_Crown.Get()->GetGameObject().ActiveSelf());
    EventsDispatcher::TriggerEvent(FightEvent::RankFirstChange, std::int64_t{2});
    EXPECT_FALSE(panel.m_Crown.Get()->GetGameObject().ActiveSelf());
}

TEST_F(ActorPanelTest, RisingNumbersComeFromTheirTemplatesAndGoBackToThePool) {
    auto me = Actor(kMe, 0);
    ActorInfoContoller& panel = Panel(me);
    struct Case {
        std::int32_t change;
        const char* name;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {-35, "minushp.prefab", "-35"}, {20, "plushp.prefab", "+20"}, {0, "minushp.prefab", "0"}}) {
        EventsDispatcher::TriggerEvent(FightEvent::WindBlood, kMe, c.change);
        engine::Transform& parent = panel.m_WindBlood.Get()->GetTransform();
        ASSERT_GT(parent.ChildCount(), 0u);
        engine::GameObject& number = parent.GetChild(parent.ChildCount() - 1)->GetGameObject();
        EXPECT_EQ(number.GetComponentInChildren<engine::Text>()->GetText(), c.text);
        EXPECT_EQ(m_Loader.Requested.back(), std::string("Prefabs/UI/FightUI/") + c.name);
    }
    EXPECT_EQ(ActorInfoContoller::WindBloodTemplate(1), "plushp.prefab");
    // 1.66 s of battle time later each goes back to the pool.
    FightManager::GetInstance().TimerOne().Update(1700);
    EXPECT_EQ(FightManager::GetInstance().EffectPool().ParkedCount("minushp.prefab"), 2u);
    EXPECT_EQ(FightManager::GetInstance().EffectPool().ParkedCount("plushp.prefab"), 1u);
}

// Three different kinds below the cap; a pick adds the point and reports it; with points left a new
// offer follows the bounce, else the panel hides.
TEST_F(ActorPanelTest, TheAbilityOfferShowsThreeKindsBelowTheCap) {
    engine::Random::SetSeed(11);
    auto me = Actor(kMe, 0);
    me->SetLevel(12);
    for (int i = 0; i < 10; ++i)
        me->SetAddPoint(3, 1);  // 威力 full
    ASSERT_EQ(me->AddPoints[3], 10);
    FightUIController& hud = OpenHud();
    engine::GameObject* offer = hud.m_AddPoint.Get();
    for (int round = 0; round < 20; ++round) {
        offer->SetActive(false);
        offer->SetActive(true);
        auto* points = offer->GetComponent<AddPointsController>();
        ASSERT_EQ(points->m_RandomList.size(), 3u);
        const std::set<std::int32_t> kinds(points->m_RandomList.begin(), points->m_RandomList.end());
        EXPECT_EQ(kinds.size(), 3u);
        EXPECT_FALSE(kinds.contains(3));
    }
    auto* points = offer->GetComponent<AddPointsController>();
    EXPECT_EQ(points->m_Text1.Get()->GetText(),
              std::string(GlobalData::g_AbilityName[static_cast<std::size_t>(points->m_RandomList[0] - 1)]));
    // Two points left: pick, bounce, a new offer; pick again: the panel hides.
    const std::int32_t first = points->m_RandomList[1];
    const std::int32_t before = me->AddPoints[first];
    points->ClickButton(&points->m_Buttons[1].Get()->GetGameObject());
    points->ClickButton(&points->m_Buttons[1].Get()->GetGameObject());  // ignored: one pick per offer
    EXPECT_EQ(me->AddPoints[first], before + 1);
    EXPECT_FALSE(points->m_Buttons[0].Get()->GetGameObject().ActiveSelf());
    Tick(15);
    EXPECT_TRUE(offer->ActiveSelf());
    EXPECT_TRUE(points->m_Buttons[0].Get()->GetGameObject().ActiveSelf());
    points->ClickButton(&points->m_Buttons[0].Get()->GetGameObject());
    Tick(15);
    EXPECT_EQ(me->GetAddPoints(), me->Level());
    EXPECT_FALSE(offer->ActiveSelf());
}

}  // namespace
