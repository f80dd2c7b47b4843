/*
 * Checks how bundles behave once they are open, using archives that the bundler has just built
 * from a small content folder. The fixture writes source files, bundles them into a second folder,
 * and each of its tests opens the results through static calls. Those calls share one list of open
 * bundles, so a bundle must be unloaded before the same one can be opened again. Some tests bypass
 * the bundler and write archives directly, because they need contents that a normal build would
 * refuse. A last test covers the dependency manifest, which is parsed from text and needs neither
 * folder.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Log.h"

#include "bundler/BundleWriter.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// The test framework makes a new fixture object for each test, so each one starts with fresh
// folders and a fresh build and can't see files left by another.
class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Width and height differ, as do the three colour values, so a swapped axis or channel
        // would show up in the checks.
        testsupport::WritePng(m_Content.Path() / "Art/Icon.png", 3, 2, 10, 20, 30);
        WriteFile(m_Content.Path() / "Art/readme.txt", "hello");
        // The explicit length 3 matters: the text starts with a zero byte, so building the string
        // from the bare literal would stop at once and give an empty file.
        WriteFile(m_Content.Path() / "Art/data.bytes", std::string("\x00\x01\x02", 3));
        WriteFile(m_Content.Path() / "Art/beep.ogg", "OggS....");
        WriteFile(m_Content.Path() / "Art/Tint.mat", R"({"shader": "Sprites/Default", "color": [1, 0, 0, 1],
                                                         "texture": "Art/Icon.png"})");
        WriteFile(m_Content.Path() / "Art/Box.prefab", R"({"name": "Box", "children": [{"name": "Lid"}]})");
        WriteFile(m_Content.Path() / "Scene/Arena.scene",
                  R"({"name": "Arena", "children": [{"name": "Floor"}]})");
        // The content must be on disk before this call. The folder Art becomes the bundle "art",
        // and the single scene file becomes "scene/arena", in lower case and without its
        // extension.
        testsupport::Bundle(m_Content.Path(), m_Res.Path(),
                            R"({"folders": ["Art"], "files": ["Scene/Arena.scene"]})");
    }
    void TearDown() override {
        // Open bundles outlive the test object that opened them. If "art" stayed open, the next
        // test to open it would be refused as a second copy.
        for (auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) {
            bundle->Unload(true);
        }
    }

    TempDir m_Content;
    TempDir m_Res;
};

TEST_F(AssetBundleTest, LoadsEveryKindByNameIgnoringCase) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(m_Res / "art", &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->Name(), "art");
    EXPECT_FALSE(bundle->IsStreamedSceneAssetBundle());

    auto sprite = bundle->LoadAsset<engine::Sprite>("ICON");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Name(), "Icon");
    EXPECT_EQ(sprite->BundleName(), "art");
    EXPECT_EQ(sprite->Width(), 3);
    EXPECT_EQ(sprite->Height(), 2);
    // Compares only the first pixel's four bytes of the 3 x 2 picture. The 255 is the alpha value
    // that WritePng puts in each pixel.
    EXPECT_EQ(std::vector<std::uint8_t>(sprite->Rgba().begin(), sprite->Rgba().begin() + 4),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
    // Compares pointers, not pictures: a different spelling of the name must lead to the same
    // object.
    EXPECT_EQ(bundle->LoadAsset<engine::Sprite>("icon"), sprite) << "loaded once, then shared";

    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("readme")->Text(), "hello");
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("data")->Bytes(), (std::vector<std::uint8_t>{0, 1, 2}));
    auto clip = bundle->LoadAsset<engine::AudioClip>("beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Format(), "ogg");
    auto material = bundle->LoadAsset<engine::Material>("tint");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->Shader(), "Sprites/Default");
    EXPECT_EQ(material->Color(), (std::vector<float>{1, 0, 0, 1}));
    // The material file names its texture by content path, "Art/Icon.png". Loading the material
    // must resolve that to the sprite object already loaded above, not to a second copy.
    EXPECT_EQ(material->MainTexture(), sprite);
    auto box = bundle->LoadAsset<engine::Template>("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Root().children.at(0).name, "Lid");

    // A typed load gives null when the name exists but the kind differs, so callers can't tell
    // this from a missing name by the result alone.
    EXPECT_FALSE(bundle->LoadAsset<engine::Template>("icon")) << "a sprite is not a template";
    EXPECT_FALSE(bundle->LoadAsset("nothing"));
    EXPECT_EQ(bundle->LoadAsset("README")->Kind(), engine::AssetKind::Text);
}

TEST_F(AssetBundleTest, SceneBundlesHoldScenes) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(m_Res / "scene/arena", &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_TRUE(bundle->IsStreamedSceneAssetBundle());
    auto scene = engine::AssetBundle::FindScene("arena");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->Name(), "Arena");
    // Unload(false) is enough to take the scene out of reach, since FindScene looks through open
    // bundles only.
    bundle->Unload(false);
    EXPECT_FALSE(engine::AssetBundle::FindScene("Arena"));
}

TEST_F(AssetBundleTest, UnloadKeepsAssetsThatAreStillHeld) {
    // The second pass opens the same file again, which works only because the first pass unloaded
    // it.
    for (bool unloadAll : {false, true}) {
        std::string error;
        auto bundle = engine::AssetBundle::LoadFromFile(m_Res / "art", &error);
        ASSERT_TRUE(bundle) << error;
        auto sprite = bundle->LoadAsset<engine::Sprite>("icon");
        EXPECT_EQ(engine::AssetBundle::FindLoaded("ART"), bundle);
        bundle->Unload(unloadAll);
        EXPECT_TRUE(bundle->IsUnloaded());
        EXPECT_FALSE(engine::AssetBundle::FindLoaded("art"));
        EXPECT_FALSE(bundle->LoadAsset<engine::Sprite>("icon")) << "nothing loads from a closed bundle";
        // The local pointer shares ownership of the sprite, so it survives even Unload(true),
        // which closes the bundle without destroying what callers still hold.
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->Width(), 3) << "the held picture stays valid";
    }
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsKeepsHeldOnes) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(m_Res / "art", &error);
    ASSERT_TRUE(bundle) << error;
    auto held = bundle->LoadAsset<engine::Sprite>("icon");
    // The returned shared pointer dies at the end of this statement. The weak pointer doesn't keep
    // the asset alive, so afterwards no caller holds it.
    std::weak_ptr<engine::Asset> dropped = bundle->LoadAsset("readme");
    // The count is 1 because "readme" has no outside holder while "icon" is still held by the
    // test.
    EXPECT_EQ(engine::AssetBundle::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(bundle->LoadAsset<engine::Sprite>("icon"), held);
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("readme")->Text(), "hello") << "decoded again on demand";
}

TEST_F(AssetBundleTest, OpensInStepsAndRefusesASecondCopy) {
    // Opening takes two calls to Advance: progress goes from 0 to 0.5 to 1, and nothing moves
    // until the first call.
    auto request = engine::LoadAssetBundleFromFileAsync(m_Res / "art");
    EXPECT_FALSE(request->IsDone());
    EXPECT_FLOAT_EQ(request->Progress(), 0.0f);
    request->Advance();
    EXPECT_FALSE(request->IsDone());
    EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
    request->Advance();
    EXPECT_TRUE(request->IsDone());
    EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
    ASSERT_TRUE(request->GetAssetBundle());

    std::string error;
    // The bundle opened by the request is still open here, so the same file is refused with a
    // message and isn't handed out twice.
    EXPECT_FALSE(engine::AssetBundle::LoadFromFile(m_Res / "art", &error));
    EXPECT_NE(error.find("already open"), std::string::npos) << error;

    // The capture must exist before the request advances, or the error line would not be counted.
    // A missing file ends the request after one step with no bundle, so done doesn't mean opened.
    engine::LogCapture log;
    auto missing = engine::LoadAssetBundleFromFileAsync(m_Res / "nothing");
    missing->Advance();
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->GetAssetBundle());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(AssetBundleTest, RefusesMalformedIndexes) {
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // Each index is meant to be wrong in one way. The last two point at the entry "a", which does
    // exist, so only the kind can be the reason for refusal.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no index", ""},
        {"not json", "{"},
        {"wrong format", R"({"format": 9, "bundle": "x", "assets": []})"},
        {"bad name", R"({"format": 1, "bundle": "../x", "assets": []})"},
        {"upper-case name", R"({"format": 1, "bundle": "X", "assets": []})"},
        {"missing entry",
         R"({"format": 1, "bundle": "x", "assets": [{"name": "a", "kind": "text", "entry": "nope"}]})"},
        {"unknown kind",
         R"({"format": 1, "bundle": "x", "assets": [{"name": "a", "kind": "movie", "entry": "a"}]})"},
        {"scene mix",
         R"({"format": 1, "bundle": "x", "scene": true, "assets": [{"name": "a", "kind": "text", "entry": "a"}]})"},
    };
    TempDir dir;
    for (const auto& [what, index] : cases) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries{{"a", bytes("x")}};
        // An empty text stands for an archive with no index.json at all, not for an empty index
        // file.
        if (!index.empty()) {
            entries.emplace_back("index.json", bytes(index));
        }
        std::string error;
        ASSERT_TRUE(bundler::WriteZip(dir / "x", entries, &error));
        EXPECT_FALSE(engine::AssetBundle::LoadFromFile(dir / "x", &error)) << what;
    }
}

TEST_F(AssetBundleTest, UndecodableAssetsGiveNoneAndALogLine) {
    TempDir dir;
    std::string error;
    // Writes the bundle directly, because BuildBundles rejects a picture that isn't a PNG. The
    // first asset holds the bytes "no"; the second holds "{}", which is valid JSON but has no
    // name.
    ASSERT_TRUE(bundler::WriteBundle(dir / "bad", "bad", false,
                                     {{"pic", engine::AssetKind::Sprite, "assets/pic.png", {'n', 'o'}},
                                      {"tpl", engine::AssetKind::Template, "assets/tpl.prefab", {'{', '}'}}},
                                     &error));
    // The open succeeds although both assets are broken, since decoding waits until an asset is
    // loaded. The log capture starts afterwards, so its two errors come from the two loads.
    auto bundle = engine::AssetBundle::LoadFromFile(dir / "bad", &error);
    ASSERT_TRUE(bundle) << error;
    engine::LogCapture log;
    EXPECT_FALSE(bundle->LoadAsset<engine::Sprite>("pic"));
    EXPECT_FALSE(bundle->LoadAsset<engine::Template>("tpl"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("not a PNG"));
    EXPECT_TRUE(log.Contains("missing \"name\""));
}

// Names are put in lower case both when parsed and when looked up. Lists come back as written,
// without being followed further: "c" gives just "a", although "a" itself lists "b".
TEST(AssetBundleManifestTest, ParsesDependencyLists) {
    std::string error;
    auto manifest =
        engine::AssetBundleManifest::Parse(R"({"bundles": {"A": ["b", "C"], "b": [], "c": ["a"]}})", &error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(manifest->GetAllDependencies("C"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c"}));

    for (const char* bad : {"", "[]", R"({"bundles": []})", R"({"bundles": {"a": "b"}})",
                            R"({"bundles": {"a": [1]}})", R"({"bundles": {"../a": []}})"}) {
        EXPECT_FALSE(engine::AssetBundleManifest::Parse(bad, &error)) << bad;
    }
}

}  // namespace
