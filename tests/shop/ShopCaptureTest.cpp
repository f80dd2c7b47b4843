// The shop's screens drawn headless as a frame draws them and saved as pictures in the build folder
// (tests/shop/shots/<name>.png), so a person can look at them: the weapon, skin and flash-sale tabs,
// the goods detail popup and the flash-sale purchase popup.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"

#include "ShopPictureLoader.h"
#include "ShopScreenSupport.h"
#include "foundation/GlobalManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/GoodsUI.h"
#include "shop/PropsItem.h"
#include "shop/ShopListView.h"

namespace {

// Fixture that runs the shop with pictures loaded from ART_DIR and the UI overlay installed, so
// that a frame can be captured. The countdown timers are shared beyond one test, so they are
// cleared on both sides.
class ShopCaptureTest : public ShopScreenTest {
protected:
    void SetUp() override {
        ShopScreenTest::SetUp();
        // Installed after the base SetUp, so the picture loader is the one in effect when the test
        // makes the shop.
        LoadManager::SetLoadAsset(&m_Pictures);
        engine::InstallUI();
        GlobalManager::TimerInterval().Clear();
    }
    void TearDown() override {
        GlobalManager::TimerInterval().Clear();
        engine::UninstallUI();
        ShopScreenTest::TearDown();
    }
    // Built on the base fixture's loader, which is constructed before this member and destroyed
    // after it.
    ShopPictureLoader m_Pictures{m_Loader, ART_DIR};

    // Draws the frame and saves it; checks that more than the empty canvas shows.
    void Shot(const std::string& name) {
        Tick(12, 0.05f);  // tweens settle, layouts run
        std::string error;
        const auto shot = engine::CaptureScreen(&error);
        // A failed ASSERT leaves just this helper; the calling test goes on with its next picture.
        ASSERT_TRUE(shot) << error;
        const std::filesystem::path out(SHOP_SHOTS_DIR);
        std::filesystem::create_directories(out);
        const std::string file = (out / (name + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
        // Samples every fourth pixel in both directions and packs red, green and blue into one
        // number, leaving alpha out. At least 9 different colours must turn up; the picture is not
        // compared with a stored one.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < shot->height; y += 4)
            for (int x = 0; x < shot->width; x += 4) {
                const auto p = shot->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GT(colours.size(), 8u) << name;
        std::printf("shop picture: %s\n", file.c_str());
    }
};

TEST_F(ShopCaptureTest, TheShopsTabsAndPopupsAreDrawnAndSaved) {
    shoptest::SetBag({{1, 12800}, {2, 366}, {801, 12}, {702, 1}, {619, 1}, {806, 30}});
    auto goods = std::make_shared<UserData::GoodsRecordList>();
    // Good takes the id, the stock left, the currency (1 coins, 2 diamonds) and the base price.
    // Item 730 has stock 0, so the sale picture includes a sold-out tile.
    for (auto g :
         {shoptest::Good(731, 3, 2, 20), shoptest::Good(812, 3, 1, 80), shoptest::Good(730, 0, 1, 100),
          shoptest::Good(806, 2, 2, 5), shoptest::Good(801, 3, 1, 50), shoptest::Good(732, 1, 2, 60)})
        goods->push_back(g);
    UserData::GetInstance().SetGoodsList(goods);

    engine::GameObject* shopUI = Make("ShopUI");
    Tick();
    auto* list = shop::Find<ShopListView>(shopUI->GetTransform(), "Panel/Scroll View");
    ASSERT_NE(list, nullptr);
    auto tab = [&](const char* name) {
        return shop::Find<engine::Toggle>(shopUI->GetTransform(), std::string("Panel/") + name);
    };
    tab("Toggle_Skin")->SetIsOn(true);
    Shot("shop-skins");
    tab("Toggle_Weapon")->SetIsOn(true);
    Shot("shop-weapons");

    list->ShowGoodsUI(702, false);
    Shot("goods-detail-fragments");
    engine::Object::Destroy(shopUI->GetTransform().Find("Panel/GoodsUI(Clone)") != nullptr
                                ? &shopUI->GetTransform().Find("Panel/GoodsUI(Clone)")->GetGameObject()
                                : nullptr);
    // Lets the destroyed popup go before the next one opens under the same name, since Find goes
    // by name.
    Tick();
    // Set directly instead of through the skin tab, so the weapon tab stays lit behind the skin's
    // popup.
    list->GoodsType = ItemType::SKIN;
    list->ShowGoodsUI(628, false);
    Shot("goods-detail-skin");
    engine::Object::Destroy(&shopUI->GetTransform().Find("Panel/GoodsUI(Clone)")->GetGameObject());
    Tick();

    tab("Toggle_New")->SetIsOn(true);
    // Fixed texts keep the picture independent of a server reply and of the clock.
    list->lab_refreshNum->SetText("8/10");
    list->lab_refreshPrice->SetText("10钻石");
    list->lab_time->SetText("04:30:00");
    Shot("shop-flash-sale");
    const engine::Transform& panel = list->newGoods->GetTransform();
    PropsItem* fragments = nullptr;
    // The tile is found by its item id, not by position; children without a PropsItem are passed
    // over.
    for (std::size_t i = 0; i < panel.ChildCount(); ++i)
        if (auto* t = panel.GetChild(i)->GetGameObject().GetComponent<PropsItem>())
            if (t->ItemId == 801)
                fragments = t;
    ASSERT_NE(fragments, nullptr);
    fragments->onClick(nullptr);
    Tick();
    auto* popup = shopUI->GetTransform().Find("Panel/propsUI(Clone)");
    ASSERT_NE(popup, nullptr);
    // Raises the quantity to 2. With 3 in stock and a base price of 50 the popup then asks 50 + 75
    // = 125 coins.
    popup->GetGameObject().GetComponent<PropsUI>()->bt_add->onClick.Invoke();
    Shot("flash-sale-purchase");
}

}  // namespace
