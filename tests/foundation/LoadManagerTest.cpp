/*
 * Runs the resource loader on bundles built from standard content and follows the ways a request
 * can go: queued behind a bundle that is opening, answered at once from an open one, or failed.
 * Assets are counted under their lower-case path. A plain load holds its reference until it is
 * released, while the auto-release forms give theirs back around the callback. An unreferenced
 * bundle stays open until a timer closes it, which the tests reach by advancing the timers 1000
 * ms. Opening takes frames, so the tests pump them while they wait.
 */
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "AssetLoaderFixture.h"
#include "foundation/LoadManager.h"

namespace {

using engine::Sprite;
using Text = engine::TextAsset;

class LoadManagerTest : public AssetLoaderFixture {
protected:
    void SetUp() override {
        AssetLoaderFixture::SetUp();
        BuildStandardContent();
    }
    // Expects the lower-case path used as key. It searches with find, since indexing would insert
    // an entry, and reports 0 for an unknown path, so a removed entry and one at zero look alike.
    std::int32_t Count(const std::string& path) {
        auto& dic = ResourceManager::ResourceInfoDic();
        auto it = dic.find(path);
        return it == dic.end() ? 0 : it->second->refrencecount;
    }
};

// The two paths differ in case alone and name the same asset, so they must meet in one entry, one
// open and one picture.
TEST_F(LoadManagerTest, TwoLoadsDuringOneOpenShareItAndAnswerInOrder) {
    std::vector<std::pair<int, std::shared_ptr<Sprite>>> answers;
    engine::LogCapture log;
    LoadManager::LoadResource<Sprite>("Atlas/Common/a.png", [&](auto s) { answers.emplace_back(1, s); });
    LoadManager::LoadResource<Sprite>("atlas/common/A.png", [&](auto s) { answers.emplace_back(2, s); });
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(LoadAssetBundles::IsLoading());
    // The queue counts the bundle to open, not the two requests waiting for it.
    EXPECT_EQ(LoadAssetBundles::QueueLength(), 1u);
    // Kept for comparison after the load: a second open would have replaced the request.
    auto request = Bundle("atlas/common")->request;

    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].first, 1);
    EXPECT_EQ(answers[1].first, 2);
    ASSERT_TRUE(answers[0].second);
    EXPECT_EQ(answers[0].second, answers[1].second);
    EXPECT_EQ(answers[0].second->Width(), 2);
    EXPECT_EQ(Bundle("atlas/common")->request, request) << "one open";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // Sharing the open does not merge the references: both loads took one and both have to be
    // released.
    EXPECT_EQ(Count("atlas/common/a.png"), 2);
    EXPECT_FALSE(LoadAssetBundles::IsLoading());
}

TEST_F(LoadManagerTest, AnOpenedBundleAnswersInsideTheCallWhileAnotherOpens) {
    std::shared_ptr<Sprite> first;
    LoadManager::LoadResource<Sprite>("Atlas/Common/a.png", [&](auto s) { first = s; });
    ASSERT_TRUE(FramesUntil([&] { return first != nullptr; }));

    bool configArrived = false;
    // Starts a different bundle, so the loader is busy when the next picture is requested.
    LoadManager::LoadResource<Text>("Json/config.dat.bytes", [&](auto t) { configArrived = t != nullptr; });
    ASSERT_TRUE(LoadAssetBundles::IsLoading());
    std::shared_ptr<Sprite> second;
    LoadManager::LoadResource<Sprite>("Atlas/Common/b.png", [&](auto s) { second = s; });
    ASSERT_TRUE(second) << "answered inside the call";
    EXPECT_EQ(second->Width(), 1);
    // The config is still on its way, which proves that the second picture passed the queue
    // instead of waiting for its turn.
    EXPECT_FALSE(configArrived);
    EXPECT_TRUE(FramesUntil([&] { return configArrived; }));
}

TEST_F(LoadManagerTest, AutoReleaseGivesTheReferenceBackAndThePictureStaysValid) {
    std::shared_ptr<Sprite> shown;
    // No real count is -1, so the value also shows a callback that did not run.
    std::int32_t countInCallback = -1;
    LoadManager::LoadResourceAutoRelease<Sprite>("Atlas/Other/c.png", [&](auto s) {
        shown = s;
        countInCallback = Count("atlas/other/c.png");
    });
    ASSERT_TRUE(FramesUntil([&] { return shown != nullptr; }));
    // The reference is still held inside the callback and given back right after it, so code in
    // the callback can rely on the asset being counted.
    EXPECT_EQ(countInCallback, 1);
    EXPECT_EQ(Count("atlas/other/c.png"), 0);
    // A count of 0 does not close the bundle on the spot; it stays open until the timers have run
    // on.
    EXPECT_TRUE(Bundle("atlas/other")->ab);
    AdvanceTimers(1000);
    EXPECT_FALSE(Bundle("atlas/other")->ab);
    EXPECT_EQ(shown->Rgba()[2], 255) << "the picture already shown stays valid";
}

TEST_F(LoadManagerTest, CreateInstanceAutoReleaseGivesTheReferenceBackBeforeTheCallback) {
    engine::GameObject* made = nullptr;
    std::int32_t countInCallback = -1;
    LoadManager::CreateInstanceAutoRelease("Prefabs/Panel.prefab", [&](engine::GameObject* o) {
        made = o;
        countInCallback = Count("prefabs/panel.prefab");
    });
    ASSERT_TRUE(FramesUntil([&] { return made != nullptr; }));
    // Unlike the picture form, this one has returned its reference by the time the callback runs.
    // The instance is not recorded either, so there is nothing to hand to Release later.
    EXPECT_EQ(countInCallback, 0);
    EXPECT_EQ(made->Name(), "Panel(Clone)");
    EXPECT_TRUE(LoadManager::m_ObjectIdToNameDic.empty());
    // The template's picture came from its dependency bundle, and survives that bundle's close.
    auto* badge = made->GetTransform().Find("Icon")->GetGameObject().GetComponent<Badge>();
    // Checked while the bundle is still open, so a dependency that failed to load is not mistaken
    // for a picture lost on closing.
    ASSERT_TRUE(badge && badge->icon);
    AdvanceTimers(1000);
    EXPECT_FALSE(Bundle("atlas/common")->ab);
    EXPECT_EQ(badge->icon->Width(), 2);
}

TEST_F(LoadManagerTest, CreateInstanceRecordsUntilRelease) {
    engine::GameObject* made = nullptr;
    LoadManager::CreateInstance("Prefabs/Panel.prefab", [&](engine::GameObject* o) { made = o; });
    ASSERT_TRUE(FramesUntil([&] { return made != nullptr; }));
    // The record keeps the path as it was requested, capitals included, whereas the reference
    // count below is found under the lower-case form.
    EXPECT_EQ(LoadManager::m_ObjectIdToNameDic.at(made->InstanceId()), "Prefabs/Panel.prefab");
    EXPECT_EQ(Count("prefabs/panel.prefab"), 1);

    // Watches the object without keeping it alive, so it can show that Release destroyed it.
    engine::Ref<engine::GameObject> ref(made);
    // Copying the shared pointer gives the picture an owner besides the instance and the bundle,
    // both of which go away below.
    std::shared_ptr<const Sprite> held =
        made->GetTransform().Find("Icon")->GetGameObject().GetComponent<Badge>()->icon;
    ASSERT_TRUE(held);
    LoadManager::Release(made);
    // The destruction started by Release is complete after a frame.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(LoadManager::m_ObjectIdToNameDic.empty());
    EXPECT_EQ(Count("prefabs/panel.prefab"), 0);
    AdvanceTimers(1000);
    EXPECT_FALSE(Bundle("atlas/common")->ab) << "closed, letting go of what it loaded";
    EXPECT_EQ(held->Width(), 2) << "a picture somebody still holds stays valid";

    engine::LogCapture log;
    // Null and an object that CreateInstance did not make are both refused with their own error.
    LoadManager::Release(nullptr);
    LoadManager::Release(engine::GameObject::Create("Stranger"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the object to release is null"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The object is not exist in dictionary"));
}

// The answer comes inside the call, so no frames are pumped. The second round checks that the
// first failure left no entry behind that would change the outcome.
TEST_F(LoadManagerTest, CreateInstanceOfAPathWithoutBundleGivesNoneEachTime) {
    int calls = 0;
    for (int i = 0; i < 2; ++i) {
        LoadManager::CreateInstance("Prefabs/Missing.prefab", [&](engine::GameObject* o) {
            EXPECT_EQ(o, nullptr);
            ++calls;
        });
    }
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(LoadManager::m_ObjectIdToNameDic.empty());
    EXPECT_TRUE(ResourceManager::ResourceInfoDic().empty());
}

TEST_F(LoadManagerTest, AThrowingCallbackStillAdvancesTheQueue) {
    engine::LogCapture log;
    // The exception must be caught and logged by the loader. If it escaped before the queue moved
    // on, the config load behind it would not be answered.
    LoadManager::LoadResource<Sprite>("Atlas/Common/a.png", [](auto) { throw std::runtime_error("boom"); });
    bool second = false;
    LoadManager::LoadResource<Text>("Json/config.dat.bytes", [&](auto t) { second = t != nullptr; });
    ASSERT_TRUE(FramesUntil([&] { return second; }));
    EXPECT_FALSE(LoadAssetBundles::IsLoading());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

TEST_F(LoadManagerTest, AutoReleaseFormsGiveTheReferenceBackWhenTheCallbackThrows) {
    struct Case {
        const char* name;
        const char* key;
        // Takes the flag by reference and stores that reference in a callback that runs frames
        // later, so the flag has to live until the wait is over.
        std::function<void(bool&)> load;
    };
    const Case cases[] = {
        {"picture", "atlas/other/c.png",
         [](bool& called) {
             LoadManager::LoadResourceAutoRelease<Sprite>("Atlas/Other/c.png", [&called](auto) {
                 called = true;
                 throw std::runtime_error("boom");
             });
         }},
        {"scene", "scene/start",
         [](bool& called) {
             LoadManager::LoadScene("scene/Start", [&called] {
                 called = true;
                 throw std::runtime_error("boom");
             });
         }},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        bool called = false;
        c.load(called);
        ASSERT_TRUE(FramesUntil([&] { return called; })) << c.name;
        // The count is back at 0 although the callback left by an exception, so returning the
        // reference cannot depend on a normal return.
        EXPECT_EQ(Count(c.key), 0) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom")) << c.name;
        EXPECT_FALSE(LoadAssetBundles::IsLoading()) << c.name;
    }
    // One advance serves both cases, as both bundles lost their last reference above.
    AdvanceTimers(1000);
    EXPECT_FALSE(Bundle("atlas/other")->ab);
    EXPECT_FALSE(Bundle("scene/start")->ab);
}

TEST_F(LoadManagerTest, WrongKindMissingAssetAndEmptyPathGiveNone) {
    struct Case {
        const char* path;
        const char* logged;
    };
    // Three ways to get nothing: a picture requested as text, a name its bundle does not hold, and
    // an empty path. A null second field means that the test expects no particular message.
    const Case cases[] = {
        {"Atlas/Common/a.png", nullptr}, {"Atlas/Common/zzz.png", nullptr}, {"", "load asset path = null"}};
    for (const auto& c : cases) {
        engine::LogCapture log;
        bool called = false;
        // The callback runs on failure too, with an empty pointer, so a caller waiting for an
        // answer is not left hanging.
        LoadManager::LoadResource<Text>(c.path, [&](auto t) {
            called = true;
            EXPECT_FALSE(t) << c.path;
        });
        EXPECT_TRUE(FramesUntil([&] { return called; })) << c.path;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        }
    }
    engine::LogCapture log;
    m_Loader->ReleaseRef("", false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The filename to remove is null"));
}

TEST_F(LoadManagerTest, LoadSceneSwitchesByTheFileNameAndGivesTheReferenceBack) {
    bool switched = false;
    LoadManager::LoadScene("scene/Start", [&] {
        switched = true;
        // The switch is complete before the callback runs, and the scene is named by the last part
        // of the path: "scene/Start" gives "Start".
        EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Start");
    });
    ASSERT_TRUE(FramesUntil([&] { return switched; }));
    auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Canvas");
    EXPECT_EQ(Count("scene/start"), 0);
}

TEST_F(LoadManagerTest, ASceneWhoseBundleDoesNotOpenIsLoggedAndTheLoaderGoesOn) {
    // A file is present but is not a bundle, so the failure shows up when it is opened, some
    // frames after the call.
    testsupport::WriteFile(Res() / "scene/broken", "not a bundle");
    engine::LogCapture log;
    bool called = false;
    LoadManager::LoadScene("Scene/Broken", [&] { called = true; });
    // A fixed number of frames, because the callback this test could wait for does not come.
    Frames(5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "load scene failed"));
    EXPECT_FALSE(LoadAssetBundles::IsLoading());

    // With no bundle of that name the request is refused inside the call, so the checks follow
    // without a frame.
    LoadManager::LoadScene("Scene/Nowhere", [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "assetbundlefile name == Scene/Nowhere"));
}

}  // namespace
