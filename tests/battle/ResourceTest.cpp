// Map resources, drops and item boxes on the real item templates and real physics: the drop places
// around a death, what a pickup gives, the item boxes of the entry reply and of a refresh, and items
// whose objects are still loading or have been replaced.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "ActorTestSupport.h"
#include "battle/BattleLayers.h"
#include "battle/FightManager.h"
#include "battle/ResControllers.h"
#include "battle/SceneData.h"
#include "data/UserData.h"
#include "foundation/GlobalManager.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;
using platform::sproto::RecordList;

constexpr std::int64_t kOwnUid = 7101;
constexpr std::int64_t kRemoteUid = 7102;

std::shared_ptr<RecordList<us::Resource>> Resources(
    std::vector<std::pair<std::int64_t, std::int64_t>> idAndItem) {
    auto list = std::make_shared<RecordList<us::Resource>>();
    for (auto [id, item] : idAndItem) {
        auto r = std::make_shared<us::Resource>();
        r->SetId(id);
        r->SetItemid(item);
        list->push_back(r);
    }
    return list;
}

us::Pos WirePos(float x, float y) {
    us::Pos pos;
    pos.SetX(static_cast<std::int64_t>(x * 100));
    pos.SetY(static_cast<std::int64_t>(y * 100));
    return pos;
}

class ResourceTest : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        UserData::GetInstance().SetUid(kOwnUid);
        fight().InitGameFight();
        fight().GenerateDropPos(0, 0, 50);
        SceneData& scene = SceneData::GetInstance();
        scene.ResPoints = {{-4, 0}, {4, 0}, {8, 0}};
        for (int i = 0; i < 10; ++i)
            scene.SkillItemPoints.push_back({static_cast<float>(i * 2), 6});
        logHook = engine::Log::AddMessageHook(
            [this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::RemoveMessageHook(logHook);
        fight().LeaveRoom();
        ActorContentTest::TearDown();
    }
    static FightManager& fight() { return FightManager::GetInstance(); }
    static FightData& info() { return *FightManager::GetInstance().FightInfo(); }

    // An actor made from the real actor template, standing still at (x, y) without gravity.
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, float x, float y) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Pos = {x, y};
        info().ActorEntityDic().Add(actor);
        fight().CreatePlayer(actor, nullptr);
        EXPECT_NE(actor->Obj.Get(), nullptr);
        actor->Rigidbody()->SetGravityScale(0.0f);
        return actor;
    }
    bool Logged(std::string_view part) const {
        for (const auto& line : logs)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> logs;
    std::uint64_t logHook = 0;
};

TEST_F(ResourceTest, DropOffsetsLieOnRingsAroundTheCentre) {
    const auto& offsets = fight().DropPosList();
    ASSERT_EQ(offsets.size(), 50u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(offsets[i].x, 0.0f) << i;
        EXPECT_FLOAT_EQ(offsets[i].y, 0.0f) << i;
    }
    struct Case {
        int index;
        float x, y;
    };
    // Ring 1 starts at 60 degrees, ring 2 at 50, ring 3 at 10, ring 4 at 10; the last is 310 on ring 4.
    const Case cases[] = {{7, 0.25f, -0.4330127f},
                          {14, 1.0f * 0.6427876f, -1.0f * 0.7660444f},
                          {22, 1.5f * 0.9848078f, -1.5f * 0.1736482f},
                          {49, 2.0f * 0.6427876f, 2.0f * 0.7660444f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(offsets[c.index].x, c.x, 1e-5f) << c.index;
        EXPECT_NEAR(offsets[c.index].y, c.y, 1e-5f) << c.index;
        EXPECT_FLOAT_EQ(offsets[c.index].z, 0.0f);
    }
    fight().GenerateDropPos(0, 0, 0);
    EXPECT_TRUE(fight().DropPosList().empty());
}

TEST_F(ResourceTest, DropsOfADeathFillTheFreePlacesInOffsetOrder) {
    // A wall of ground right of the centre: its 0.2-wide box covers x from 0.2 to 0.4.
    engine::GameObject* wall = engine::GameObject::Create("wall");
    wall->SetLayer(BattleLayers::Ground);
    wall->GetTransform().SetPosition({0.3f, 0.0f, 0.0f});
    wall->AddComponent<engine::BoxCollider2D>()->SetSize({0.2f, 4.0f});
    engine::Physics2D::SyncTransforms();

    struct Case {
        const char* name;
        engine::Vector2 centre;
        int drops;
        int known;  // ids already shown before the death
        engine::Vector2 last;
    };
    const Case cases[] = {
        {"three in open space: all at the centre", {-10, 0}, 3, 0, {-10, 0}},
        {"eight: the eighth on ring 1", {-10, 0}, 8, 0, {-10.0f + 0.25f, -0.4330127f}},
        {"the centre is in the wall: ring 1 at 60 deg is free", {0.3f, 0}, 1, 0, {0.3f + 0.25f, -0.4330127f}},
        {"known ids make nothing and take no place", {-10, 0}, 3, 3, {-10, 0}},
        {"more drops than free places: the rest at the centre", {-10, 0}, 60, 0, {-10, 0}},
    };
    std::int64_t nextId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::int64_t, std::int64_t>> drops;
        for (int i = 0; i < c.drops; ++i)
            drops.push_back({nextId++, 10});
        if (c.known > 0) {
            fight().RefreshDrop(Resources(drops).get(), nullptr);
            const std::size_t before = info().ResDic().size();
            const us::Pos pos = WirePos(c.centre.x, c.centre.y);
            fight().RefreshDrop(Resources(drops).get(), &pos);
            EXPECT_EQ(info().ResDic().size(), before);
            continue;
        }
        const us::Pos pos = WirePos(c.centre.x, c.centre.y);
        fight().RefreshDrop(Resources(drops).get(), &pos);
        const ResEntity* last = info().FindRes(static_cast<std::int32_t>(nextId - 1));
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(last->Pos.x, c.last.x, 1e-4f);
        EXPECT_NEAR(last->Pos.y, c.last.y, 1e-4f);
        ASSERT_NE(last->Obj.Get(), nullptr);
        EXPECT_NEAR(last->Obj.Get()->GetTransform().Position().x, c.last.x, 1e-4f);
    }
    // An entry reply's drop at an index beyond the free places lies at its centre.
    RecordList<us::DropItem> entry;
    auto drop = std::make_shared<us::DropItem>();
    drop->SetId(900);
    drop->SetItemid(20);
    drop->SetX(-500);
    drop->SetY(300);
    drop->SetTotal(70);
    drop->SetIndex(60);
    entry.push_back(drop);
    info().AddDropItem(entry);
    ASSERT_NE(info().FindRes(900), nullptr);
    EXPECT_FLOAT_EQ(info().FindRes(900)->Pos.x, -5.0f);
    EXPECT_FLOAT_EQ(info().FindRes(900)->Pos.y, 3.0f);
}

TEST_F(ResourceTest, APickupGivesWhatItsItemKindSays) {
    struct Case {
        const char* name;
        std::int64_t item;
        std::int32_t hpBefore;
        std::int32_t hpAfter;
        std::int32_t expAfter;
        float scale;  // the object's scale while shown
    };
    const Case cases[] = {
        {"experience (kind 3): +10, shown at twice its size", 10, 50, 50, 10, 2.0f},
        {"heal (kind 4): +30", 20, 50, 80, 0, 1.0f},
        {"heal at full hit points stays at the maximum", 20, -1, -1, 0, 1.0f},
    };
    std::int64_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actor = Actor(kRemoteUid + id, 20, 20);
        const std::int32_t max = actor->MaxHp();
        actor->SetCurrentHp(c.hpBefore < 0 ? max : c.hpBefore);
        fight().UpdateSource(Resources({{id, c.item}}).get());
        ResEntity* item = info().FindRes(static_cast<std::int32_t>(id));
        ASSERT_NE(item, nullptr);
        engine::GameObject* obj = item->Obj.Get();
        ASSERT_NE(obj, nullptr);
        EXPECT_FLOAT_EQ(obj->GetTransform().LocalScale().x, c.scale);
        EXPECT_EQ(obj->GetTransform().Parent(), &fight().GetResLayer()->GetTransform());
        actor->PickUpRes(static_cast<std::int32_t>(id));
        EXPECT_EQ(actor->CurrentHp(), c.hpAfter < 0 ? max : c.hpAfter);
        EXPECT_EQ(actor->CurrentExp(), c.expAfter);
        EXPECT_EQ(info().FindRes(static_cast<std::int32_t>(id)), nullptr);
        EXPECT_FALSE(obj->ActiveSelf());  // back in the pool
        EXPECT_EQ(fight().ItemPool().ParkedCount(static_cast<std::int32_t>(c.item)), 1u);
        actor->PickUpRes(static_cast<std::int32_t>(id));  // a second pickup of the id does nothing
        EXPECT_EQ(actor->CurrentExp(), c.expAfter);
        ++id;
        fight().ItemPool().ClearAll();
    }
}

TEST_F(ResourceTest, ThePickupEffectPlaysAtTheItemForItsKindAndGoesBackAfterASecond) {
    struct Case {
        std::int64_t item;
        const char* effect;
    };
    const Case cases[] = {{10, "Effect_Res_White"},
                          {12, "Effect_Res_White"},
                          {11, "Effect_Res_Green"},
                          {20, "Effect_Res_Green"}};
    std::int64_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::int64_t id = 1 + n++ % 3;  // the map has three resource points
        const std::string path = std::string("Prefabs/effects/") + c.effect + ".prefab";
        m_Loader.Bare.insert(path);
        fight().UpdateSource(Resources({{id, c.item}}).get());
        ResEntity* item = info().FindRes(static_cast<std::int32_t>(id));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->Obj.Get(), nullptr);
        auto* controller = item->Obj.Get()->GetComponent<ResController>();
        ASSERT_NE(controller, nullptr);
        const std::size_t asked = m_Loader.Instances.size();
        controller->ShowEffect();
        ASSERT_EQ(m_Loader.Instances.size(), asked + 1);
        EXPECT_EQ(m_Loader.Instances.back(), path);
        engine::Transform* effect = fight().GetEffectLayer()->GetTransform().Find(c.effect);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->Position(), item->Obj.Get()->GetTransform().Position());
        // One second of real time on the global timers, then back to the effect pool.
        GlobalManager::TimerOne().Update(999);
        EXPECT_TRUE(effect->GetGameObject().ActiveSelf());
        GlobalManager::TimerOne().Update(1);
        EXPECT_FALSE(effect->GetGameObject().ActiveSelf());
        EXPECT_EQ(fight().EffectPool().ParkedCount(c.effect), 1u);
        fight().EffectPool().ClearAll();
        Step();  // the parked effect is destroyed at the end of the frame
    }
}

// Only a contact of an actor this client reports for hides an item at once.
TEST_F(ResourceTest, ContactsHideItemsOnlyForTheActorsThisClientReportsFor) {
    struct Case {
        const char* name;
        std::int64_t uid;
        bool hidden;
    };
    const Case cases[] = {{"the player's own actor", kOwnUid, true}, {"another player", kRemoteUid, false}};
    std::int64_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actor = Actor(c.uid, 4.0f * static_cast<float>(id), 10);
        SceneData::GetInstance().ResPoints[0] = {4.0f * static_cast<float>(id), 10.2f};
        fight().UpdateSource(Resources({{1, 11}}).get());
        engine::GameObject* obj = info().FindRes(1)->Obj.Get();
        ASSERT_NE(obj, nullptr);
        Step(3);
        EXPECT_EQ(!obj->ActiveSelf(), c.hidden);
        EXPECT_NE(info().FindRes(1), nullptr);  // the key frame removes it, not the contact
        info().ActorEntityDic().Remove(c.uid);
        actor->Clear();
        ++id;
    }
}

// A refresh that replaces a resource sends the old object back to the pool: nothing of it stays
// visible, and a contact with where it stood reports nothing.
TEST_F(ResourceTest, AReplacedResourceLeavesNoGhostItem) {
    fight().UpdateSource(Resources({{2, 11}}).get());
    engine::GameObject* first = info().FindRes(2)->Obj.Get();
    ASSERT_NE(first, nullptr);
    fight().UpdateSource(Resources({{2, 12}}).get());
    ASSERT_NE(info().FindRes(2), nullptr);
    EXPECT_EQ(info().FindRes(2)->StaticId, 12);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(fight().ItemPool().ParkedCount(11), 1u);
    EXPECT_EQ(first->GetComponent<ResController>()->ResData, nullptr);

    // The pooled object comes back for the next item of its kind, for that item only.
    fight().UpdateSource(Resources({{3, 11}}).get());
    EXPECT_EQ(info().FindRes(3)->Obj.Get(), first);
    EXPECT_EQ(first->GetComponent<ResController>()->ResData.get(), info().FindRes(3));
    EXPECT_EQ(fight().ItemPool().ParkedCount(11), 0u);

    // A resource point the map lacks is logged and shows nothing.
    fight().UpdateSource(Resources({{9, 11}}).get());
    EXPECT_EQ(info().FindRes(9), nullptr);
    EXPECT_TRUE(Logged("map resource 9 has no resource point"));
}

// Items whose objects are still loading: a pickup or a replacement meanwhile sends the object to
// the pool when it arrives, and it is never shown.
TEST_F(ResourceTest, ItemsThatLeaveWhileLoadingGoToThePoolOnArrival) {
    auto actor = Actor(kRemoteUid, 20, 20);
    m_Loader.Held.insert("Prefabs/Props/13.prefab");
    fight().UpdateSource(Resources({{1, 13}, {2, 13}}).get());
    ASSERT_EQ(m_Loader.HeldCount(), 2u);
    actor->PickUpRes(1);                               // picked while loading
    fight().UpdateSource(Resources({{2, 20}}).get());  // replaced while loading
    EntityActor gained(1);
    gained.SetCurrentExp(100);  // what item 13 gives
    EXPECT_EQ(actor->CurrentExp(), gained.CurrentExp());
    EXPECT_EQ(actor->Level(), gained.Level());
    EXPECT_EQ(info().FindRes(1), nullptr);
    m_Loader.ReleaseHeld();
    EXPECT_EQ(fight().ItemPool().ParkedCount(13), 2u);
    EXPECT_EQ(info().FindRes(2)->StaticId, 20);
    EXPECT_NE(info().FindRes(2)->Obj.Get(), nullptr);
    EXPECT_EQ(fight().GetResLayer()->GetTransform().ChildCount(), 1u);  // only the heal
}

TEST_F(ResourceTest, ItemBoxesShowAsTheEntryReplyAndRefreshesSay) {
    platform::sproto::IntegerList entry{2003};
    fight().UpdateSkillBox(&entry);
    auto& boxes = info().SkillBoxDic();
    ASSERT_EQ(boxes.size(), 10u);
    std::vector<engine::GameObject*> made;
    for (std::int32_t id = 2001; id <= 2010; ++id) {
        engine::GameObject* box = boxes[id].Get();
        ASSERT_NE(box, nullptr) << id;
        EXPECT_EQ(box->ActiveSelf(), id == 2003) << id;
        EXPECT_EQ(box->GetComponent<SkillBoxController>()->Id, id);
        EXPECT_FLOAT_EQ(box->GetTransform().Position().x, static_cast<float>((id - 2001) * 2));
        made.push_back(box);
    }
    fight().PickUpSkillBox(2003);
    EXPECT_FALSE(boxes[2003].Get()->ActiveSelf());
    fight().UpdateSkillBox(nullptr);  // a key frame's refresh: all ten, the same objects
    for (std::int32_t id = 2001; id <= 2010; ++id) {
        EXPECT_EQ(boxes[id].Get(), made[static_cast<std::size_t>(id - 2001)]);
        EXPECT_TRUE(boxes[id].Get()->ActiveSelf()) << id;
    }
}

TEST_F(ResourceTest, ASecondRefreshWhileTheBoxesLoadMakesNoSecondBox) {
    m_Loader.Held.insert("Prefabs/Props/props_box.prefab");
    platform::sproto::IntegerList entry{2001};
    fight().UpdateSkillBox(&entry);
    fight().UpdateSkillBox(nullptr);
    EXPECT_EQ(m_Loader.HeldCount(), 10u);
    m_Loader.ReleaseHeld();
    EXPECT_EQ(info().SkillBoxDic().size(), 10u);
    EXPECT_EQ(fight().GetSkillItemLayer()->GetTransform().ChildCount(), 10u);
    for (const auto& [id, box] : info().SkillBoxDic())
        EXPECT_TRUE(box.Get()->ActiveSelf()) << id;  // the refresh came last: all shown
}

}  // namespace
