// A skeleton drawn through a camera into a captured picture: a flat-coloured region, the same
// flipped, and a region built at run time from a material's picture.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/SkeletonData.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace {

using engine::Rgb;

// One bone, one slot showing a red 4 x 4 region 3 units right of the bone.
std::shared_ptr<engine::SkeletonData> Marker() {
    std::string error;
    auto data = engine::ParseSkeletonData(R"({"format": "skeleton/1", "bones": [{"name": "root"}],
        "slots": [{"name": "body", "bone": "root", "attachment": "box"}],
        "skins": {"default": {"body": {"box": {"x": 3, "width": 4, "height": 4, "color": [1, 0, 0, 1]}}}}})",
                                          &error);
    EXPECT_TRUE(data) << error;
    return data;
}

class SkeletonDrawTest : public RenderTest {
public:
    engine::Camera* camera = nullptr;
    SkeletonDrawTest() {
        camera = MakeCamera("SceneCamera");
        camera->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    }
    Rgb At(int x, int y) {
        std::string error;
        engine::Camera* cameras[] = {camera};
        const auto picture = engine::CaptureCameras(cameras, {0, 0, 200, 100}, &error);
        EXPECT_TRUE(picture) << error;
        return picture ? picture->At(x, y) : Rgb{};
    }
};

TEST_F(SkeletonDrawTest, RegionsAppearWhereTheBonesPutThemFlippedAndFromAMaterial) {
    auto* figure = engine::GameObject::Create("figure")->AddComponent<engine::SkeletonAnimation>();
    figure->SetSkeletonData(Marker());
    // 10 pixels per unit around (0, 0): the region covers x 1..5, device pixels 110..150.
    EXPECT_EQ(At(130, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(100, 50), (Rgb{0, 0, 0}));
    const engine::Bounds bounds = figure->GetBounds();
    EXPECT_NEAR(bounds.center.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.extents.x, 2.0f, 1e-5f);

    figure->GetSkeleton()->SetFlipX(true);
    figure->GetSkeleton()->UpdateWorldTransform();
    EXPECT_EQ(At(70, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(130, 50), (Rgb{0, 0, 0}));

    // A blue 40 x 40 picture at 0.1: a 4 x 4 region centred on the bone.
    auto picture = SolidPicture("sword", 40, 40, 0, 0, 255);
    auto material = std::make_shared<engine::Material>(
        "sword", "Sprites/Default", std::vector<float>{1, 1, 1, 1}, nlohmann::json::object(), picture);
    auto sword = engine::RegionAttachment::FromMaterial("sword", material, 0.1f);
    figure->Data()->DefaultSkin()->SetAttachment(0, "sword", sword);
    figure->GetSkeleton()->SetAttachment("body", std::string("sword"));
    EXPECT_EQ(At(100, 50), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(70, 50), (Rgb{0, 0, 0}));

    // Nothing shown: nothing drawn.
    figure->GetSkeleton()->SetAttachment("body", std::nullopt);
    EXPECT_EQ(At(100, 50), (Rgb{0, 0, 0}));
}

// The placeholder character in three skins and poses, saved as "skeleton_figures.png" in the test's
// working folder for a person to look at; the figures' pixels are checked at their bodies.
TEST_F(SkeletonDrawTest, ThePlaceholderCharacterDrawsInItsSkins) {
    std::ifstream in(std::string(CLIENT_CONTENT_DIR) + "/Skeletons/character.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto data = engine::ParseSkeletonData(text.str(), &error);
    ASSERT_TRUE(data) << error;
    camera->SetBackgroundColor({0.9f, 0.9f, 0.8f, 1.0f});
    camera->SetOrthographicSize(1.0f);  // 50 pixels per unit
    const char* skins[] = {"default", "red", "blue"};
    const char* poses[] = {"idle", "run", "attack"};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* o = engine::GameObject::Create(skins[i]);
        o->GetTransform().SetPosition({-0.65f + 0.65f * i, -0.95f, 0.0f});
        auto* figure = o->AddComponent<engine::SkeletonAnimation>();
        figure->SetInitialSkinName(skins[i]);
        figure->SetSkeletonData(data);
        figure->SetAnimation(0, poses[i], true);
        figure->GetSkeleton()->SetFlipX(i == 2);
    }
    Tick(3, 0.1f);
    engine::Camera* cameras[] = {camera};
    const auto picture = engine::CaptureCameras(cameras, {0, 0, 200, 100}, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_TRUE(engine::SavePng(*picture, "skeleton_figures.png", &error)) << error;
    // Bodies: about 0.72 above each figure's feet (world y -0.23), 50 pixels per unit, the screen's
    // centre at (100, 50).
    const auto body = [&](int i) { return picture->At(100 + static_cast<int>(32.5f * (i - 1)), 61); };
    EXPECT_EQ(body(1), (Rgb{217, 51, 51}));  // red
    EXPECT_EQ(body(2), (Rgb{51, 89, 217}));  // blue
}

// The UI variant draws with its canvas: regions in the draw list, in window pixels, nothing through
// the cameras.
TEST_F(SkeletonDrawTest, ASkeletonGraphicDrawsWithItsCanvas) {
    engine::Canvas* canvas = engine::Canvas::CreateRootCanvas("Canvas", {200.0f, 100.0f}, 0.0f);
    engine::GameObject* o = engine::GameObject::Create("preview", &canvas->GetTransform());
    o->AddComponent<engine::RectTransform>()->SetSizeDelta({50.0f, 50.0f});
    auto* graphic = o->AddComponent<engine::SkeletonGraphic>();
    graphic->SetUnitsPerSkeletonUnit(10.0f);
    graphic->SetSkeletonData(Marker());
    auto* mesh = o->GetComponent<engine::SkeletonGraphicMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->RaycastTarget());
    mesh->SetColor({1.0f, 1.0f, 1.0f, 0.5f});

    const engine::UIDrawList& list = engine::UISystem::Get().BuildDrawList();
    ASSERT_EQ(list.items.size(), 1u);
    const engine::UIDrawItem& item = list.items[0];
    EXPECT_EQ(item.vertexCount, 4u);
    // The 4 x 4 region 3 right of the bone: 40 x 40 canvas pixels centred 30 right of the centre.
    const engine::UIVertex& lowerLeft = list.vertices[item.firstVertex];
    EXPECT_NEAR(lowerLeft.position.x, 110.0f, 1e-3f);
    EXPECT_NEAR(lowerLeft.position.y, 70.0f, 1e-3f);  // window pixels count from the top
    EXPECT_EQ(lowerLeft.color, (engine::Color{1.0f, 0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(At(130, 50), (Rgb{0, 0, 0}));  // not through the world camera
}

}  // namespace
