// The map's data and camera: the point file, the map bounds, the camera's follow and the parallax
// layers, the collision matrix, and the Map3 content itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIRegistration.h"

#include "BattleContent.h"
#include "battle/BattleComponents.h"
#include "battle/BattleLayers.h"
#include "battle/CameraController.h"
#include "battle/FightManager.h"
#include "battle/LoadingController.h"
#include "battle/SceneData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// A fresh engine with the battle's components and the content loader.
class BattleScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        RegisterBattleComponents();
        m_Engine = std::make_unique<engine::Engine>();
        LoadManager::SetLoadAsset(&loader);
        SceneData::GetInstance().ClearAll();
    }
    void TearDown() override {
        SceneData::GetInstance().ClearAll();
        LoadManager::SetLoadAsset(nullptr);
        m_Engine.reset();
    }

    ContentLoader loader;
    std::unique_ptr<engine::Engine> m_Engine;
};

TEST(ScenePointsTest, ReadsTheThreeListsAndRefusesBrokenFiles) {
    const auto points = ParseScenePoints(
        R"({"ResPoints": [{"x": "1.5", "y": "2"}], "RebornPoints": [{"x": "-3", "y": "0.25"}, {"x": 4, "y": 5}],
            "ItemPoints": []})");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->ResPoints.size(), 1u);
    EXPECT_FLOAT_EQ(points->ResPoints[0].x, 1.5f);
    ASSERT_EQ(points->RebornPoints.size(), 2u);
    EXPECT_FLOAT_EQ(points->RebornPoints[0].y, 0.25f);
    EXPECT_FLOAT_EQ(points->RebornPoints[1].x, 4.0f);
    EXPECT_TRUE(points->ItemPoints.empty());

    for (const char* broken : {"[]", "{", R"({"RebornPoints": {}})", R"({"ResPoints": [{"x": "1"}]})",
                               R"({"ItemPoints": [{"x": "1e", "y": "2"}]})"}) {
        std::string why;
        EXPECT_FALSE(ParseScenePoints(broken, &why)) << broken;
        EXPECT_FALSE(why.empty()) << broken;
    }
}

// The wire counts reborn points from 1; each battle holds exactly the file's points.
TEST_F(BattleScene, PointFileFillsTheListsOncePerBattle) {
    loader.TextOverrides["Json/Test.json"] =
        R"({"RebornPoints": [{"x": "1", "y": "1"}, {"x": "2", "y": "2"}, {"x": "3", "y": "3"}],
            "ResPoints": [{"x": "9", "y": "9"}], "ItemPoints": [{"x": "5", "y": "5"}]})";
    SceneData& scene = SceneData::GetInstance();
    for (int battle = 0; battle < 2; ++battle) {
        bool ran = false;
        FightManager::GetInstance().LoadSceneData("Test", [&] { ran = true; });
        EXPECT_TRUE(ran);
        ASSERT_EQ(scene.RebornPoints.size(), 3u) << "battle " << battle;
        EXPECT_EQ(scene.ResPoints.size(), 1u);
        EXPECT_EQ(scene.SkillItemPoints.size(), 1u);
        EXPECT_FLOAT_EQ(scene.RebornPoint(1)->x, 1.0f);
        EXPECT_FLOAT_EQ(scene.RebornPoint(3)->x, 3.0f);
        EXPECT_FALSE(scene.RebornPoint(0));
        EXPECT_FALSE(scene.RebornPoint(4));
        FightManager::GetInstance().LeaveRoom();  // the room's exit empties them
        EXPECT_TRUE(scene.RebornPoints.empty());
    }
    EXPECT_EQ(loader.Released["Json/Test.json"], 2);

    // A missing file adds nothing; the action still runs.
    bool ran = false;
    FightManager::GetInstance().LoadSceneData("Nowhere", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(scene.RebornPoints.empty());
}

TEST_F(BattleScene, MapBoundsComeFromTheLevelEdgeRoundedToTwoDecimals) {
    Vector3 min{1, 1, 1}, max{1, 1, 1};
    GlobalManager::CheckSceneInfo(min, max);  // no "level": both zero
    EXPECT_FLOAT_EQ(min.x, 0.0f);
    EXPECT_FLOAT_EQ(max.y, 0.0f);

    engine::GameObject* level = engine::GameObject::Create("level");
    GlobalManager::CheckSceneInfo(min, max);  // no edge collider: both zero
    EXPECT_FLOAT_EQ(max.x, 0.0f);

    auto* edge = level->AddComponent<engine::EdgeCollider2D>();
    edge->SetPoints({{-20.004f, 0.125f}, {20.0f, 0.0f}, {39.996f, 20.375f}});
    GlobalManager::CheckSceneInfo(min, max);
    EXPECT_FLOAT_EQ(min.x, -20.0f);
    EXPECT_FLOAT_EQ(min.y, 0.0f);
    EXPECT_FLOAT_EQ(max.x, 40.0f);
    EXPECT_FLOAT_EQ(max.y, 20.38f);  // 20.375 is not exact in single precision: it rounds up
    EXPECT_FLOAT_EQ(min.z, 0.0f);
}

TEST(CameraFollowTest, StaysInsideTheLeftRightAndLowerEdges) {
    struct Case {
        Vector2 target;
        Vector3 min, max;
        Vector2 expected;
    };
    const Vector3 min{0, 0, 0}, max{40, 20, 0};
    const std::vector<Case> cases = {
        {{2, 1}, min, max, {8, 4.5f}},             // lower-left corner
        {{39, 30}, min, max, {32, 30}},            // right edge; no upper limit
        {{20, 10}, min, max, {20, 10}},            // inside: on the target
        {{5, 5}, {}, {}, {-8, 5}},                 // bounds not measured yet
        {{5, 5}, {0, 0, 0}, {10, 20, 0}, {2, 5}},  // a map narrower than the view: Max.x - W / 2
    };
    for (const Case& c : cases) {
        const Vector2 at = CameraController::FollowPosition(c.target, 16, 9, c.min, c.max);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.target.x << "," << c.target.y;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.target.x << "," << c.target.y;
    }
}

TEST(CameraFollowTest, LayersMoveByTheirWidth) {
    const Vector3 min{0, 0, 0}, max{40, 20, 0};
    for (float cx : {8.0f, 20.0f, 32.0f}) {
        EXPECT_FLOAT_EQ(CameraController::LayerX(cx, 16, 1, 16, min, max), cx);    // as wide as the view
        EXPECT_FLOAT_EQ(CameraController::LayerX(cx, 40, 1, 16, min, max), 0.0f);  // as wide as the map
        EXPECT_FLOAT_EQ(CameraController::LayerX(cx, 28, 1, 16, min, max), cx * 0.5f);
    }
    // A map exactly as wide as the view: no division by zero, the layer keeps to the camera.
    const float x = CameraController::LayerX(8, 40, 1, 16, {0, 0, 0}, {16, 9, 0});
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_FLOAT_EQ(x, 8.0f);
}

// The component at physics steps: it jumps onto the target inside the bounds and moves the layers.
TEST_F(BattleScene, CameraFollowsTheTargetAtEachPhysicsStep) {
    SceneData& scene = SceneData::GetInstance();
    scene.MinPos = {0, 0, 0};
    scene.MaxPos = {40, 20, 0};
    engine::GameObject* cameraObject = engine::GameObject::Create("SceneCamera");
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<CameraController>();
    camera->SetFrustum(16, 9);
    engine::GameObject* layer = engine::GameObject::Create("Near");
    layer->GetTransform().SetPosition({0, 3, 0});
    camera->m_Layers = {engine::Ref<engine::GameObject>(layer)};
    camera->m_LayerFactors = {{1, 0.5f}};
    camera->GetDecorateSize();  // no sprites: width 0

    m_Engine->Tick(0.05f);  // no target: the camera stays
    EXPECT_FLOAT_EQ(cameraObject->GetTransform().Position().x, 0.0f);

    engine::GameObject* actor = engine::GameObject::Create("actor");
    actor->GetTransform().SetPosition({2, 1, 0});
    camera->target = actor;
    m_Engine->Tick(0.05f);
    Vector3 at = cameraObject->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 8.0f);
    EXPECT_FLOAT_EQ(at.y, 4.5f);
    EXPECT_FLOAT_EQ(at.z, -10.0f);

    actor->GetTransform().SetPosition({20, 10.5f, 0});
    m_Engine->Tick(0.02f);
    at = cameraObject->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 20.0f);
    EXPECT_FLOAT_EQ(at.y, 10.5f);
    // Width 0 on a 40-wide map: x = cx * 40 / 24; y follows the camera's rise of 6 by half.
    EXPECT_FLOAT_EQ(layer->GetTransform().Position().x, 20.0f * 40.0f / 24.0f);
    EXPECT_NEAR(layer->GetTransform().Position().y, 3.0f + (4.5f - 0.0f) * 0.5f + 6.0f * 0.5f, 1e-4f);
}

TEST_F(BattleScene, CheckLayerTakesTheMoveLayersChildrenWithPlainFactors) {
    engine::GameObject* cameraObject = engine::GameObject::Create("SceneCamera");
    auto* camera = cameraObject->AddComponent<CameraController>();
    engine::GameObject* stale = engine::GameObject::Create("stale");
    camera->m_Layers = {engine::Ref<engine::GameObject>(stale)};
    camera->m_LayerFactors = {{0.2f, 0.3f}};

    // Without a move layer both arrays end empty.
    camera->m_MoveLayer = nullptr;
    camera->checkLayer();
    EXPECT_TRUE(camera->m_Layers.empty());
    EXPECT_TRUE(camera->m_LayerFactors.empty());

    engine::GameObject* parent = engine::GameObject::Create("MoveLayer");
    std::vector<engine::GameObject*> children;
    for (const char* name : {"far", "middle", "near"}) {
        children.push_back(engine::GameObject::Create(name));
        children.back()->GetTransform().SetParent(&parent->GetTransform(), false);
    }
    engine::GameObject* grandchild = engine::GameObject::Create("cloud");
    grandchild->GetTransform().SetParent(&children[0]->GetTransform(), false);
    camera->m_MoveLayer = parent;
    camera->m_LayerFactors = {{0.2f, 0.3f}};
    camera->checkLayer();
    ASSERT_EQ(camera->m_Layers.size(), 3u);  // children only, in their order
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(camera->m_Layers[i].Get(), children[i]);
        EXPECT_EQ(camera->m_LayerFactors[i].x, 1.0f);
        EXPECT_EQ(camera->m_LayerFactors[i].y, 1.0f);
    }
    EXPECT_EQ(camera->m_LayerFactors.size(), 3u);
}

TEST_F(BattleScene, DebugDrawingOfBoxesAndMapEdges) {
    engine::DebugLines::Clear();
    const engine::Color red{1, 0, 0, 1};
    struct Edge {
        Vector3 from, to;
    };
    auto edges = [] {
        std::vector<Edge> out;
        for (const auto& line : engine::DebugLines::Lines())
            out.push_back({line.from, line.to});
        return out;
    };
    auto same = [](const std::vector<Edge>& got, const std::vector<Edge>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].from, want[i].from);
            EXPECT_EQ(got[i].to, want[i].to);
        }
    };

    // The camera's box: four edges, closed, for the next frame only.
    CameraController::Draw(engine::Bounds{{2, 3, 0}, {1, 2, 0}});
    same(edges(),
         {{{1, 1, 0}, {1, 5, 0}}, {{1, 5, 0}, {3, 5, 0}}, {{3, 5, 0}, {3, 1, 0}}, {{3, 1, 0}, {1, 1, 0}}});
    for (const auto& line : engine::DebugLines::Lines()) {
        EXPECT_EQ(line.color, red);
        EXPECT_DOUBLE_EQ(line.until, engine::Time::GameTime());
    }
    engine::DebugLines::Clear();

    // The map's edges: three of the four, up the left, across the top, down the right; 1000 s.
    GlobalManager::DrawRects({-10, -2, 0}, {30, 12, 0});
    same(edges(), {{{-10, -2, 0}, {-10, 12, 0}}, {{-10, 12, 0}, {30, 12, 0}}, {{30, 12, 0}, {30, -2, 0}}});
    for (const auto& line : engine::DebugLines::Lines()) {
        EXPECT_EQ(line.color, red);
        EXPECT_DOUBLE_EQ(line.until, engine::Time::GameTime() + 1000.0);
    }
    engine::DebugLines::Clear();
}

// A fixed stream of draws for RandomPos: the values given, in turn, again and again.
class Draws final : public engine::IRandomSource {
public:
    explicit Draws(std::vector<std::uint32_t> values) : m_Values(std::move(values)) {}
    std::uint32_t NextU32() override {
        ++count;
        return m_Values[(count - 1) % m_Values.size()];
    }
    std::size_t count = 0;

private:
    std::vector<std::uint32_t> m_Values;
};

TEST_F(BattleScene, RandomPosDrawsUntilAColliderOfTheMaskIsNearAndGivesUpInTime) {
    BattleLayers::Apply();
    engine::GameObject* ground = engine::GameObject::Create("ground");
    ground->SetLayer(engine::Layers::NameToLayer("Ground"));
    ground->GetTransform().SetPosition({8, 8, 0});
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
    engine::GameObject* bridge = engine::GameObject::Create("bridge");
    bridge->SetLayer(engine::Layers::NameToLayer("Bridge"));
    bridge->GetTransform().SetPosition({2, 2, 0});
    bridge->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
    engine::Physics2D::SyncTransforms();
    const std::uint32_t groundMask = engine::Layers::GetMask({"Ground"});

    // A draw of v gives the fraction v / 2^24 of the way: 0.2 lands on the bridge at (2, 2), 0.8 on
    // the ground at (8, 8); the first is refused for the ground's mask, the second taken.
    constexpr std::uint32_t kFifth = 0x333333u, kFourFifths = 0xCCCCCCu;
    auto draws =
        std::make_shared<Draws>(std::vector<std::uint32_t>{kFifth, kFifth, kFourFifths, kFourFifths});
    engine::Random::Install(draws);
    const std::optional<Vector3> found = GlobalManager::RandomPos({0, 0, 0}, {10, 10, 0}, groundMask, 1.0f);
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(found->x, 8.0f, 1e-4f);
    EXPECT_NEAR(found->y, 8.0f, 1e-4f);
    EXPECT_EQ(found->z, 0.0f);
    EXPECT_EQ(draws->count, 4u);  // two attempts, two draws each

    // Nothing of the mask anywhere near the rectangle: a bounded number of attempts, then none.
    auto misses = std::make_shared<Draws>(std::vector<std::uint32_t>{kFifth});
    engine::Random::Install(misses);
    EXPECT_FALSE(GlobalManager::RandomPos({20, 20, 0}, {30, 30, 0}, groundMask, 1.0f).has_value());
    EXPECT_EQ(misses->count, 2u * GlobalManager::kRandomPosAttempts);
    engine::Random::Install(nullptr);
}

TEST(BattleLayersTest, OneMatrixForTheFiveLayers) {
    engine::Engine engine;
    BattleLayers::Apply();
    EXPECT_EQ(engine::Layers::NameToLayer("Actor"), BattleLayers::Actor);
    EXPECT_EQ(engine::Layers::NameToLayer("Bridge"), BattleLayers::Bridge);
    struct Pair {
        int a, b;
        bool meet;
    };
    using namespace BattleLayers;
    const std::vector<Pair> pairs = {
        {Actor, Ground, true},   {Actor, Bridge, true},  {Actor, Bullet, true}, {Actor, Trap, true},
        {Actor, Actor, true},    {Bullet, Ground, true}, {Trap, Ground, true},  {Bullet, Bridge, false},
        {Bullet, Bullet, false}, {Bullet, Trap, false},  {Trap, Bridge, false}, {Bridge, Ground, false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(engine::Physics2D::GetIgnoreLayerCollision(p.a, p.b), !p.meet) << p.a << "-" << p.b;
        EXPECT_EQ(engine::Physics2D::GetIgnoreLayerCollision(p.b, p.a), !p.meet) << p.b << "-" << p.a;
    }
}

// The shipped map: its bounds, its camera with both decorative layers, floors on Ground, bridges as
// Bridge triggers, and a point file whose reborn points lie inside the map.
TEST_F(BattleScene, Map3IsPlayable) {
    BattleLayers::Apply();
    LoadManager::LoadScene("Scene/Map3");
    Vector3 min, max;
    GlobalManager::CheckSceneInfo(min, max);
    EXPECT_FLOAT_EQ(min.x, -20.0f);
    EXPECT_FLOAT_EQ(min.y, 0.0f);
    EXPECT_FLOAT_EQ(max.x, 20.0f);
    EXPECT_FLOAT_EQ(max.y, 20.0f);
    EXPECT_EQ(engine::GameObject::Find("level")->Layer(), BattleLayers::Ground);

    engine::GameObject* cameraObject = engine::GameObject::Find("SceneCamera");
    ASSERT_NE(cameraObject, nullptr);
    auto* camera = cameraObject->GetComponent<CameraController>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(cameraObject->GetComponent<engine::Camera>(), nullptr);
    EXPECT_FLOAT_EQ(camera->FrustumHeight(), 9.0f);
    ASSERT_EQ(camera->m_Layers.size(), 2u);
    ASSERT_EQ(camera->m_LayerFactors.size(), 2u);
    EXPECT_NE(camera->m_Layers[0].Get(), nullptr);
    EXPECT_NE(camera->m_MoveLayer.Get(), nullptr);

    int floors = 0, bridges = 0;
    for (const char* name : {"Floor", "PlatformLeft", "PlatformRight", "PlatformMiddle"}) {
        engine::GameObject* floor = engine::GameObject::Find(name);
        ASSERT_NE(floor, nullptr) << name;
        EXPECT_EQ(floor->Layer(), BattleLayers::Ground) << name;
        EXPECT_FALSE(floor->GetComponent<engine::BoxCollider2D>()->IsTrigger()) << name;
        ++floors;
    }
    for (const char* name : {"BridgeLeft", "BridgeRight", "BridgeTop"}) {
        engine::GameObject* bridge = engine::GameObject::Find(name);
        ASSERT_NE(bridge, nullptr) << name;
        EXPECT_EQ(bridge->Layer(), BattleLayers::Bridge) << name;
        EXPECT_TRUE(bridge->GetComponent<engine::BoxCollider2D>()->IsTrigger()) << name;
        ++bridges;
    }
    EXPECT_EQ(floors, 4);
    EXPECT_EQ(bridges, 3);

    FightManager::GetInstance().LoadSceneData("Map3", nullptr);
    const SceneData& scene = SceneData::GetInstance();
    EXPECT_EQ(scene.RebornPoints.size(), 8u);
    EXPECT_FALSE(scene.ResPoints.empty());
    EXPECT_FALSE(scene.SkillItemPoints.empty());
    for (const Vector2& p : scene.RebornPoints) {
        EXPECT_GT(p.x, min.x);
        EXPECT_LT(p.x, max.x);
        EXPECT_GT(p.y, min.y);
    }
}

TEST(LoadingTipsTest, DrawWithinTheFilesRealSize) {
    EXPECT_FALSE(LoadingController::PickTip(0));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(*LoadingController::PickTip(1), 0);
        const int three = *LoadingController::PickTip(3);
        EXPECT_GE(three, 0);
        EXPECT_LT(three, 3);
        const int many = *LoadingController::PickTip(20);
        EXPECT_LT(many, 7);  // the first seven of a longer file
    }
}

}  // namespace
