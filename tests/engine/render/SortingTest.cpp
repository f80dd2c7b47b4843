/*
 * Checks which sprites the render system draws, in what order and at which pixels. A test places
 * cameras and sprites with the helpers from RenderTest, runs a frame with Tick, then reads what
 * the recording device noted about it. The evidence is the names and areas in those records, not
 * an image. The records hold the last frame, so a test that changes a sprite must Tick again
 * before looking.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"

#include "RenderTestSupport.h"

namespace {

class SortingTest : public RenderTest {
public:
    SortingTest() {
        auto device = std::make_unique<engine::NullRenderDevice>(200, 100);
        device->SetRecording(true);
        // Taken before the move below, which hands the device over and leaves the local pointer
        // null.
        m_Device = device.get();
        m_System = std::make_unique<engine::RenderSystem>(*m_Engine, std::move(device));
    }
    ~SortingTest() override { m_System.reset(); }

    // The pictures drawn in the last frame, in order.
    std::vector<std::string> Drawn() const {
        // Clears are recorded too, so only quads count; the name is the picture's, not the
        // object's.
        std::vector<std::string> names;
        for (const auto& r : m_Device->Records())
            if (r.kind == engine::DrawRecord::Kind::Quad)
                names.push_back(r.picture);
        return names;
    }

    engine::NullRenderDevice* m_Device = nullptr;
    std::unique_ptr<engine::RenderSystem> m_System;
};

TEST_F(SortingTest, SpritesDrawByLayerThenOrderThenDistanceThenEnableOrder) {
    engine::SortingLayer::Define("Background");  // drawn after "Default"
    engine::SortingLayer::Define("Actors");
    MakeCamera("Main Camera");
    auto pic = [](const char* name) { return SolidPicture(name, 1, 1, 255, 255, 255); };
    struct Case {
        const char* name;
        const char* layer;
        int order;
        float z;
    };
    // Made in this order; the expected drawing order is written in the names' numbers.
    const Case cases[] = {
        {"6-actors", "Actors", -100, 0.0f}, {"5-bg-order2", "Background", 2, 0.0f},
        {"4-bg-z5", "Background", 1, 5.0f}, {"3-bg-z10", "Background", 1, 10.0f},
        {"1-default", "Default", 50, 0.0f}, {"2-unknown-layer", "NoSuchLayer", 60, 0.0f},
    };
    // The layer outranks the order: "Actors" at -100 still comes last, and "Default" at 50 comes
    // before "Background" at 1. Within "Background", order 1 precedes order 2.
    for (const Case& c : cases) {
        auto* s = MakeSprite(c.name, pic(c.name), 0.0f, 0.0f, c.z);
        s->SetSortingLayerName(c.layer);
        s->SetSortingOrder(c.order);
    }
    Tick();
    // An unknown layer draws as "Default"; the farther of two equal keys (larger z) draws first.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1-default", "2-unknown-layer", "3-bg-z10", "4-bg-z5",
                                                 "5-bg-order2", "6-actors"}));
}

TEST_F(SortingTest, EqualKeysDrawInTheOrderTheSpritesWereEnabled) {
    MakeCamera("Main Camera");
    auto* a = MakeSprite("a", SolidPicture("a", 1, 1, 1, 1, 1), 0, 0);
    MakeSprite("b", SolidPicture("b", 1, 1, 1, 1, 1), 0, 0);
    Tick();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b"}));
    a->SetEnabled(false);
    a->SetEnabled(true);  // enabled again: now the later one
    Tick();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(SortingTest, CamerasDrawByDepthOnlyTheLayersTheyCullAndWhatTheySee) {
    engine::Layers::Define(8, "Actor");
    auto* world = MakeCamera("SceneCamera");
    world->SetDepth(-1.0f);
    // Every layer but "UI". The interface camera below takes just "UI", so the masks share no
    // layer and no sprite is drawn twice.
    world->SetCullingMask(~engine::Layers::GetMask({"UI"}));
    auto* ui = MakeCamera("Main Camera", 100.0f, 0.0f);
    ui->SetCullingMask(engine::Layers::GetMask({"UI"}));
    ui->SetClearFlags(engine::CameraClearFlags::Nothing);

    MakeSprite("actor", SolidPicture("actor", 1, 1, 9, 9, 9), 1, 1)->GetGameObject().SetLayer(8);
    MakeSprite("button", SolidPicture("button", 1, 1, 9, 9, 9), 100, 0)
        ->GetGameObject()
        .SetLayer(engine::Layers::NameToLayer("UI"));
    // The world camera spans x from -10 to 10 and the interface camera from 90 to 110, so neither
    // sees x = 50.
    MakeSprite("off-screen", SolidPicture("far", 1, 1, 9, 9, 9), 50, 0);
    Tick();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"actor", "button"}));
    const auto& records = m_Device->Records();
    ASSERT_FALSE(records.empty());
    // The frame is cleared, then the world camera clears its viewport; the interface camera does not.
    int clears = 0;
    for (const auto& r : records)
        clears += r.kind == engine::DrawRecord::Kind::Clear;
    EXPECT_EQ(clears, 2);
    engine::Layers::ResetToBuiltIn();
}

TEST_F(SortingTest, ASpriteLandsWhereItsCameraSeesItWithFlipsMirroringTheCorners) {
    MakeCamera("Main Camera");  // 10 pixels a unit, (0, 0) at pixel (100, 50)
    auto* s = MakeSprite("s", SolidPicture("s", 4, 2, 1, 1, 1), 3.0f, 1.0f);
    Tick();
    ASSERT_EQ(m_Device->Records().back().kind, engine::DrawRecord::Kind::Quad);
    // The centre is at pixel (100 + 3 x 10, 50 - 1 x 10) = (130, 40), and 4 x 2 units make 40 x 20
    // pixels, so the area starts at (110, 30).
    const engine::Rect area = m_Device->Records().back().area;
    EXPECT_EQ(area, (engine::Rect{110, 30, 40, 20}));
    s->SetFlipX(true);
    // Twice the width around the same centre: 80 pixels from 130 - 40 = 90. The area's width stays
    // positive despite the flip.
    s->GetTransform().SetLocalScale({2, 1, 1});
    Tick();
    EXPECT_EQ(m_Device->Records().back().area, (engine::Rect{90, 30, 80, 20}));
    const auto corners = s->WorldCorners();
    EXPECT_GT(corners[0].x, corners[1].x) << "mirrored: the picture's left edge is on the right";
}

}  // namespace
