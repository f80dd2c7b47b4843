/*
 * Tests the build step that turns a content folder and its bundles.json into bundle files and a
 * dependency manifest. Dependency resolution is checked alone first, then a full build whose
 * output is opened with the engine, then builds that must fail and leave the output folder empty.
 * The last test builds the client's own content folder. There is no fixture here, so tests that
 * open bundles also unload them, because the list of open bundles is shared by the whole process.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleTestSupport.h"

#include "bundler/Bundler.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;
using Lists = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A full list holds direct and indirect dependencies, each once, with a bundle's own dependencies
// ahead of it. For the chain a, b, c the list of "a" is therefore c, then b. The comparison is on
// vectors, so a change of order fails.
TEST(BundlerTest, ResolvesFullDependencyListsAndReportsCycles) {
    struct Case {
        const char* what;
        std::map<std::string, std::vector<std::string>> direct;
        Lists expected;
        std::size_t cycles;
    };
    // In the two-bundle cycle each bundle reports its own error, hence 2, and each list still
    // names the other bundle. A bundle that depends on itself gives one error and is left out of
    // its own list.
    const Case cases[] = {
        {"chain", {{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, {{"a", {"c", "b"}}, {"b", {"c"}}, {"c", {}}}, 0},
        {"diamond",
         {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}},
         {{"a", {"d", "b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}},
         0},
        {"cycle", {{"a", {"b"}}, {"b", {"a"}}}, {{"a", {"b"}}, {"b", {"a"}}}, 2},
        {"self", {{"a", {"a"}}}, {{"a", {}}}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(bundler::ResolveDependencies(c.direct, &errors), c.expected) << c.what;
        EXPECT_EQ(errors.size(), c.cycles) << c.what;
        for (const auto& e : errors) {
            EXPECT_NE(e.find("dependency cycle"), std::string::npos) << e;
        }
    }
}

TEST(BundlerTest, WritesLowerCaseBundlesAndTheManifest) {
    TempDir content, res;
    // The file is "Ok.png" in "Atlas/Main", while the prefab below asks for "atlas/main/OK.png".
    // The lookup ignores case, but the asset keeps the spelling of its file name.
    testsupport::WritePng(content.Path() / "Atlas/Main/Ok.png", 1, 1, 0, 0, 0);
    WriteFile(
        content.Path() / "Prefabs/Shop.prefab",
        R"({"name": "Shop", "components": [{"type": "Image", "fields": {"sprite": {"$asset": "atlas/main/OK.png"}}}]})");
    // Only the last extension is dropped, so this asset is called "config.dat".
    WriteFile(content.Path() / "Json/config.dat.bytes", "tables");
    WriteFile(content.Path() / "Json/extra.txt", "x");
    WriteFile(content.Path() / "Json/extra.txt.meta", "ignored");
    auto result = testsupport::Bundle(content.Path(), res.Path(), R"({
        "folders": ["Atlas/Main", "Json"], "files": ["Prefabs/Shop.prefab"],
        "dependencies": {"json": ["atlas/main"]}})");
    // The two dependencies come from different sources: "json" gets its one from the description,
    // while "prefabs/shop" gets its from the sprite reference inside the prefab.
    EXPECT_EQ(result.manifest,
              (Lists{{"atlas/main", {}}, {"json", {"atlas/main"}}, {"prefabs/shop", {"atlas/main"}}}));
    for (const char* file : {"AssetBundle", "atlas/main", "json", "prefabs/shop"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(res.Path() / file)) << file;
    }

    std::string error;
    auto json = engine::AssetBundle::LoadFromFile(res / "json", &error);
    ASSERT_TRUE(json) << error;
    ASSERT_EQ(json->Entries().size(), 2u) << ".meta files stay out";
    EXPECT_EQ(json->Entries()[0].name, "config.dat");
    EXPECT_EQ(json->LoadAsset<engine::TextAsset>("config.dat")->Text(), "tables");

    // The template's content path became a bundle reference.
    auto shop = engine::AssetBundle::LoadFromFile(res / "prefabs/shop", &error);
    ASSERT_TRUE(shop) << error;
    auto tpl = shop->LoadAsset<engine::Template>("shop");
    ASSERT_TRUE(tpl);
    // The bundle "atlas/main" isn't open here. Loading a template leaves its references as JSON,
    // so it works without the bundle they point to.
    EXPECT_EQ(tpl->Root().components.at(0).fields["sprite"]["$asset"],
              (nlohmann::json{{"bundle", "atlas/main"}, {"name", "Ok"}, {"kind", "sprite"}}));
    json->Unload(true);
    shop->Unload(true);
}

TEST(BundlerTest, ReportsErrorsAndWritesNothing) {
    struct Case {
        const char* what;
        const char* description;
        const char* expected;
    };
    // The same files are written for each case, and the description picks which of them are built.
    // The expected text is a part of one error message.
    const Case cases[] = {
        {"missing folder", R"({"folders": ["Nope"]})", "does not exist"},
        {"unknown reference", R"({"files": ["UI/A.prefab"]})", "in no bundle"},
        {"cycle", R"({"folders": ["UI", "Art"], "dependencies": {"ui": ["art"], "art": ["ui"]}})",
         "dependency cycle"},
        {"bad path", R"({"folders": ["../up"]})", "bad path"},
        {"scene mix", R"({"folders": ["Mixed"]})", "mixes scenes"},
        {"bad object reference", R"({"files": ["UI/B.prefab"]})", "names no object"},
        {"field values nested too deep", R"({"files": ["Deep/D.prefab"]})", "nested too deep"},
        {"a picture that is not a PNG", R"({"files": ["Art/fake.png"]})", "not a PNG"},
    };
    // Arrays in arrays far past the stack's depth, in one field value.
    const std::string deep = R"({"name": "D", "components": [{"type": "X", "fields": {"v": )" +
                             std::string(200000, '[') + std::string(200000, ']') + "}}]}";
    for (const auto& c : cases) {
        // New folders for each case make the empty-folder check below speak for this build alone.
        TempDir content, res;
        WriteFile(content.Path() / "UI/A.prefab",
                  R"({"name": "A", "components": [{"type": "X", "fields": {"p": {"$asset": "Gone.png"}}}]})");
        WriteFile(content.Path() / "UI/B.prefab",
                  R"({"name": "B", "components": [{"type": "X", "fields": {"t": {"$ref": "Nope"}}}]})");
        WriteFile(content.Path() / "Art/a.txt", "a");
        // The file begins with the eight bytes of a real PNG signature, so a check of the
        // signature alone would let it through.
        WriteFile(content.Path() / "Art/fake.png", "\x89PNG\r\n\x1a\n but no picture follows");
        WriteFile(content.Path() / "Deep/D.prefab", deep);
        WriteFile(content.Path() / "Mixed/a.txt", "a");
        WriteFile(content.Path() / "Mixed/S.scene", R"({"name": "S"})");
        WriteFile(content.Path() / "bundles.json", c.description);
        // Calls the bundler directly, because the Bundle helper turns each reported error into a
        // test failure.
        auto result = bundler::BuildBundles(content.Path().string(), res.Path().string());
        EXPECT_FALSE(result.ok) << c.what;
        bool found = false;
        // Searches all errors, since a case can break more than one rule: the cycle case also
        // builds the UI prefabs with their bad references.
        for (const auto& e : result.errors) {
            found = found || e.find(c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.what << ": " << (result.errors.empty() ? "no error" : result.errors[0]);
        // A failed build must leave nothing behind, not even bundles that had no fault of their
        // own.
        EXPECT_TRUE(std::filesystem::is_empty(res.Path())) << c.what;
    }
}

TEST(BundlerTest, TheSampleContentBuilds) {
    TempDir res;
    // CLIENT_CONTENT_DIR is a macro that the build has to define as a string with the folder's
    // path.
    auto result = bundler::BuildBundles(CLIENT_CONTENT_DIR, res.Path().string());
    for (const auto& e : result.errors) {
        ADD_FAILURE() << e;
    }
    ASSERT_TRUE(result.ok);
    std::string error;
    auto start = engine::AssetBundle::LoadFromFile(res / "scene/start", &error);
    ASSERT_TRUE(start) << error;
    EXPECT_TRUE(engine::AssetBundle::FindScene("Start"));
    start->Unload(true);
}

}  // namespace
