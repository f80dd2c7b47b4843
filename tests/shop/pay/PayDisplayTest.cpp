// The top-up window, both first-purchase offers and the skin-obtained popup drawn in a real window
// on an X server of the test's own (Xvfb), from their templates under assets/ with the placeholder
// art, one picture each in the build folder (tests/shop/pay/display/<name>.png) for a person to look
// at. Skipped, with the reason, only where Xvfb cannot start.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/UIOverlay.h"

#include "data/UserData.h"
#include "net/protocol/SprotoType.h"
#include "shop/ObtainSkinController.h"
#include "shop/PayController.h"
#include "shop/ShopServices.h"
#include "support/VirtualDisplay.h"
#include "ui/Dialogs.h"
#include "ui/LobbyScreenSupport.h"

namespace {

// Renders the shop screens through the real SDL window and saves each as a PNG. SetUp starts a
// virtual display, points the environment at it, builds the lobby and UI and then attaches a
// render system to the engine. The single test fills the user's bag once and hands each screen to
// Shot, which opens it, lets it run for some frames, reads the picture back, saves it and empties
// the layers for the next. The automatic check on content is slight: a picture must not be one
// flat colour.
class PayDisplayTest : public LobbyScreenTest {
protected:
    // Declared before m_Render and so destroyed after it: the window has to go before the X server
    // it is drawn on. TearDown keeps the same order.
    std::unique_ptr<testsupport::VirtualDisplay> m_Display;
    std::unique_ptr<engine::RenderSystem> m_Render;

    void SetUp() override {
        m_Display = std::make_unique<testsupport::VirtualDisplay>();
        // The skip leaves SetUp before the base class is set up, with m_Render still null.
        if (m_Display->Display().empty())
            GTEST_SKIP() << "no virtual display: " << m_Display->Error();
        ::setenv("DISPLAY", m_Display->Display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        LobbyScreenTest::SetUp();
        engine::InstallUI();
        RegisterDialogComponents();
        InstallShopServices();
        DecodeTables();
        std::string error;
        engine::WindowOptions options;
        options.title = "top-up";
        // SDL finds the X server through DISPLAY, so the variable must be set before the window is
        // opened.
        auto device = engine::SdlRenderDevice::OpenWindow(options, &error);
        ASSERT_TRUE(device) << error;
        m_Render = std::make_unique<engine::RenderSystem>(*m_Engine, std::move(device));
    }
    void TearDown() override {
        // googletest calls TearDown even after a skip. m_Render is null then and
        // LobbyScreenTest::SetUp never ran, so its TearDown is passed over as well.
        if (m_Render) {
            // The screens are cleared and one Tick is run while the renderer still exists; only
            // then do the renderer and the UI go.
            ui.ClearAllCommonUI();
            ui.ClearAllUnderUseUI();
            Tick();
            m_Render.reset();
            engine::UninstallUI();
            LobbyScreenTest::TearDown();
        }
        PayController::Instance().Reset();
        m_Display.reset();
    }

    // Opens a screen, advances it by frames steps of a thirtieth of a second and saves what is
    // drawn. 12 frames are 0.4 seconds, 40 about 1.3.
    void Shot(const std::string& name, const std::function<void()>& open, int frames) {
        SCOPED_TRACE(name);
        open();
        for (int i = 0; i < frames; ++i)
            m_Engine->Tick(1.0f / 30.0f);
        // The request is met by the next frame drawn, so a Tick has to come between it and
        // TakeReadBack().
        m_Render->RequestReadBack();
        Tick();
        const auto picture = m_Render->TakeReadBack();
        ASSERT_TRUE(picture);
        const std::filesystem::path out(PAY_SHOTS_DIR);
        std::filesystem::create_directories(out);
        std::string error;
        const std::string file = (out / (name + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*picture, file, &error)) << error;
        // Samples every third pixel in both directions, which is enough to tell a drawn screen
        // from a blank one. Colours are packed without alpha, so pixels differing only in alpha
        // count as one.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture->height; y += 3)
            for (int x = 0; x < picture->width; x += 3) {
                const auto p = picture->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 2u) << "not one flat colour: " << file;
        std::printf("screen picture: %s\n", file.c_str());
        ui.ClearAllUnderUseUI();
        // The Caller node and the skin popup beside it are placed straight on a layer, so both
        // layers are emptied by hand; leftovers would show in the next picture.
        for (const char* order : {UIOrder::normal, UIOrder::popup}) {
            engine::Transform& layer = ui.GetUILayer(order)->GetTransform();
            // Counting upwards relies on destroyed children staying in the list until the Tick
            // below. If they left at once, every second child would be skipped.
            for (std::size_t i = 0; i < layer.ChildCount(); ++i)
                engine::Object::Destroy(&layer.GetChild(i)->GetGameObject());
        }
        Tick();
    }
};

TEST_F(PayDisplayTest, TheTopUpAndOfferScreensAreDrawnAndSaved) {
    UserData& user = UserData::GetInstance();
    auto bag = std::make_shared<UserData::ItemList>();
    // Owning 631 puts one bought slot next to two open ones in the first-sale picture.
    for (const auto& [id, num] : {std::pair{1, 1200}, std::pair{2, 80}, std::pair{631, 1}}) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        bag->push_back(item);
    }
    user.SetUserItem(bag);
    user.SetHastopup(false);
    Shot(
        "topup-diamonds", [&] { ui.ShowUI(UIType::purchase, std::any()); }, 12);
    Shot(
        "topup-coins", [&] { ui.ShowUI(UIType::coin, std::any()); }, 12);
    Shot(
        "firstsale", [&] { ui.ShowUI(UIType::firstsale, std::any()); }, 12);
    Shot(
        "firstrecharge", [&] { ui.ShowUI(UIType::recharge, std::any()); }, 12);
    auto skins = [](std::initializer_list<std::int64_t> ids) {
        ObtainSkinController::ItemList list;
        for (std::int64_t id : ids) {
            auto item = std::make_shared<SprotoType::Item>();
            item->SetId(id);
            item->SetNum(1);
            list.push_back(item);
        }
        return list;
    };
    // The popup goes beside its caller, here a node on the normal layer.
    auto caller = [&] {
        // A new node is made for each picture, because Shot destroys the children of the normal
        // layer when it finishes.
        engine::GameObject* node = engine::GameObject::Create("Caller");
        node->GetTransform().SetParent(&ui.GetUILayer(UIOrder::normal)->GetTransform(), false);
        return node;
    };
    // Nobody confirms the popup here, so no completion is passed. It gets 40 frames where the
    // windows get 12.
    Shot(
        "obtained-skin",
        [&] { ObtainSkinController::ShowObtainedPropsUI(0, skins({630}), caller(), nullptr); }, 40);
    Shot(
        "obtained-weapon",
        [&] { ObtainSkinController::ShowObtainedPropsUI(0, skins({723}), caller(), nullptr); }, 40);
}

}  // namespace

// The X, GL and D-Bus libraries behind the window keep some memory to the end of the process; this
// suite checks pictures, not memory, and leaves without the exit-time leak check.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // _Exit neither flushes the stdio buffers nor runs exit handlers, so output still buffered
    // would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
