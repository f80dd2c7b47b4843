// Debug lines: drawn by every camera over its renderers for as long as they last, in game time.
#include <gtest/gtest.h>

#include "engine/render/DebugLines.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"

#include "RenderTestSupport.h"

namespace {

class DebugLinesTest : public RenderTest {
public:
    DebugLinesTest() {
        engine::DebugLines::Clear();
        auto device = std::make_unique<engine::NullRenderDevice>(200, 100);
        device->SetRecording(true);
        m_Device = device.get();
        m_System = std::make_unique<engine::RenderSystem>(*m_Engine, std::move(device));
    }
    ~DebugLinesTest() override {
        m_System.reset();
        engine::DebugLines::Clear();
    }

    // The lines drawn in the last frame (their colours' red channel tells them apart), and whether
    // every one came after every picture.
    std::vector<engine::DrawRecord> Lines(bool* afterPictures = nullptr) const {
        std::vector<engine::DrawRecord> lines;
        bool after = true;
        for (const auto& r : m_Device->Records()) {
            if (r.kind == engine::DrawRecord::Kind::Line)
                lines.push_back(r);
            else if (r.kind == engine::DrawRecord::Kind::Quad && !lines.empty())
                after = false;
        }
        if (afterPictures)
            *afterPictures = after;
        return lines;
    }

    engine::NullRenderDevice* m_Device = nullptr;
    std::unique_ptr<engine::RenderSystem> m_System;
};

TEST_F(DebugLinesTest, LinesAreDrawnOverTheWorldUntilTheirTimeIsOver) {
    MakeCamera("Main Camera");
    MakeSprite("ground", SolidPicture("ground", 4, 2, 0, 255, 0), 0.0f, 0.0f);
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    engine::DebugLines::DrawLine({-5, 0, 0}, {5, 0, 0}, red, 1.0f);
    engine::DebugLines::DrawLine({0, -2, 0}, {0, 2, 0}, blue);  // the next frame only

    // Frames of 0.25 s: the red line lasts four of them, the blue one the first.
    struct Case {
        const char* frame;
        std::size_t lines;
    };
    const Case cases[] = {{"0.25 s", 2}, {"0.5 s", 1}, {"0.75 s", 1}, {"1 s", 1}, {"1.25 s", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Tick(1, 0.25f);
        bool afterPictures = false;
        const auto lines = Lines(&afterPictures);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_TRUE(afterPictures);
        if (c.lines == 0)
            continue;
        // World (-5, 0)..(5, 0) at 10 pixels a unit around the screen's middle.
        EXPECT_EQ(lines[0].color, red);
        EXPECT_EQ(lines[0].area, (engine::Rect{50, 50, 100, 0}));
        if (c.lines == 2) {
            EXPECT_EQ(lines[1].color, blue);
            EXPECT_EQ(lines[1].area, (engine::Rect{100, 30, 0, 40}));
        }
    }
    EXPECT_TRUE(engine::DebugLines::Lines().empty());
}

TEST_F(DebugLinesTest, ANegativeDurationCountsAsNone) {
    MakeCamera("Main Camera");
    engine::DebugLines::DrawLine({0, 0, 0}, {1, 1, 0}, {1, 1, 1, 1}, -3.0f);
    Tick(1, 0.25f);
    EXPECT_EQ(Lines().size(), 1u);
    Tick(1, 0.25f);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
