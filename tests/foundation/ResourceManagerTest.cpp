/*
 * Checks how asset paths are turned into bundles and how long those bundles stay open. A test
 * builds bundles into the Res folder, looks a path up through ResourceManager or loads it through
 * LoadManager, and then reads the AssetBundleInfo behind it. Paths of the same bundle share one
 * such record, whose reference count also rises for bundles that depend on it. Opening a bundle
 * needs frames to pass and closing one needs the timers to advance, so the tests drive the two
 * separately.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "AssetLoaderFixture.h"
#include "bundler/BundleWriter.h"
#include "foundation/ResourceManager.h"

namespace {

using Text = engine::TextAsset;

TEST(AssetsPathTest, FoldersComeFromTheApplicationAndExtensionsAreCut) {
    engine::Application::SetPersistentDataPath("/data/p");
    engine::Application::SetStreamingAssetsPath("/app/StreamingAssets");
    AssetsPath::Instance().Reset();
    EXPECT_EQ(AssetsPath::Instance().SaveResPath(), "/data/p/Res");
    EXPECT_EQ(AssetsPath::Instance().DownLoadResPath(), "/data/p/Download");
    EXPECT_EQ(AssetsPath::Instance().OrginResPath(), "/app/StreamingAssets");
    EXPECT_TRUE(AssetsPath::Instance().ResUrl().ends_with("/Asset"));
    EXPECT_EQ(AssetsPath::Instance().VersionUrl(), AssetsPath::Instance().ResUrl() + "/VersionFile.json");
    EXPECT_EQ(AssetsPath::Instance().Md5Url(), AssetsPath::Instance().ResUrl() + "/MD5File.json");
    engine::Application::SetPersistentDataPath("/other");
    EXPECT_EQ(AssetsPath::Instance().SaveResPath(), "/data/p/Res") << "worked out once and kept";
    engine::Application::ResetForTests();
    // Without this second Reset the kept /data/p folders would reach later tests.
    AssetsPath::Instance().Reset();

    // The cut starts at the last dot of the last path segment: config.dat.bytes keeps .dat, the
    // dot in the folder of a.b/c does not count, and a lone final dot goes as well.
    const std::pair<const char*, const char*> cases[] = {{"Json/config.dat.bytes", "Json/config.dat"},
                                                         {"Prefabs/UI/MainUI.prefab", "Prefabs/UI/MainUI"},
                                                         {"json", "json"},
                                                         {"a.b/c", "a.b/c"},
                                                         {"scene/Start", "scene/Start"},
                                                         {"x.", "x"},
                                                         {"", ""}};
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(AssetsPath::GetPathWithoutExtension(path), expected) << path;
    }
}

class ResourceManagerTest : public AssetLoaderFixture {};

TEST_F(ResourceManagerTest, PathsMapToTheirOwnBundleOrTheirFolders) {
    BuildStandardContent();
    auto config = ResourceManager::GetResourceInfo("Json/config.dat.bytes");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->filename, "json/config.dat.bytes");
    EXPECT_EQ(config->abinfo->filepath, "json");

    auto panel = ResourceManager::GetResourceInfo("Prefabs/Panel.prefab");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->abinfo->filepath, "prefabs/panel") << "its own bundle file Res/prefabs/panel";
    ASSERT_EQ(panel->abinfo->dependencies.size(), 1u);
    // The dependency is the very record that Bundle returns, not a copy, so a count raised through
    // the panel is seen by other users of the atlas.
    EXPECT_EQ(panel->abinfo->dependencies[0], Bundle("atlas/common"));

    auto holder = ResourceManager::GetResourceInfo("Json");
    ASSERT_TRUE(holder) << "the bundle's own path holds it (start-up preloads \"Json\")";
    EXPECT_EQ(holder->abinfo, config->abinfo);
}

TEST_F(ResourceManagerTest, LookupAndReleaseIgnoreCase) {
    BuildStandardContent();
    auto stored = ResourceManager::GetResourceInfo("Json/config.dat.bytes");
    // The same entry object, not just an equal one: keys are lower-cased, so a path in other
    // letters adds no second entry.
    EXPECT_EQ(ResourceManager::GetResourceInfo("JSON/Config.DAT.bytes"), stored);
    ResourceManager::AddResourceInfoRef(*stored);
    EXPECT_EQ(stored->abinfo->referencecount, 1);
    ResourceManager::UnLoadResourceInfo("json/CONFIG.dat.BYTES", false);
    EXPECT_EQ(stored->abinfo->referencecount, 0);
    EXPECT_EQ(ResourceManager::ResourceInfoDic().count("json/config.dat.bytes"), 0u);
}

TEST_F(ResourceManagerTest, MissingPathsGiveNoneAndOnlyNonScriptsAreLogged) {
    BuildStandardContent();
    struct Case {
        const char* path;
        bool logged;
    };
    // Script paths, and the bare folder name lua, fail silently. The other misses, the empty path
    // among them, give exactly one line with the path as it was asked for.
    const Case cases[] = {
        {"Lua/MainUI.lua.txt", false}, {"lua", false}, {"Prefabs/Nope.prefab", true}, {"", true}};
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(ResourceManager::GetResourceInfo(c.path)) << c.path;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, std::string("assetbundlefile name == ") + c.path),
                  c.logged)
            << c.path;
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u) << c.path;
    }
    EXPECT_TRUE(ResourceManager::ResourceInfoDic().empty());
}

TEST_F(ResourceManagerTest, PathsThatWouldLeaveResAreRefusedBeforeAnyFileIsOpened) {
    BuildStandardContent();
    // A bundle beside "Res": a path from a table such as "../Outside/evil" would otherwise reach it.
    testsupport::Bundle(m_Content.Path(), m_Data.Path() / "Outside", R"({"folders": ["Json"]})");
    ASSERT_TRUE(std::filesystem::exists(m_Data.Path() / "Outside/json"));
    // One path for each refused form: a step up, an absolute path, a backslash, a drive prefix,
    // and a .. that would end up inside Res again, which shows that the spelling is judged and not
    // where it leads.
    for (const char* path : {"../Outside/json/config.dat.bytes", "/etc/passwd", "Json\\config.dat.bytes",
                             "C:Json/config.dat.bytes", "Json/../Json/config.dat.bytes"}) {
        engine::LogCapture log;
        EXPECT_FALSE(ResourceManager::GetResourceInfo(path)) << path;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "resource path refused")) << path;
    }
    EXPECT_TRUE(ResourceManager::ResourceInfoDic().empty());
    EXPECT_TRUE(ResourceManager::GetResourceInfo("Json/config.dat.bytes"));
}

TEST_F(ResourceManagerTest, ReferencesCountOnTheBundleAndItsDependencies) {
    BuildStandardContent();
    auto panel = ResourceManager::GetResourceInfo("Prefabs/Panel.prefab");
    auto picture = ResourceManager::GetResourceInfo("Atlas/Common/a.png");
    ResourceManager::AddResourceInfoRef(*panel);
    ResourceManager::AddResourceInfoRef(*picture);
    EXPECT_EQ(panel->abinfo->referencecount, 1);
    // The panel's reference counts on its own bundle and on the atlas it depends on, and the
    // picture adds one to the atlas directly: 1 + 1 = 2. Releasing the panel takes its share of
    // the atlas back.
    EXPECT_EQ(Bundle("atlas/common")->referencecount, 2);
    ResourceManager::UnLoadResourceInfo("Prefabs/Panel.prefab", false);
    EXPECT_EQ(Bundle("atlas/common")->referencecount, 1);
    ResourceManager::UnLoadResourceInfo("nothing/at/all", false);  // no entry: nothing happens
    EXPECT_EQ(Bundle("atlas/common")->referencecount, 1);
}

TEST_F(ResourceManagerTest, ABundleClosesOneSecondAfterItsLastRelease) {
    BuildStandardContent();
    std::shared_ptr<Text> config, other;
    LoadManager::LoadResource<Text>("Json/config.dat.bytes", [&](auto t) { config = t; });
    ASSERT_TRUE(FramesUntil([&] { return config != nullptr; }));
    LoadManager::LoadResource<Text>("Json/other.txt", [&](auto t) { other = t; });
    ASSERT_TRUE(other) << "its bundle is open: answered inside the call";
    AssetBundleInfo* json = Bundle("json");

    // Two loads hold two references. The first release leaves one, so even 2000 ms close nothing;
    // the second starts the wait, and the bundle is open at 999 ms and closed at 1000.
    LoadManager::ReleaseResource("Json/config.dat.bytes");
    AdvanceTimers(2000);
    EXPECT_TRUE(json->ab) << "the first release leaves a reference";
    LoadManager::ReleaseResource("Json/other.txt");
    AdvanceTimers(999);
    EXPECT_TRUE(json->ab);
    AdvanceTimers(1);
    EXPECT_FALSE(json->ab);
    // Closing also resets the state of the open, so the next load can start a new one on the same
    // record.
    EXPECT_FALSE(json->isDone);
    EXPECT_FALSE(json->request);
    EXPECT_EQ(config->Text(), "tables") << "assets already handed out stay valid";

    // Opened again by the next load.
    std::shared_ptr<Text> again;
    LoadManager::LoadResource<Text>("json/CONFIG.dat.bytes", [&](auto t) { again = t; });
    ASSERT_TRUE(FramesUntil([&] { return again != nullptr; }));
    EXPECT_TRUE(json->ab);
}

TEST_F(ResourceManagerTest, ANewReferenceWithinTheSecondKeepsTheBundleOpen) {
    BuildStandardContent();
    std::shared_ptr<Text> config;
    LoadManager::LoadResource<Text>("Json/config.dat.bytes", [&](auto t) { config = t; });
    ASSERT_TRUE(FramesUntil([&] { return config != nullptr; }));
    LoadManager::ReleaseResource("Json/config.dat.bytes");
    // Half of the wait has passed when the new reference arrives. The 5000 ms after it go well
    // past the point where the bundle would have closed.
    AdvanceTimers(500);
    bool answered = false;
    LoadManager::LoadResource<Text>("Json/other.txt", [&](auto t) { answered = t != nullptr; });
    EXPECT_TRUE(answered);
    AdvanceTimers(5000);
    EXPECT_TRUE(Bundle("json")->ab);
}

// Bundles "a" and "b" (folder bundles holding x.txt and y.txt) under a hand-written manifest.
void WriteCyclicBundles(const std::filesystem::path& res,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& manifest) {
    std::string error;
    for (const char* name : {"a", "b"}) {
        // A failed ASSERT in a helper leaves only the helper: the calling test goes on after it.
        ASSERT_TRUE(bundler::WriteBundle((res / name).string(), name, false,
                                         {{"x", engine::AssetKind::Text, "assets/x.txt", {'x'}}}, &error))
            << error;
    }
    ASSERT_TRUE(bundler::WriteManifest(res.string(), manifest, &error)) << error;
}

TEST_F(ResourceManagerTest, AManifestCycleEndsAndLoadsStillWork) {
    // Here a needs b and b needs a, so a walk over the dependencies has to stop at a bundle it has
    // already met.
    WriteCyclicBundles(Res(), {{"a", {"b"}}, {"b", {"a"}}});
    auto info = ResourceManager::GetResourceInfo("a/x.txt");
    ASSERT_TRUE(info);
    AssetBundleInfo* a = Bundle("a");
    AssetBundleInfo* b = Bundle("b");
    EXPECT_EQ(a->dependencies, std::vector<AssetBundleInfo*>{b});
    EXPECT_EQ(b->dependencies, std::vector<AssetBundleInfo*>{a});
    EXPECT_FALSE(a->IsDone());
    EXPECT_FLOAT_EQ(a->Progress(), 0.0f);

    std::shared_ptr<Text> x;
    LoadManager::LoadResource<Text>("a/x.txt", [&](auto t) { x = t; });
    ASSERT_TRUE(FramesUntil([&] { return x != nullptr; }));
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    // An open bundle adds 1, and progress is a sum over both bundles, not a share of 1. The way
    // back to a does not count it twice, or the value would be above 2.
    EXPECT_FLOAT_EQ(a->Progress(), 2.0f);
    LoadManager::ReleaseResource("a/x.txt");
    AdvanceTimers(1000);
    EXPECT_FALSE(a->ab);
    EXPECT_FALSE(b->ab);
}

TEST_F(ResourceManagerTest, ABundleListedAsItsOwnDependencyIsLoggedAndReleased) {
    WriteCyclicBundles(Res(), {{"a", {"a"}}, {"b", {}}});
    std::shared_ptr<Text> x;
    LoadManager::LoadResource<Text>("a/x.txt", [&](auto t) { x = t; });
    ASSERT_TRUE(FramesUntil([&] { return x != nullptr; }));
    // Captures from here on, so the message must come from the release and not from the load.
    engine::LogCapture log;
    LoadManager::ReleaseResource("a/x.txt");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "dependencies contain self"));
    EXPECT_EQ(ResourceManager::ResourceInfoDic().count("a/x.txt"), 0u);
    AdvanceTimers(1000);
    EXPECT_FALSE(Bundle("a")->ab);
}

TEST_F(ResourceManagerTest, AMissingManifestIsLoggedOnceAndBundlesHaveNoDependencies) {
    WriteCyclicBundles(Res(), {});
    std::filesystem::remove(Res() / "AssetBundle");
    engine::LogCapture log;
    EXPECT_TRUE(ResourceManager::GetResourceInfo("a/x.txt"));
    EXPECT_TRUE(ResourceManager::GetResourceInfo("b/x.txt"));
    // The failed read is remembered, so the second lookup does not log it again.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("manifest"));
    EXPECT_TRUE(Bundle("a")->dependencies.empty());
    std::shared_ptr<Text> x;
    LoadManager::LoadResource<Text>("b/x.txt", [&](auto t) { x = t; });
    EXPECT_TRUE(FramesUntil([&] { return x != nullptr; }));
}

}  // namespace

namespace {

TEST_F(ResourceManagerTest, ABundleClosedWhileItOpensIsNotLeftOpen) {
    BuildStandardContent();
    bool called = false;
    std::shared_ptr<Text> got;
    LoadManager::LoadResource<Text>("Json/config.dat.bytes", [&](auto t) {
        called = true;
        got = t;
    });
    // No frame has been run since the load began, so the bundle is still opening when its last
    // reference goes.
    LoadManager::ReleaseResource("Json/config.dat.bytes");
    AdvanceTimers(1000);  // closes the entry before its open has finished
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    // The callback runs although the load came to nothing, and gets a null asset, so callers must
    // check what they receive.
    EXPECT_FALSE(got);
    EXPECT_FALSE(engine::AssetBundle::FindLoaded("json"));
    EXPECT_FALSE(LoadAssetBundles::IsLoading());
}

}  // namespace
