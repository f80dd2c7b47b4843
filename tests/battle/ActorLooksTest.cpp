// Actors made from the real actor template: the object, its components and panel, the skin, and
// the weapon look on the "bomb" slot (loaded once per skin, shown by keyed frames, never by the
// setup pose); the UI variant; templates and skins that are missing.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "ActorTestSupport.h"
#include "battle/ActorComponents.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "data/UserData.h"
#include "foundation/GlobalManager.h"
#include "ui/SkeletonLooks.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kPanel = "Prefabs/UI/FightUI/InfoPanel.prefab";
constexpr const char* kActor = "Prefabs/Actor/player.prefab";

class ActorLooks : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        engine::RegisterUIComponents();
        engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        UserData::GetInstance().SetUid(1);
        UIManager::GetInstance().RemoveAllActorInfoPanel();
        m_Loader.Bare.insert(kPanel);
    }
    void TearDown() override {
        UIManager::GetInstance().RemoveAllActorInfoPanel();
        ActorContentTest::TearDown();
    }

    std::shared_ptr<EntityActor> Made(std::int64_t uid, std::int32_t skin, std::int32_t weapon,
                                      std::int32_t shadow = 0) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Name = "actor" + std::to_string(uid);
        actor->SetSkinId(skin);
        actor->SetBulletId(weapon);
        actor->SetShadowId(shadow);
        actor->Pos = {1.5f, 2.0f};
        FightManager::GetInstance().CreatePlayer(actor, nullptr);
        return actor;
    }
    int AssetLoads(const std::string& path) const {
        return static_cast<int>(std::count(m_Loader.Assets.begin(), m_Loader.Assets.end(), path));
    }
    static engine::Slot& Bomb(EntityActor& actor) {
        return *actor.SkeletonAnimation()->GetSkeleton()->FindSlot("bomb");
    }
};

TEST_F(ActorLooks, CreationMakesTheObjectWithItsComponentsPanelSkinAndWeapon) {
    auto actor = Made(10, 617, 702);
    engine::GameObject* object = actor->Obj.Get();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "actor10");
    EXPECT_FLOAT_EQ(object->GetTransform().Position().x, 1.5f);
    EXPECT_FLOAT_EQ(object->GetTransform().Position().y, 2.0f);
    auto* controller = object->GetComponent<PlayerController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetEntity(), actor);
    auto* trigger =
        object->GetTransform().Find("trigger")->GetGameObject().GetComponent<ActorTriggerController>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetEntity(), actor);
    EXPECT_EQ(object->GetTransform().Find("trigger")->GetGameObject().GetComponent<PlayerController>(),
              nullptr);
    auto* anchor = object->GetTransform().Find("info")->GetGameObject().GetComponent<SceneToUIController>();
    ASSERT_NE(anchor, nullptr);
    EXPECT_NE(anchor->m_Object.Get(), nullptr);  // the panel arrived
    EXPECT_TRUE(anchor->m_Object.Get()->ActiveSelf());
    EXPECT_EQ(anchor->m_Canvas.Get(), GlobalManager::GetUICanvas());
    EXPECT_EQ(actor->SkeletonAnimation()->GetSkeleton()->CurrentSkin()->Name(), "xiongben");
    EXPECT_TRUE(actor->GetAnimator()->IsInitialized());
    EXPECT_EQ(Bomb(*actor).attachmentOverride, std::optional<std::string>("lanqiu"));
    EXPECT_EQ(AssetLoads("Materials/game/default/weapon/lanqiu.mat"), 1);
    EXPECT_EQ(m_Loader.Instances, (std::vector<std::string>{kActor, kPanel}));  // no shadow: no effect
    actor->Clear();
    EXPECT_FALSE(actor->Obj);
}

// The built weapon attachment sits in the shared skin: keyed frames of the slot show it, the setup
// pose shows the plain bomb, and another actor of that skin needs no second load.
TEST_F(ActorLooks, KeyedFramesShowTheWeaponAndTheSkinSharesIt) {
    auto first = Made(11, 613, 703);
    Step(2);  // idle keys the bomb slot
    engine::Slot& slot = Bomb(*first);
    ASSERT_TRUE(slot.attachment);
    EXPECT_EQ(slot.attachment->name, "zuqiu");
    EXPECT_NEAR(slot.attachment->width, 0.28f, 1e-6f);  // 28 pixels x 0.01
    first->SkeletonAnimation()->GetSkeleton()->SetSlotsToSetupPose();
    ASSERT_TRUE(slot.attachment);
    EXPECT_EQ(slot.attachment->name, "bomb");

    auto second = Made(12, 613, 703);
    EXPECT_EQ(AssetLoads("Materials/game/default/weapon/zuqiu.mat"), 1);
    Step(2);
    ASSERT_TRUE(Bomb(*second).attachment);
    EXPECT_EQ(Bomb(*second).attachment->name, "zuqiu");

    // Once the skin holds the plain bomb, going back to it loads nothing; the override names it.
    second->ChangeBullet(701);
    const std::size_t before = m_Loader.Assets.size();
    second->ChangeBullet(701);
    EXPECT_EQ(m_Loader.Assets.size(), before);
    EXPECT_NE(second->SkeletonAnimation()->GetSkeleton()->CurrentSkin()->Find(5, "bomb"), nullptr);
    EXPECT_EQ(Bomb(*second).attachmentOverride, std::optional<std::string>("bomb"));
    first->Clear();
    second->Clear();
}

TEST_F(ActorLooks, AMaterialThatDoesNotArriveBuildsNothingButStillNamesTheLook) {
    m_Loader.Missing.insert("Materials/game/default/weapon/xiaoji.mat");
    engine::LogCapture log;
    auto actor = Made(13, 613, 704);
    Step(2);
    EXPECT_EQ(Bomb(*actor).attachmentOverride, std::optional<std::string>("xiaoji"));
    EXPECT_FALSE(Bomb(*actor).attachment);  // keyed frames show nothing for it
    actor->Clear();
}

// A template or skin that is missing is logged and the actor gets no object at all; a missing
// "info" child keeps the object without controllers.
TEST_F(ActorLooks, MissingTemplateOrSkinMakesNoHalfActor) {
    {
        engine::LogCapture log;
        auto unknownSkin = Made(20, 640, 701);  // a flare row: no such skin in the skeleton
        EXPECT_FALSE(unknownSkin->Obj);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        auto noRow = Made(21, 999, 701);
        EXPECT_FALSE(noRow->Obj);
    }
    Step(1);
    EXPECT_EQ(engine::GameObject::Find("actor20"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("player(Clone)"), nullptr);  // released, not left behind
    m_Loader.Missing.insert(kActor);
    engine::LogCapture log;
    auto noTemplate = Made(22, 613, 701);
    EXPECT_FALSE(noTemplate->Obj);
    EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
}

// Two requests for one uid's panel while it loads make one panel; an actor with no hit points gets
// its panel hidden when it arrives; an object that arrives after its actor left is released.
TEST_F(ActorLooks, OnePanelPerUidWhileItLoadsAndLateArrivals) {
    m_Loader.Held.insert(kPanel);
    auto actor = std::make_shared<EntityActor>(30);
    actor->SetCurrentHp(0);
    FightManager::GetInstance().CreatePlayer(actor, nullptr);
    engine::GameObject* second = nullptr;
    UIManager::GetInstance().GetActorInfoPanel(
        30, [&](engine::GameObject* panel) { second = panel; }, true);
    EXPECT_EQ(m_Loader.HeldCount(), 1u);
    m_Loader.ReleaseHeld();
    auto* anchor =
        actor->Obj.Get()->GetTransform().Find("info")->GetGameObject().GetComponent<SceneToUIController>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(anchor->m_Object.Get(), second);
    EXPECT_FALSE(second->ActiveSelf());  // 0 hit points
    EXPECT_EQ(std::count(m_Loader.Instances.begin(), m_Loader.Instances.end(), kPanel), 1);

    m_Loader.Held.insert(kActor);
    auto leaver = std::make_shared<EntityActor>(31);
    FightManager::GetInstance().CreatePlayer(leaver, nullptr);
    leaver->Clear();
    m_Loader.ReleaseHeld();
    EXPECT_FALSE(leaver->Obj);
    Step(1);
    EXPECT_EQ(engine::GameObject::Find("player(Clone)"), nullptr);
    actor->Clear();
}

TEST_F(ActorLooks, AShadowBringsItsEffectAndNoneRequestsNothing) {
    m_Loader.Bare.insert("Prefabs/effects/dazzle_light/shadow_fire.prefab");
    auto actor = Made(40, 613, 701, 640);
    EXPECT_EQ(actor->ShadowEffect, "shadow_fire");
    engine::Transform* effect = actor->Obj.Get()->GetTransform().Find("shadow_fire");
    EXPECT_NE(effect, nullptr);
    EXPECT_EQ(std::count(m_Loader.Instances.begin(), m_Loader.Instances.end(),
                         std::string("Prefabs/effects/dazzle_light/shadow_fire.prefab")),
              1);
    actor->Clear();
}

TEST_F(ActorLooks, SlotAndTemplateErrors) {
    auto actor = Made(50, 613, 701);
    engine::SkeletonAnimator& figure = *actor->SkeletonAnimation();
    try {
        SetAttachmentTexture(figure, "sword", "bomb", "lanqiu", WeaponMaterialPath("lanqiu"), 0.01f);
        ADD_FAILURE() << "no error for a missing slot";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "slotName cannot be find.");
    }
    engine::LogCapture log;
    SetAttachmentTexture(figure, "bomb", "nothing", "xigua", WeaponMaterialPath("xigua"), 0.01f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);  // "Attachment cannot be null."
    EXPECT_EQ(figure.Data()->DefaultSkin()->Find(5, "xigua"), nullptr);
    actor->Clear();
}

// The role preview: SetBomb shows the weapon's picture in the current skin after every rebuild,
// with an empty override, so keyed frames of the slot show nothing in the preview.
TEST_F(ActorLooks, TheUiVariantExtendsTheCurrentSkinAfterEveryRebuild) {
    auto data = engine::AssetBundle::FindLoaded("skeletons")->LoadAsset<engine::TextAsset>("character");
    ASSERT_TRUE(data);
    engine::GameObject* o =
        engine::GameObject::Create("preview", &GlobalManager::GetUICanvas()->GetTransform());
    auto* graphic = o->AddComponent<engine::SkeletonGraphic>();
    std::string error;
    graphic->SetSkeletonData(engine::ParseSkeletonData(data->Text(), &error));
    ASSERT_TRUE(graphic->IsValid()) << error;
    SetBomb(*graphic, "jidan");  // no current skin: nothing built
    EXPECT_EQ(AssetLoads("Materials/game/default/weapon/jidan.mat"), 0);
    EXPECT_EQ(graphic->GetSkeleton()->FindSlot("bomb")->attachmentOverride, std::optional<std::string>(""));

    graphic->SetInitialSkinName("xiaohuang");
    SetBomb(*graphic, "jidan");
    EXPECT_EQ(AssetLoads("Materials/game/default/weapon/jidan.mat"), 1);
    const int slot = graphic->Data()->FindSlot("bomb");
    EXPECT_NE(graphic->Data()->FindSkin("xiaohuang")->Find(slot, "jidan"), nullptr);
    graphic->Initialize(true);  // a rebuild keeps the look without a second load
    EXPECT_EQ(AssetLoads("Materials/game/default/weapon/jidan.mat"), 1);
    EXPECT_EQ(graphic->GetSkeleton()->FindSlot("bomb")->attachmentOverride, std::optional<std::string>(""));
}

}  // namespace
