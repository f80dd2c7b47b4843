// The developer screen for bullets on the real actor content and physics: what it does when made
// and started, the fire button's shot with the range typed in, what it refuses to read, and its
// per-frame clocks.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderComponents.h"

#include "ActorTestSupport.h"
#include "battle/BattleLayers.h"
#include "battle/BulletTestUI.h"
#include "battle/FightManager.h"
#include "data/GameConfigManager.h"
#include "foundation/GlobalManager.h"

namespace {

// The actor content's loader, with the compiled table file served as "Json/config.dat.bytes" and
// the references given back counted.
class TablesLoader final : public ILoadAsset {
public:
    explicit TablesLoader(BundleLoader& content) : m_Content(content) {}
    std::vector<std::string> Released;

    void LoadInstance(const std::string& filename, InstanceAction action) override {
        m_Content.LoadInstance(filename, std::move(action));
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction progress) override {
        m_Content.LoadInstance(filename, std::move(action), std::move(progress));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction progress) override {
        if (filename != BulletTestUI::kTablesPath) {
            m_Content.LoadAssetProgress(filename, kind, std::move(action), std::move(progress));
            return;
        }
        std::ifstream in(std::filesystem::path(TABLE_CONTENT_DIR) / "Json" / "config.dat.bytes",
                         std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        action(std::make_shared<engine::TextAsset>("config.dat", std::move(bytes)));
    }
    void LoadScene(const std::string& filename, std::function<void()> action,
                   ProgressAction progress) override {
        m_Content.LoadScene(filename, std::move(action), std::move(progress));
    }
    void ReleaseRef(const std::string& filename, bool) override { Released.push_back(filename); }

private:
    BundleLoader& m_Content;
};

class BulletScreenTest : public ActorContentTest {
protected:
    TablesLoader tables{m_Loader};
    engine::GameObject* playerObject = nullptr;

    void SetUp() override {
        ActorContentTest::SetUp();
        engine::RegisterRenderComponents();  // the bullets' pictures
        LoadManager::SetLoadAsset(&tables);
        FightManager::GetInstance().InitGameFight();
        playerObject = engine::GameObject::Create("player");
        playerObject->GetTransform().SetPosition({2.0f, 1.0f, 0.0f});
    }
    void TearDown() override {
        FightManager::GetInstance().LeaveRoom();
        BattleLayers::Apply();  // the battle's contacts back
        ActorContentTest::TearDown();
    }

    // The screen with its two fields.
    BulletTestUI* Screen() {
        engine::GameObject* root = engine::GameObject::Create("BulletTestUI");
        auto* screen = root->AddComponent<BulletTestUI>();
        screen->ScaleInput = engine::GameObject::Create("scale")->AddComponent<engine::InputField>();
        screen->Input = engine::GameObject::Create("input")->AddComponent<engine::InputField>();
        return screen;
    }
};

TEST_F(BulletScreenTest, WhenMadeItDecodesTheWholeTableFileAndTakesThePlayerOfTheScene) {
    const std::size_t items = GameConfigManager::GetInstance().ItemDataList().size();
    ASSERT_GT(items, 0u);
    BulletTestUI* screen = Screen();
    // Every table of the file once more (rows are appended, never merged).
    EXPECT_EQ(GameConfigManager::GetInstance().ItemDataList().size(), 2 * items);
    // The table file's reference given back once (the tables' own text files come and go on their
    // own).
    EXPECT_EQ(std::count(tables.Released.begin(), tables.Released.end(), BulletTestUI::kTablesPath), 1);
    ASSERT_NE(screen->player, nullptr);
    EXPECT_EQ(screen->player->Uid(), 1001);
    EXPECT_EQ(screen->player->Obj.Get(), playerObject);
    EXPECT_EQ(&screen->Timer(), &screen->Timer());

    const int actor = engine::Layers::NameToLayer("Actor"), bullet = engine::Layers::NameToLayer("Bullet");
    ASSERT_FALSE(engine::Physics2D::GetIgnoreLayerCollision(actor, bullet));
    Step();  // started
    EXPECT_TRUE(engine::Physics2D::GetIgnoreLayerCollision(actor, bullet));
}

TEST_F(BulletScreenTest, FireShootsTheTypedBulletFromThePlayerWithTheTypedRange) {
    struct Case {
        const char* name;
        const char* scale;
        const char* bullet;
        bool player;
        bool fired;
        std::int32_t range;  // the player's AddRangePercent afterwards
    };
    const Case cases[] = {
        {"a bullet id alone", "", "701", true, true, 0},
        {"a range and a bullet id", " 40", "714", true, true, 40},
        {"a range that is no number fires nothing", "4x", "701", true, false, 0},
        {"a bullet id that is no number fires nothing", "40", "bomb", true, false, 40},
        {"no player in the scene fires nothing", "", "701", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletTestUI* screen = Screen();
        if (!c.player)
            screen->player->Obj = nullptr;
        screen->ScaleInput.Get()->SetText(c.scale);
        screen->Input.Get()->SetText(c.bullet);
        screen->FireClick();
        EXPECT_EQ(screen->player->AddRangePercent, c.range);
        ASSERT_EQ(screen->BulletContainer().Count(), c.fired ? 1u : 0u);
        if (c.fired) {
            const BulletEntity& shot = *screen->BulletContainer().BulletDic().front().second;
            EXPECT_EQ(shot.StaticId, std::stoi(c.bullet));
            EXPECT_EQ(shot.Player, screen->player);
            // Bullets appear one unit above where they are shot from.
            EXPECT_NEAR(shot.Where().x, 2.0f, 1e-4f);
            EXPECT_NEAR(shot.Where().y, 2.0f, 1e-4f);
            EXPECT_GT(shot.Speed.x, 0.0f);  // facing right
        }
        screen->SetBulletContainer(nullptr);  // a fresh container for the next case
    }
}

TEST_F(BulletScreenTest, EachFrameAdvancesTheGlobalTimersAndThenItsOwnBullets) {
    BulletTestUI* screen = Screen();
    Step();  // started: the first update ran too
    const std::int64_t before = screen->BulletContainer().ElapsedMs();
    int fired = 0;
    GlobalManager::TimerOne().Add(0.04f, [&] { ++fired; });
    m_Engine->Tick(0.02f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(screen->BulletContainer().ElapsedMs(), before + 20);
    m_Engine->Tick(0.02f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(screen->BulletContainer().ElapsedMs(), before + 40);
}

}  // namespace
