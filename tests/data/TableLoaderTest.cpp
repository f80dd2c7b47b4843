// The compiled sample tables decoded the way the start-up does it: the table file and its
// completion files come out of a real bundle through LoadManager, the decoding task runs on a
// component, and the completion rows arrive inside the decoding steps while "Json" is held loaded.
#include <filesystem>

#include <gtest/gtest.h>

#include "data/GameConfigManager.h"
#include "foundation/AssetLoaderFixture.h"

namespace {

// The scene component the start-up runs the decoding task on.
class DecodeHost : public engine::Component {};

class TableLoader : public AssetLoaderFixture {
protected:
    // The content build's compiled tables, bundled as the folder bundle "Json".
    void BundleCompiledTables() {
        const std::filesystem::path compiled = std::filesystem::path(TABLE_CONTENT_DIR) / "Json";
        for (const auto& entry : std::filesystem::directory_iterator(compiled)) {
            testsupport::WriteFile(m_Content.Path() / "Json" / entry.path().filename(),
                                   testsupport::ReadFile(entry.path()));
        }
        testsupport::Bundle(m_Content.Path(), Res(), R"({"folders": ["Json"], "files": []})");
    }
};

TEST_F(TableLoader, StartUpSequenceFillsEveryTableThroughTheLoader) {
    BundleCompiledTables();
    auto* host = engine::GameObject::Create("Drive")->AddComponent<DecodeHost>();
    GameConfigManager config;
    config.SetTextLoader(nullptr);  // the default: the asset loader

    bool done = false;
    std::vector<float> progress;
    std::size_t skinsWhenDone = 0;
    LoadManager::PreLoadResource("Json");
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        "Json/config.dat.bytes", [&](std::shared_ptr<engine::TextAsset> asset) {
            ASSERT_NE(asset, nullptr);
            auto task = config.DecodeInto(
                asset->Bytes(),
                [&] {
                    done = true;
                    skinsWhenDone = config.GetSkinData().size();
                },
                [&](float p) { progress.push_back(p); });
            host->StartTask(std::move(task).AsStep());
        });
    ASSERT_TRUE(FramesUntil([&] { return done; }, 60));
    LoadManager::ReleaseResource("Json");

    EXPECT_EQ(skinsWhenDone, 28u) << "with Json held loaded the completion rows arrive during decoding";
    EXPECT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress.back(), 1.0f);
    ASSERT_NE(config.GetSkinDataByID(613), nullptr);
    EXPECT_EQ(config.GetSkinDataByID(613)->Name(), "小蓝");
    EXPECT_EQ(config.GetWeaponDataByType(701)->Cn_des(), "普通炸弹");
    EXPECT_EQ(config.GetDebrisDataByID(814)->Texture(), "mofapai");
    EXPECT_FALSE(config.GetPayData().empty());
    EXPECT_FALSE(config.GetCoinData().empty());
    EXPECT_NE(config.GetPackShopDataByID(50), nullptr);
}

TEST_F(TableLoader, MissingCompletionFileLeavesOnlyItsTableEmpty) {
    BundleCompiledTables();
    std::filesystem::remove(m_Content.Path() / "Json" / "skin.json");
    testsupport::Bundle(m_Content.Path(), Res(), R"({"folders": ["Json"], "files": []})");
    GameConfigManager config;
    bool done = false;
    LoadManager::PreLoadResource("Json");
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        "Json/config.dat.bytes", [&](std::shared_ptr<engine::TextAsset> asset) {
            ASSERT_NE(asset, nullptr);
            auto task = config.DecodeInto(
                asset->Bytes(), [&] { done = true; }, [](float) {});
            while (task.MoveNext()) {
            }
        });
    ASSERT_TRUE(FramesUntil([&] { return done; }, 60));
    LoadManager::ReleaseResource("Json");
    EXPECT_TRUE(config.GetSkinData().empty());
    EXPECT_FALSE(config.GetWeaponData().empty());
}

}  // namespace
