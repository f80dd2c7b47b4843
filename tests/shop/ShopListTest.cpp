// The shop screen's lists, tabs and taps, and the flash-sale panel with its tiles, purchase popup
// prices and countdown.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "ShopScreenSupport.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/GoodsUI.h"
#include "shop/PropsItem.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"

namespace {

// Turns a UTC calendar time into milliseconds since 1970. timegm ignores the TZ setting, where
// mktime would shift the result once the countdown test changes the zone. tm counts years from
// 1900 and months from 0, so December 2026 is stored as 126 and 11.
std::int64_t UtcMs(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

// Fixture for tests that open the whole shop screen and drive it through its toggles, pointer
// events and buttons. The goods list and the timers are shared state that outlives a screen, so
// both are reset before each test; a list left by an earlier test would otherwise fill the flash
// sale on opening.
class ShopListTest : public ShopScreenTest {
protected:
    void SetUp() override {
        ShopScreenTest::SetUp();
        UserData::GetInstance().SetGoodsList(nullptr);
        GlobalManager::TimerInterval().Clear();
    }
    void TearDown() override {
        GlobalManager::TimerInterval().Clear();
        ShopScreenTest::TearDown();
    }
    // The shop screen, started.
    engine::GameObject* OpenShop() {
        engine::GameObject* shopUI = Make("ShopUI");
        Tick();
        return shopUI;
    }
    ShopListView* List(engine::GameObject* shopUI) {
        return shop::Find<ShopListView>(shopUI->GetTransform(), "Panel/Scroll View");
    }
    engine::Toggle* Tab(engine::GameObject* shopUI, const char* name) {
        return shop::Find<engine::Toggle>(shopUI->GetTransform(), std::string("Panel/") + name);
    }
    // Turns the tab on (through another one when it is on already).
    void ShowTab(engine::GameObject* shopUI, const char* name) {
        // Setting a toggle that is already on changes nothing, so it has to go off first.
        // Toggle_Pendant suits the detour because it leaves the goods type and the lists as they
        // were.
        if (Tab(shopUI, name)->IsOn())
            Tab(shopUI, "Toggle_Pendant")->SetIsOn(true);
        Tab(shopUI, name)->SetIsOn(true);
    }
    // Counts tiles by their own active flag, not by whether a parent hides them. Tiles of a hidden
    // list therefore still count, and an empty reference counts as not shown.
    static std::size_t Shown(const std::vector<engine::Ref<engine::GameObject>>& tiles) {
        std::size_t n = 0;
        for (const auto& t : tiles)
            n += t && t->ActiveSelf() ? 1 : 0;
        return n;
    }
    // Records log output for the length of a test, so that a test can check for a warning.
    engine::LogCapture log;
};

TEST_F(ShopListTest, OpensOnTheFlashSaleWhateverTheTemplateToggle) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GoodsType, ItemType::FRAGMENT);
    // The tab lit is the list shown, so a tap on the weapon tab turns it on and shows the weapons.
    EXPECT_TRUE(Tab(shopUI, "Toggle_New")->IsOn());
    EXPECT_FALSE(Tab(shopUI, "Toggle_Weapon")->IsOn());
    EXPECT_EQ(shop::Find<engine::Text>(Tab(shopUI, "Toggle_New")->GetTransform(), "Label")->Color(),
              (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(shop::Find<engine::Text>(Tab(shopUI, "Toggle_Weapon")->GetTransform(), "Label")->Color(),
              (engine::Color{90.0f / 255, 90.0f / 255, 90.0f / 255, 1}));
    // A list's tiles are built when its tab is first shown, so opening on the flash sale creates
    // no weapon tiles.
    EXPECT_TRUE(list->weapon_tiles.empty());
    EXPECT_EQ(Requests("Prefabs/UI/Shop/DiamondBar.prefab"), 1);
    EXPECT_NE(shopUI->GetTransform().Find("DiamondBar(Clone)"), nullptr);
    Tab(shopUI, "Toggle_Weapon")->SetIsOn(true);
    EXPECT_EQ(list->GoodsType, ItemType::WEAPON);
    EXPECT_TRUE(list->GetGameObject().ActiveSelf()) << "the weapon list replaces the flash sale";
    EXPECT_FALSE(Tab(shopUI, "Toggle_New")->IsOn());
}

TEST_F(ShopListTest, TabsSwitchListsAndBuildEachOnce) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    // The expected counts come from the same tables the shop reads, not from fixed numbers, so
    // adding sample rows does not break the test. Weapons from id 750 up are not listed.
    std::size_t weapons = 0;
    for (const auto& w : GameConfigManager::GetInstance().GetWeaponData())
        weapons += w->Id() < 750 ? 1 : 0;
    const std::size_t skins = ShopListView::LoadDataList(1).size();
    ASSERT_GT(weapons, 0u);
    ASSERT_GT(skins, 0u);

    // The steps run in order on one screen, so each row also depends on the rows before it. Gifts
    // changes the type but leaves the weapon tiles showing, and Pendant changes nothing. The flash
    // sale hides the list object as a whole, while the skin tiles under it keep their own active
    // flag, hence skins in the last row.
    const struct {
        const char* tab;
        ItemType type;
        bool listShown;
        std::size_t weaponShown, skinShown;
    } steps[] = {
        {"Toggle_Skin", ItemType::SKIN, true, 0, skins},
        {"Toggle_Weapon", ItemType::WEAPON, true, weapons, 0},
        {"Toggle_Gifts", ItemType::GIFTS, true, weapons, 0},
        {"Toggle_Skin", ItemType::SKIN, true, 0, skins},
        {"Toggle_Pendant", ItemType::SKIN, true, 0, skins},
        {"Toggle_New", ItemType::FRAGMENT, false, 0, skins},
    };
    for (const auto& s : steps) {
        Tab(shopUI, s.tab)->SetIsOn(true);
        EXPECT_EQ(list->GoodsType, s.type) << s.tab;
        EXPECT_EQ(list->GetGameObject().ActiveSelf(), s.listShown) << s.tab;
        EXPECT_EQ(list->newGoods->ActiveSelf(), !s.listShown) << s.tab;
        EXPECT_EQ(Shown(list->weapon_tiles), s.weaponShown) << s.tab;
        EXPECT_EQ(Shown(list->skin_tiles), s.skinShown) << s.tab;
    }
    EXPECT_EQ(list->weapon_tiles.size(), weapons) << "built once";
    EXPECT_EQ(list->skin_tiles.size(), skins) << "built once";
    // Tile i and weaponId[i] must describe the same weapon, because a tap on a tile is checked
    // against the id at that index.
    for (std::size_t i = 0; i < list->weapon_tiles.size(); ++i)
        EXPECT_EQ(list->weapon_tiles[i]->GetComponent<RowItem>()->ItemID, list->weaponId[i]);
    auto* on = shop::Find<engine::Text>(Tab(shopUI, "Toggle_New")->GetTransform(), "Label");
    auto* off = shop::Find<engine::Text>(Tab(shopUI, "Toggle_Skin")->GetTransform(), "Label");
    EXPECT_EQ(on->Color(), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(off->Color(), (engine::Color{90.0f / 255, 90.0f / 255, 90.0f / 255, 1}));
}

TEST_F(ShopListTest, ATabShownAgainBeforeItsTilesArriveBuildsNothingMore) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    // From here on loads wait until ReleaseAll. The screen itself was opened before, so its own
    // parts are already in place.
    m_Loader.Synchronous = false;
    std::size_t weapons = 0;
    for (const auto& w : GameConfigManager::GetInstance().GetWeaponData())
        weapons += w->Id() < 750 ? 1 : 0;
    const std::size_t skins = ShopListView::LoadDataList(1).size();
    // Shows the skins three times and the weapons twice while no tile has arrived. If a list were
    // judged unbuilt by its lack of tiles, each visit would ask for it again; the pending count
    // below allows one request per tile.
    for (const char* tab : {"Toggle_Skin", "Toggle_Weapon", "Toggle_Skin", "Toggle_Weapon", "Toggle_Skin"})
        Tab(shopUI, tab)->SetIsOn(true);
    EXPECT_EQ(m_Loader.PendingCount(), skins + weapons) << "each list asked for once";
    m_Loader.ReleaseAll();
    EXPECT_EQ(list->weapon_tiles.size(), weapons);
    EXPECT_EQ(list->weaponId.size(), weapons);
    EXPECT_EQ(list->skin_tiles.size(), skins);
    EXPECT_EQ(Shown(list->weapon_tiles), 0u)
        << "weapon tiles that arrive while the skin tab shows stay hidden";
    EXPECT_EQ(Shown(list->skin_tiles), list->skin_tiles.size());
}

TEST_F(ShopListTest, ShowingATabAgainRenewsOwnedMarks) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    ShowTab(shopUI, "Toggle_Weapon");
    // Index 14 is the fifteenth weapon. The two ASSERTs tie it to id 715, so a change in the
    // sample rows stops the test here instead of failing on a puzzling price.
    const std::size_t i = 14;
    ASSERT_GT(list->weaponId.size(), i);  // weapon 715, 3000 coins
    ASSERT_EQ(list->weaponId[i], 715);
    EXPECT_EQ(TextOf(list->weapon_tiles[i].Get(), "count_bg/Text"), "3000");
    // The bag changes after the tiles were built. Leaving the tab and coming back must swap the
    // price for the owned text on the existing tile, without a rebuild.
    shoptest::SetBag({{1, 0}, {715, 1}});
    Tab(shopUI, "Toggle_Skin")->SetIsOn(true);
    Tab(shopUI, "Toggle_Weapon")->SetIsOn(true);
    EXPECT_EQ(TextOf(list->weapon_tiles[i].Get(), "count_bg/Text"), "已拥有");
}

TEST_F(ShopListTest, WeaponListStopsAtTheFirstIdOf750) {
    // The sample table ends below 750; the rule is the walk's stop, checked on the lookup itself.
    std::vector<std::int32_t> ids;
    for (const auto& w : GameConfigManager::GetInstance().GetWeaponData()) {
        // Stops the walk instead of skipping the row: a smaller id after the first one of 750 or
        // more would be left out too. Counting ids below 750, as other tests do, gives the same
        // result as long as no such row exists.
        if (w->Id() >= 750)
            break;
        ids.push_back(w->Id());
    }
    engine::GameObject* shopUI = OpenShop();
    ShowTab(shopUI, "Toggle_Weapon");
    EXPECT_EQ(List(shopUI)->weaponId, ids);
}

TEST_F(ShopListTest, TapOpensTheDetailOnlyWithinSixUnitsVertically) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    ShowTab(shopUI, "Toggle_Weapon");
    ASSERT_GT(list->weapon_tiles.size(), 1u);
    engine::GameObject* tile = list->weapon_tiles[1].Get();
    engine::GameObject* child = shop::Child(tile->GetTransform(), "count_bg");
    engine::GameObject* grandchild = shop::Child(tile->GetTransform(), "count_bg/Text");
    // A tap counts when the object under the released pointer is a tile or a direct child of one;
    // a grandchild is one level too deep. Vertical travel of 6 still opens the detail and 7 in
    // either direction does not, so scrolling the list opens nothing. Sideways travel does not
    // matter.
    const struct {
        const char* name;
        engine::GameObject* over;
        engine::Vector2 move;
        int opened;
    } cases[] = {
        {"on the tile", tile, {0, 0}, 1},
        {"on a child", child, {0, 0}, 1},
        {"on a grandchild", grandchild, {0, 0}, 0},
        {"drag 7 up", tile, {0, 7}, 0},
        {"drag 7 down", tile, {0, -7}, 0},
        {"sideways with 6 up", tile, {120, 6}, 1},
        {"nothing under the pointer", nullptr, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        // Requests keeps a running total over the test, so each case compares the count before and
        // after its own tap.
        const int before = Requests(ShopListView::kGoodsUI);
        engine::PointerEventData down;
        down.position = {400, 300};
        list->OnClickDown(down);
        engine::PointerEventData up;
        up.position = {400 + c.move.x, 300 + c.move.y};
        // The tap is decided by what lies under the pointer on release; the press supplies just
        // the starting position.
        up.pointerCurrentRaycast.gameObject = c.over;
        list->OnClickUp(up);
        EXPECT_EQ(Requests(ShopListView::kGoodsUI) - before, c.opened) << c.name;
    }
    engine::Transform* popup = shopUI->GetTransform().Find("Panel/GoodsUI(Clone)");
    ASSERT_NE(popup, nullptr) << "under the shop panel";
    EXPECT_EQ(popup->GetGameObject().GetComponent<GoodsUI>()->ItemID, list->weaponId[1]);
}

TEST_F(ShopListTest, FlashSaleTilesAndRefills) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    auto goods = std::make_shared<UserData::GoodsRecordList>();
    for (auto g : {shoptest::Good(731, 3, 2, 20), shoptest::Good(812, 2, 1, 80),
                   shoptest::Good(730, 0, 1, 100), shoptest::Good(806, 4, 2, 5)})
        goods->push_back(g);
    UserData::GetInstance().SetGoodsList(goods);
    list->UpdateNewSale();
    list->UpdateNewSale();  // a second fill replaces the first
    Tick();
    ASSERT_EQ(list->SaleTileCount(), 4u);
    const engine::Transform& panel = list->newGoods->GetTransform();
    std::vector<PropsItem*> tiles;
    // Tiles of the replaced fill may still be children of the panel until they are gone, so
    // destroyed ones are skipped. The vector keeps child order, which the positions below rely on.
    for (std::size_t i = 0; i < panel.ChildCount(); ++i)
        if (auto* t = panel.GetChild(i)->GetGameObject().GetComponent<PropsItem>())
            if (!t->GetGameObject().IsDestroyed())
                tiles.push_back(t);
    ASSERT_EQ(tiles.size(), 4u);
    // Three tiles to a row, 333 apart, with rows 262 apart (153 down to -109). The fourth tile
    // wraps to the first column of the second row.
    const engine::Vector2 at[] = {{-333, 153}, {0, 153}, {333, 153}, {-333, -109}};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(engine::GetRectTransform(tiles[k]->GetGameObject())->AnchoredPosition(), at[k]) << k;
    EXPECT_EQ(tiles[0]->Title, "银斧头");
    EXPECT_EQ(tiles[0]->ImgPath, "Textures/ui/common/axe/Silver_axe_0.png");
    EXPECT_FALSE(tiles[0]->IsFragment);
    EXPECT_EQ(tiles[1]->Title, "骰子碎片");
    EXPECT_EQ(tiles[1]->ImgPath, "Textures/ui/debris/shaizi.png");
    EXPECT_TRUE(tiles[1]->IsFragment);
    // Stock 0 shows in three ways: the stock text, the sold-out mark, and a picture that no longer
    // catches the pointer, so a tap does not reach the tile.
    EXPECT_EQ(TextOf(&tiles[2]->GetGameObject(), "count_bg/Text"), "库存: 0");
    EXPECT_TRUE(ActiveOf(&tiles[2]->GetGameObject(), "img_sellout"));
    EXPECT_FALSE(shop::Find<engine::Image>(tiles[2]->GetTransform(), "propsImg/Image")->RaycastTarget());
    EXPECT_TRUE(list->newGoods->ActiveSelf());
    EXPECT_FALSE(list->GetGameObject().ActiveSelf());
}

TEST_F(ShopListTest, LateTilesOfAnEarlierFillAreDropped) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    auto goods = std::make_shared<UserData::GoodsRecordList>();
    for (auto g :
         {shoptest::Good(731, 3, 2, 20), shoptest::Good(812, 2, 1, 80), shoptest::Good(730, 1, 1, 100)})
        goods->push_back(g);
    UserData::GetInstance().SetGoodsList(goods);
    // Both fills are asked for before any tile arrives, so the tiles of the first come in after
    // the second has begun. Three must remain; counting both fills would give 6.
    m_Loader.Synchronous = false;
    list->UpdateNewSale();
    list->UpdateNewSale();
    m_Loader.ReleaseAll();
    EXPECT_EQ(list->SaleTileCount(), 3u);
}

TEST_F(ShopListTest, SaleGoodsOutsideTheListTakeTheItemTable) {
    engine::GameObject* shopUI = OpenShop();
    // Item 702 is outside the sale's own goods, so its picture comes from the item table and a
    // warning is logged, but the tile still gets a usable look.
    const ShopListView::SaleLook weapon = List(shopUI)->LookOf(702);
    EXPECT_EQ(weapon.path, "Textures/ui/weapon/lanqiu.png");
    EXPECT_FALSE(weapon.isFragment);
    // Fragments count from 801 (818 gives 17) and axes from 730 (732 gives 2), while other ids
    // give -1. The two ranges overlap, so an index alone does not tell a fragment from an axe.
    EXPECT_EQ(ShopListView::getPropsIndex(801), 0);
    EXPECT_EQ(ShopListView::getPropsIndex(818), 17);
    EXPECT_EQ(ShopListView::getPropsIndex(732), 2);
    EXPECT_EQ(ShopListView::getPropsIndex(900), -1);
    EXPECT_EQ(ShopListView::getPropsIndex(8), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "item 702 is not one of the sale's goods"));
}

TEST_F(ShopListTest, PaidRefreshCountsAndPrices) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    EXPECT_EQ(ShopListView::getRefreshPrice(10), 0);
    // The argument is the number of refreshes already used, 0 to 9, and picks the price row. At 10
    // none is left and the price is 0, which does not mean a free refresh.
    for (std::int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(ShopListView::getRefreshPrice(n), tables.GetIncrementDataByType(n, false)->Money()) << n;
    // All ten used: a click shows the toast and disables the button, nothing is sent.
    list->lab_refreshNum->SetText("0/10");
    list->onClickRefresh();
    EXPECT_FALSE(list->bt_refresh->Interactable());
    EXPECT_EQ(list->REFRESH_COUNT, 0);
    // Too few diamonds for the next price: the shortage popup, under the shop panel.
    list->lab_refreshNum->SetText("7/10");
    // 7 of 10 left means 3 used, so the next price is the one for 3. The bag holds one diamond
    // less than that, the closest amount that must still be refused.
    shoptest::SetBag({{2, ShopListView::getRefreshPrice(3) - 1}});
    list->onClickRefresh();
    // The earlier click had disabled the button; a click with refreshes left turns it on again
    // even though the purchase fails.
    EXPECT_TRUE(list->bt_refresh->Interactable());
    EXPECT_EQ(list->REFRESH_COUNT, 7);
    EXPECT_NE(shopUI->GetTransform().Find("Panel/CurrencyShortageUI(Clone)"), nullptr);
}

TEST_F(ShopListTest, CountdownFromTheServerTimeInTheZoneOfThatInstant) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv runs, because the pointer from getenv may no longer be valid once the
    // environment changes.
    const std::string savedTz = saved != nullptr ? saved : "";
    setenv("TZ", "Europe/London", 1);  // in 1970 one hour ahead of UTC all year; in winter now equal
    tzset();
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    // The countdown runs to the next local 00:00, 06:00, 12:00 or 18:00. From 07:30 to 12:00 is
    // 04:30:00, and exactly 18:00 shows a full 06:00:00, not zero. In summer 06:30 UTC is 07:30
    // local. A winter stamp read with the 1970 offset would be an hour late and show 03:30:00,
    // which the first case would catch.
    const struct {
        std::int64_t stamp;
        const char* shown;
    } cases[] = {
        {UtcMs(2026, 12, 18, 7, 30, 0), "04:30:00"},  // winter: local = UTC
        {UtcMs(2026, 12, 18, 18, 0, 0), "06:00:00"},
        {UtcMs(2026, 12, 18, 23, 59, 59), "00:00:01"},
        {UtcMs(2026, 7, 1, 6, 30, 0), "04:30:00"},  // summer: 07:30 local
    };
    for (const auto& c : cases) {
        list->onRefreshTime(c.stamp);
        EXPECT_EQ(list->lab_time->GetText(), c.shown) << c.stamp;
        EXPECT_EQ(GlobalData::ServerTime, c.stamp);
    }
    EXPECT_EQ(GlobalManager::TimerInterval().TimerDic.size(), 1u) << "one countdown timer, not one per reply";
    list->onRefreshTime(UtcMs(2026, 12, 18, 23, 59, 59));
    // Each Update(1000) is one second. Zero stays visible for a full second, then the next period
    // starts at 06:00:00 and counts down from there.
    GlobalManager::TimerInterval().Update(1000);
    EXPECT_EQ(list->lab_time->GetText(), "00:00:00");
    GlobalManager::TimerInterval().Update(1000);
    EXPECT_EQ(list->lab_time->GetText(), "06:00:00");
    GlobalManager::TimerInterval().Update(1000);
    EXPECT_EQ(list->lab_time->GetText(), "05:59:59");
    // The timer list is shared and outlives the screen, so a countdown left in it would go on
    // running for a list that has been destroyed.
    engine::Object::Destroy(shopUI);
    Tick();
    EXPECT_TRUE(GlobalManager::TimerInterval().TimerDic.empty()) << "closing the shop removes the countdown";
    // Puts the zone back for the tests that follow, and keeps an unset TZ apart from an empty one.
    // A failed EXPECT does not leave the test, so this is still reached; an ASSERT above would
    // skip it.
    if (saved != nullptr)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(ShopListTest, FlashSalePricesRiseByUnitAndNeverGoBelowZero) {
    // Base price 100, buying 1 to 3 units, by stock left.
    const struct {
        // With stock s the first unit costs (5 - s) / 2 times the base, and each further unit half
        // a base more. Stock 2 gives 1.5 + 2 + 2.5 = 6 times, or 600 for three. A negative unit
        // counts as 0 by itself and does not reduce the others: at stock 6 the units are -0.5, 0
        // and 0.5 times, so three cost 50 and not 0.
        std::int64_t stock;
        std::int64_t one, two, three;
    } cases[] = {
        {1, 200, 450, 750},  // units 3, 4, 5 of the rule: 2, 2.5, 3 times
        {2, 150, 350, 600}, {3, 100, 250, 450}, {4, 50, 150, 300},
        {5, 0, 50, 150},    {6, 0, 0, 50},  // the unit before is -0.5 times: counted as free
        {7, 0, 0, 0},       {8, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PropsUI::PurchasePrice(c.stock, 100, 1), c.one) << c.stock;
        EXPECT_EQ(PropsUI::PurchasePrice(c.stock, 100, 2), c.two) << c.stock;
        EXPECT_EQ(PropsUI::PurchasePrice(c.stock, 100, 3), c.three) << c.stock;
    }
    // Stock 2 makes the first unit 1.5 times the base. Rounding halves up would give 11 here, but
    // 8 in the next line as well, so it is this case that tells the two roundings apart.
    EXPECT_EQ(PropsUI::PurchasePrice(2, 7, 1), 10) << "10.5 rounds to the even 10";
    EXPECT_EQ(PropsUI::PurchasePrice(2, 5, 1), 8) << "7.5 rounds to the even 8";
    // A quantity of zero or less costs nothing instead of giving a negative price.
    EXPECT_EQ(PropsUI::PurchasePrice(3, 100, 0), 0);
    EXPECT_EQ(PropsUI::PurchasePrice(3, 100, -2), 0);
}

TEST_F(ShopListTest, PurchasePopupQuantityAndPriceTexts) {
    engine::GameObject* shopUI = OpenShop();
    ShopListView* list = List(shopUI);
    auto goods = std::make_shared<UserData::GoodsRecordList>();
    goods->push_back(shoptest::Good(801, 3, 1, 100));
    goods->push_back(shoptest::Good(731, 1, 2, 20));
    UserData::GetInstance().SetGoodsList(goods);
    shoptest::SetBag({{801, 12}});
    list->UpdateNewSale();
    // Taps the k-th sale tile and returns its popup, or null when none opened. The popup is found
    // by name, so an earlier one must be destroyed before the next call.
    auto open = [&](std::size_t k) -> PropsUI* {
        std::vector<PropsItem*> tiles;
        const engine::Transform& panel = list->newGoods->GetTransform();
        for (std::size_t i = 0; i < panel.ChildCount(); ++i)
            if (auto* t = panel.GetChild(i)->GetGameObject().GetComponent<PropsItem>())
                tiles.push_back(t);
        tiles[k]->onClick(nullptr);
        Tick();  // the popup wires itself one frame later
        engine::Transform* popup = shopUI->GetTransform().Find("Panel/propsUI(Clone)");
        return popup != nullptr ? popup->GetGameObject().GetComponent<PropsUI>() : nullptr;
    };
    PropsUI* ui = open(0);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->lab_title->GetText(), "篮球碎片");
    EXPECT_EQ(ui->lab_describe->GetText(), "集齐后可合成相对应的武器");
    EXPECT_EQ(ui->lab_stock->GetText(), "库存: 3");
    // Pieces held against the price of the weapon that the fragment belongs to.
    EXPECT_EQ(TextOf(&ui->GetGameObject(), "propsBg/propsImg/count_bg/Text"), "12/30");
    // The clicks build on each other, starting from a quantity of 1. With 3 in stock and a base of
    // 100 the units cost 100, 150 and 200, so the totals are 100, 250 and 450. The reduce button
    // is off at 1 and the add button at the full stock.
    const struct {
        bool add;
        const char* num;
        const char* price;
        bool reduce, more;
    } clicks[] = {
        {true, "2", "250金币", true, true},
        {true, "3", "450金币", true, false},
        {false, "2", "250金币", true, true},
        {false, "1", "100金币", false, true},
    };
    EXPECT_EQ(ui->lab_price->GetText(), "100金币");
    EXPECT_FALSE(ui->bt_reduce->Interactable());
    for (const auto& c : clicks) {
        (c.add ? ui->bt_add : ui->bt_reduce)->onClick.Invoke();
        EXPECT_EQ(ui->lab_buynum->GetText(), c.num);
        EXPECT_EQ(ui->lab_price->GetText(), c.price) << c.num;
        EXPECT_EQ(ui->bt_reduce->Interactable(), c.reduce) << c.num;
        EXPECT_EQ(ui->bt_add->Interactable(), c.more) << c.num;
    }
    engine::Object::Destroy(&ui->GetGameObject());
    Tick();
    PropsUI* single = open(1);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->bt_reduce->Interactable()) << "stock 1: both quantity buttons off";
    EXPECT_FALSE(single->bt_add->Interactable());
    // The last one in stock costs twice its base price of 20.
    EXPECT_EQ(single->lab_price->GetText(), "40钻石");
    EXPECT_FALSE(ActiveOf(&single->GetGameObject(), "propsBg/propsImg/count_bg")) << "no progress for an axe";
}

TEST_F(ShopListTest, PurchaseWithTooLittleCurrencyOpensTheShortagePopup) {
    engine::GameObject* shopUI = OpenShop();
    auto* panel = shopUI->GetTransform().Find("Panel");
    engine::GameObject* popup = Make("propsUI");
    popup->GetTransform().SetParent(panel, false);
    auto* ui = popup->AddComponent<PropsUI>();
    // The data is set before the Tick, because the popup wires itself one frame after it is made.
    ui->onSetData(0, shoptest::Good(731, 2, 2, 20), "银斧头", "", "", false);
    Tick();
    // The price is 1.5 * 20 = 30, since 2 are in stock. 29 covers the base price but not this one,
    // so a check against the base alone would wrongly let the purchase through.
    shoptest::SetBag({{2, 29}});  // the first of 2 units costs 30
    ui->onClickPurchase();
    EXPECT_NE(panel->Find("CurrencyShortageUI(Clone)"), nullptr);
    EXPECT_NE(panel->Find("propsUI(Clone)"), nullptr) << "the purchase popup stays";
}

}  // namespace

namespace {

// Uses no fixture and opens no screen, so it loads the sample tables itself. Currencies, axes and
// fragments give a picture path; for the last two ids the answer is an empty string.
TEST(PropsUITest, PictureOfAnItemForTheConversion) {
    shoptest::LoadSampleTables();
    const struct {
        std::int32_t id;
        const char* path;
    } cases[] = {
        {1, "Textures/ui/mall/gold.png"},
        {2, "Textures/ui/mall/diamond.png"},
        {730, "Textures/ui/common/axe/Iron_axe_0.png"},
        {731, "Textures/ui/common/axe/Silver_axe_0.png"},
        {732, "Textures/ui/common/axe/Golden_axe_0.png"},
        {801, "Textures/ui/debris/lanqiu.png"},
        {701, ""},
        {424242, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropsUI::onGetTextureByID(c.id), c.path) << c.id;
}

}  // namespace
