// The heads-up display's action buttons and movement stick against the loopback server: a tap on a
// button presses its virtual button, the battle driver turns the press into its battle message, and
// the server receives exactly the sends the table names (a marker send after each case shows that
// nothing else was sent before it).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "ClientFixture.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/FightUI.h"
#include "battle/MainLoopManager.h"
#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "net/FightRequest.h"
#include "tools/tablec/TableSamples.h"
#include "ui/UIEventTrigger.h"

namespace {

class HudInputTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        static bool decoded = false;
        if (!decoded) {
            int completions = 0;
            DecodeCompiledTables(GameConfigManager::GetInstance(), completions);
            GameConfigManager::GetInstance().SetTextLoader(nullptr);
            decoded = true;
        }
        engine::Input::ResetForTests();
        Connect();
        OpenBattle(false);
        UserData::GetInstance().SetUid(5);
        FightManager& fight = FightManager::GetInstance();
        fight.InitGameFight();
        user = std::make_shared<EntityActor>(5);
        user->Obj = engine::GameObject::Create("me");
        fight.FightInfo()->UserEntity = user;
        fight.FightInfo()->ActorEntityDic().Add(user);
        loop = std::make_unique<MainLoopManager>();
    }
    void TearDown() override {
        loop.reset();
        FightManager::GetInstance().LeaveRoom();
        FightRequest::UnRegisterEvent();
        engine::Input::ResetForTests();
        ClientFixture::TearDown();
    }

    // An action button as the screen template has it: the controller's object with a button child.
    SkillItemController* MakeButton(SkillType type) {
        engine::GameObject* holder = engine::GameObject::Create(SkillTypeName(type));
        holder->SetActive(false);
        engine::GameObject* child = engine::GameObject::Create("Button", &holder->GetTransform());
        child->AddComponent<engine::Button>();
        auto* button = holder->AddComponent<SkillItemController>();
        button->m_SkillType = type;
        holder->SetActive(true);
        return button;
    }
    // A tap as the toolkit delivers it: the release first, then the click.
    static void Tap(SkillItemController& button) {
        engine::GameObject& target = button.m_Button.Get()->GetGameObject();
        UIEventTrigger* trigger = target.GetComponent<UIEventTrigger>();
        ASSERT_NE(trigger, nullptr);
        engine::PointerEventData data;
        trigger->OnPointerUp(data);
        trigger->OnPointerClick(data);
    }
    // One rendered frame with the battle driver.
    void DriveFrame() {
        Frame();
        loop->Update();
    }
    // The battle messages the server got after `from`, up to the marker commit sent now.
    std::vector<std::string> SentSince(std::size_t from) {
        FightRequest::CommitPos({0, 0}, 0);
        const std::size_t commits = server.CountBattle("commitpos") + 1;
        EXPECT_TRUE(server.WaitForRequest("commitpos", commits, kWait));
        std::vector<std::string> all = server.BattleRequests();
        std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        while (!sent.empty() && sent.back() == "commitpos")
            sent.pop_back();
        return sent;
    }

    std::shared_ptr<EntityActor> user;
    std::unique_ptr<MainLoopManager> loop;
};

TEST_F(HudInputTest, ButtonTapsBecomeTheirBattleMessages) {
    struct Case {
        const char* name;
        SkillType button;
        std::int32_t skill;  // the skill the player carries
        bool ground, dizzy, sprint, coolDown;
        std::vector<std::string> sent;
        bool coolDownAfter;
    };
    const std::vector<Case> cases = {
        {"jump on the ground", SkillType::Jump, 0, true, false, false, false, {"newjump"}, false},
        {"jump in the air is not sent", SkillType::Jump, 0, false, false, false, false, {}, false},
        {"attack starts the cooldown", SkillType::Attack, 0, true, false, false, false, {"newattack"}, true},
        {"attack during the cooldown", SkillType::Attack, 0, true, false, false, true, {"newattack"}, true},
        {"attack while dizzy is ignored", SkillType::Attack, 0, true, true, false, false, {}, false},
        {"attack while sprinting is ignored", SkillType::Attack, 0, true, false, true, false, {}, false},
        {"a bomb skill starts the cooldown",
         SkillType::Skill,
         909,
         true,
         false,
         false,
         false,
         {"useitem"},
         true},
        {"a plain skill while dizzy", SkillType::Skill, 902, true, true, false, false, {"useitem"}, false},
        {"a bomb skill while dizzy is ignored", SkillType::Skill, 909, true, true, false, false, {}, false},
    };
    FightManager& fight = FightManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->SetSkillId(c.skill);
        user->IsGround = c.ground;
        user->IsDizz = c.dizzy;
        user->IsSprint = c.sprint;
        fight.IsCD = c.coolDown;
        fight.DuringTime = 0;
        SkillItemController* button = MakeButton(c.button);
        DriveFrame();
        const std::size_t before = server.BattleRequests().size();
        Tap(*button);
        DriveFrame();
        DriveFrame();  // a held press is no new press
        EXPECT_EQ(SentSince(before), c.sent);
        EXPECT_EQ(fight.IsCD, c.coolDownAfter);
        engine::Object::Destroy(&button->GetGameObject());
        DriveFrame();
    }
}

// Two taps send two attacks; the press is released by the next release on the button, and by its
// end when the button goes away while held.
TEST_F(HudInputTest, EachTapIsOnePressAndAGoneButtonReleasesIt) {
    user->IsGround = true;
    SkillItemController* attack = MakeButton(SkillType::Attack);
    DriveFrame();
    const std::size_t before = server.BattleRequests().size();
    Tap(*attack);
    DriveFrame();
    Tap(*attack);
    DriveFrame();
    EXPECT_EQ(SentSince(before), (std::vector<std::string>{"newattack", "newattack"}));
    EXPECT_TRUE(engine::Input::GetButton("Attack"));
    engine::Object::Destroy(&attack->GetGameObject());
    DriveFrame();
    EXPECT_FALSE(engine::Input::GetButton("Attack"));
}

// The movement stick's drag feeds the axis with the knob's offset over the radius; the driver sends
// the direction quantised to -1, 0, 1 (x 100 on the wire) on each change, and the release gives 0.
TEST_F(HudInputTest, TheStickSendsTheQuantisedDirectionOnEachChange) {
    engine::Screen::SetSize(1280, 720);
    engine::Canvas* canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
    engine::GameObject* holder = engine::GameObject::Create("Stick", &canvas->GetTransform());
    holder->SetActive(false);
    engine::RectTransform* rect = holder->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetSizeDelta({220, 220});
    rect->SetAnchoredPosition({170, 170});
    auto* stick = holder->AddComponent<MoveStick>();
    holder->SetActive(true);
    DriveFrame();
    const std::size_t before = server.BattleRequests().size();
    engine::PointerEventData data;
    const struct {
        float x;  // canvas pixels from the stick's centre
        float axis;
    } drags[] = {{72, 0.9f}, {40, 0.5f}, {8, 0.1f}, {-48, -0.6f}, {-200, -1.0f}};
    for (const auto& drag : drags) {
        data.position = {170 + drag.x, 170};
        stick->OnDrag(data);
        EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), drag.axis, 1e-4f) << drag.x;
        DriveFrame();
    }
    stick->OnPointerUp(data);
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
    DriveFrame();
    EXPECT_EQ(SentSince(before), std::vector<std::string>(4, "newdir"));  // 1, 0, -1, 0
    auto last = std::dynamic_pointer_cast<const UdpSprotoType::newdir::request>(server.LastRequest("newdir"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->dir(), 0);
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

}  // namespace
