// Object pools: parking under "DeathLayer", hand-out order, expiry on the global repeating timers,
// objects lost while parked, new objects from the template, and clearing (as leaving a room does).
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "AssetLoaderFixture.h"
#include "foundation/PoolManager.h"

namespace {

// Pools add their expiry check to the global repeating timers, which outlive a test. They are
// emptied before and after each one, so that counts of TimerDic start at zero and no check of an
// earlier pool runs.
class PoolManagerTest : public AssetLoaderFixture {
protected:
    void SetUp() override {
        AssetLoaderFixture::SetUp();
        GlobalManager::TimerInterval().Clear();
    }
    void TearDown() override {
        GlobalManager::TimerInterval().Clear();
        AssetLoaderFixture::TearDown();
    }
    // Runs the global repeating timers as the per-frame pump does, one check interval at a time.
    void Checks(int n, std::int64_t intervalMs) {
        // A repeating timer fires at most once per Update, however large the step, so n checks
        // need n calls. A single Update(59000) would age the parked objects once, not 59 times.
        for (int i = 0; i < n; ++i) {
            GlobalManager::TimerInterval().Update(intervalMs);
        }
    }
    engine::GameObject* Made(const std::string& name) { return engine::GameObject::Create(name); }
};

TEST_F(PoolManagerTest, ParkedObjectsWaitInactiveUnderTheDeathLayerAndLeaveOldestFirst) {
    PoolManager<std::int32_t> pool(60, 1);
    engine::GameObject* a = Made("A");
    engine::GameObject* b = Made("B");
    pool.SetObjectDead(7, a);
    pool.SetObjectDead(7, b);
    EXPECT_FALSE(a->ActiveSelf());
    ASSERT_NE(a->Parent(), nullptr);
    EXPECT_EQ(a->Parent()->Name(), "DeathLayer");
    EXPECT_EQ(a->Parent(), FindDeathLayer());
    // Each parked object has one age at the same place in m_TimeList, starting at 0.
    EXPECT_EQ(pool.m_TimeList.at(7), (std::vector<float>{0, 0}));

    engine::GameObject* got = nullptr;
    // No content is built in this test: while something is parked the template path is not needed,
    // and the callback runs before GetObject returns.
    pool.GetObject(7, "Prefabs/Panel.prefab", [&](engine::GameObject* o) { got = o; });
    EXPECT_EQ(got, a) << "handed out at once, the oldest first";
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(pool.ParkedCount(7), 1u);
    EXPECT_EQ(pool.m_TimeList.at(7).size(), 1u);

    // The same object parked again is reused again.
    pool.SetObjectDead(7, a);
    pool.GetObject(7, "Prefabs/Panel.prefab", [&](engine::GameObject* o) { got = o; });
    EXPECT_EQ(got, b);
}

TEST_F(PoolManagerTest, ParkedObjectsExpireWhenTheirSummedAgesReachTheLifeTime) {
    struct Case {
        float life;
        float interval;
        int checksKept;  // checks after which the object is still parked; the next one destroys it
    };
    // Each check adds the interval to the age, and the object goes once the sum is at least the
    // life time. With 60/5, 11 checks give 55 and the 12th gives 60; with 2.5/1, two checks give 2
    // and the third gives 3, past the limit.
    for (const Case& c : {Case{60, 1, 59}, Case{60, 5, 11}, Case{2.5f, 1, 2}}) {
        SCOPED_TRACE(std::to_string(c.life) + "/" + std::to_string(c.interval));
        PoolManager<std::string> pool(c.life, c.interval);
        engine::Ref<engine::GameObject> parked(Made("Boom"));
        pool.SetObjectDead("boom", parked.Get());
        const auto ms = static_cast<std::int64_t>(c.interval * 1000);
        Checks(c.checksKept, ms);
        Frames(1);
        EXPECT_TRUE(parked) << "still parked";
        EXPECT_EQ(pool.ParkedCount("boom"), 1u);
        Checks(1, ms);
        EXPECT_EQ(pool.ParkedCount("boom"), 0u);
        Frames(1);
        EXPECT_FALSE(parked) << "destroyed";
        pool.ClearAll();
    }
}

TEST_F(PoolManagerTest, OnlyTheExpiredFrontOfAListGoes) {
    PoolManager<std::int32_t> pool(3, 1);
    engine::Ref<engine::GameObject> old(Made("Old"));
    pool.SetObjectDead(1, old.Get());
    // Old reaches age 2 before Young is parked at 0. The third check makes them 3 and 1, so Old is
    // at the life time of 3 and Young's age is the one left in the list.
    Checks(2, 1000);
    engine::Ref<engine::GameObject> young(Made("Young"));
    pool.SetObjectDead(1, young.Get());
    Checks(1, 1000);
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_TRUE(young);
    EXPECT_EQ(pool.m_TimeList.at(1), (std::vector<float>{1}));
}

TEST_F(PoolManagerTest, AnObjectLostWhileParkedIsLoggedAndTheNextOneTaken) {
    PoolManager<std::int32_t> pool(60, 1);
    engine::GameObject* lost = Made("Lost");
    engine::GameObject* kept = Made("Kept");
    pool.SetObjectDead(3, lost);
    pool.SetObjectDead(3, kept);
    // The pool is not told of this destruction: its entry for Lost stays at the front until
    // GetObject meets it, logs it and goes on to Kept in the same call.
    engine::Object::Destroy(lost);
    Frames(1);
    engine::LogCapture log;
    engine::GameObject* got = nullptr;
    pool.GetObject(3, "Prefabs/Panel.prefab", [&](engine::GameObject* o) { got = o; });
    EXPECT_EQ(got, kept);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "pool object lose reference,name=Lost"));
}

TEST_F(PoolManagerTest, ParkingAMissingObjectPoolsNothing) {
    PoolManager<std::int32_t> pool(60, 1);
    engine::LogCapture log;
    pool.SetObjectDead(1, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("pool object lose reference"));
    EXPECT_EQ(pool.ParkedCount(1), 0u);
    EXPECT_TRUE(PoolManager<std::int32_t>::IsDestroyed(nullptr));
}

TEST_F(PoolManagerTest, AnEmptyKeyMakesANewObjectFromTheTemplate) {
    BuildStandardContent();
    PoolManager<std::string> pool(60, 1);
    engine::GameObject* got = nullptr;
    pool.GetObject("panel", "Prefabs/Panel.prefab", [&](engine::GameObject* o) { got = o; });
    // The lists for the key are made in the request itself, while the object may come frames
    // later, after the template has loaded.
    EXPECT_TRUE(pool.m_DeathList.count("panel") && pool.m_TimeList.count("panel")) << "lists made";
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->Name(), "Panel(Clone)");
    EXPECT_TRUE(got->ActiveSelf());
    EXPECT_EQ(got->Parent(), nullptr) << "the caller places it";

    // A template that cannot be made: logged, no call.
    engine::LogCapture log;
    bool called = false;
    pool.GetObject("none", "Prefabs/Missing.prefab", [&](engine::GameObject*) { called = true; });
    // Ten frames give the failing load time to end. The callback is skipped, not called with null,
    // so a caller must not count on an answer.
    Frames(10);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Prefabs/Missing.prefab"));
}

// Leaving a room clears each pool: what is parked goes, what was handed out stays, the timer stops.
TEST_F(PoolManagerTest, ClearAllDestroysTheParkedObjectsAndStopsTheTimer) {
    PoolManager<std::int32_t> pool(60, 1);
    engine::Ref<engine::GameObject> parked(Made("Parked"));
    engine::Ref<engine::GameObject> out(Made("Out"));
    pool.SetObjectDead(1, parked.Get());
    pool.SetObjectDead(2, out.Get());
    // Out has been in the pool and left it again, so ClearAll has no entry for it and leaves it
    // alive.
    pool.GetObject(2, "Prefabs/Panel.prefab", [](engine::GameObject*) {});
    ASSERT_EQ(GlobalManager::TimerInterval().TimerDic.size(), 1u);

    pool.ClearAll();
    Frames(1);
    EXPECT_FALSE(parked);
    EXPECT_TRUE(out);
    EXPECT_TRUE(pool.m_DeathList.empty());
    EXPECT_TRUE(pool.m_TimeList.empty());
    // Timer ids count up from 0, so -1 can stand for no timer.
    EXPECT_EQ(pool.m_TimerId, -1);
    EXPECT_EQ(pool.m_LifeTime, 0);
    EXPECT_TRUE(GlobalManager::TimerInterval().TimerDic.empty());
}

TEST_F(PoolManagerTest, APoolWithoutArgumentsHasNoTimerAndADroppedPoolLeavesNone) {
    {
        PoolManager<std::int32_t> idle;
        EXPECT_EQ(idle.m_TimerId, -1);
        EXPECT_EQ(idle.m_LifeTime, 0);
        PoolManager<std::int32_t> dropped(60, 1);
        // The idle pool added none, so this one entry belongs to the dropped pool. Its destructor
        // has to remove it, or the timer would call a pool that no longer exists.
        EXPECT_EQ(GlobalManager::TimerInterval().TimerDic.size(), 1u);
    }
    EXPECT_TRUE(GlobalManager::TimerInterval().TimerDic.empty());
    Checks(2, 1000);  // nothing refers to the dropped pool
}

}  // namespace
