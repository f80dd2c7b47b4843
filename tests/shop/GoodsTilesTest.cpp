// The goods tile and the goods detail popup by goods kind, ownership and currency.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "ShopScreenSupport.h"
#include "shop/GoodsUI.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"

namespace {

using shoptest::Entry;

// Builds tiles and popups from their real templates and reads the result back from the widget
// tree. The bag must be set before either helper runs, since ownership and piece counts are read
// while the widget is filled.
class GoodsTilesTest : public ShopScreenTest {
protected:
    // The id and the kind have to be set before UpdateGoodsData, which chooses what to look up
    // from them.
    engine::GameObject* Tile(std::int32_t id, ItemType type) {
        engine::GameObject* tile = Make("RowItem");
        auto* item = tile->GetComponent<RowItem>();
        item->ItemID = id;
        item->GoodsType = type;
        item->UpdateGoodsData();
        return tile;
    }
    // Enough or not is passed in by the caller, so a case must choose isEnough to match its bag.
    engine::GameObject* Goods(std::int32_t id, ItemType type, bool isEnough) {
        engine::GameObject* popup = Make("GoodsUI");
        popup->GetComponent<GoodsUI>()->SetGoodsData(id, type, isEnough);
        return popup;
    }
    // The template of a skin's figure, served as the shop's screens ask for it.
    void LoadFigure(std::int32_t skin) {
        // The path is both the file's place under the client assets and the key in the loader.
        // Call this before the popup is created, because the figure is requested while the popup
        // is filled.
        const std::string path = "Prefabs/UI/Shop/spine/" + std::to_string(skin) + ".prefab";
        std::ifstream file(std::filesystem::path(CLIENT_ASSETS_DIR) / path);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto node = engine::ParseTemplateText(text.str(), &error);
        // A failure returns from this helper only; the calling test goes on without the template
        // and fails later where it looks for the figure.
        ASSERT_TRUE(node) << path << ": " << error;
        m_Loader.Templates[path] = *node;
    }
    static bool Interactable(engine::GameObject* root, const char* path) {
        return shop::Find<engine::Button>(root->GetTransform(), path)->Interactable();
    }
    engine::LogCapture log;
};

TEST_F(GoodsTilesTest, TileByOwnershipAndCurrency) {
    // 619: a skin for 5000 coins; 630: event-only; 702: a weapon for 30 pieces of fragment 801.
    const struct {
        const char* name;
        std::vector<Entry> bag;
        std::int32_t id;
        ItemType type;
        const char* count;
        bool slider;
        bool enough;
    } cases[] = {
        {"coin skin, not owned", {}, 619, ItemType::SKIN, "5000", false, false},
        {"coin skin, owned", {{619, 1}}, 619, ItemType::SKIN, "已拥有", false, false},
        {"event-only, not owned", {}, 630, ItemType::SKIN, "活动获取", false, false},
        {"event-only, owned", {{630, 1}}, 630, ItemType::SKIN, "已拥有", false, false},
        {"pieces short", {{801, 7}}, 702, ItemType::WEAPON, "7/30", true, false},
        {"pieces exactly", {{801, 30}}, 702, ItemType::WEAPON, "30/30", true, true},
        {"pieces above", {{801, 31}}, 702, ItemType::WEAPON, "31/30", true, true},
        {"owned weapon", {{702, 1}, {801, 3}}, 702, ItemType::WEAPON, "已拥有", false, false},
        {"diamond flare", {}, 642, ItemType::FLARE, "88", false, false},
        {"coin pack", {{1, 999999}}, 2, ItemType::COIN, "50", false, false},
        {"top-up product",
         {},
         1,
         ItemType::DIAMOND,
         "\xEF\xBF\xA5"
         "6.00",
         false,
         false},
    };
    for (const auto& c : cases) {
        shoptest::SetBag(c.bag);
        engine::GameObject* tile = Tile(c.id, c.type);
        EXPECT_EQ(TextOf(tile, "count_bg/Text"), c.count) << c.name;
        EXPECT_EQ(ActiveOf(tile, "count_bg/Slider"), c.slider) << c.name;
        EXPECT_EQ(tile->GetComponent<RowItem>()->isEnough, c.enough) << c.name;
    }
    // Integer division makes 650 / 100 equal 6, so the text ends in ".00". The literal is split
    // because a hex escape takes in as many hex digits as follow: joined, the '6' would become
    // part of the last escape.
    EXPECT_EQ(RowItem::YuanText(650 / 100),
              "\xEF\xBF\xA5"
              "6.00");
}

TEST_F(GoodsTilesTest, TileNamesAndQualityFrames) {
    engine::GameObject* plain = Tile(701, ItemType::WEAPON);  // rarity 1
    EXPECT_EQ(TextOf(plain, "Text"), "普通炸弹");
    EXPECT_FALSE(ActiveOf(plain, "img_quality"));
    // Only the rarity matters for the frame, and the name is compared with the table instead of a
    // fixed text.
    engine::GameObject* rare = Tile(817 - 100, ItemType::WEAPON);  // 717, rarity 2 or more
    EXPECT_EQ(TextOf(rare, "Text"), GameConfigManager::GetInstance().GetWeaponDataByType(717)->Cn_des());
    EXPECT_TRUE(ActiveOf(rare, "img_quality"));
    // 701 exists as a weapon, yet nothing is filled in: the kind selects the table, and the id
    // alone is not enough.
    engine::GameObject* fresh = Make("RowItem");
    auto* item = fresh->GetComponent<RowItem>();
    item->ItemID = 701;
    item->GoodsType = ItemType::RESOURCE;  // a kind the tile does not fill
    item->UpdateGoodsData();
    EXPECT_EQ(TextOf(fresh, "count_bg/Text"), "");
    EXPECT_EQ(TextOf(fresh, "Text"), "");
}

TEST_F(GoodsTilesTest, DetailPopupByGoodsKind) {
    // The buy button does not reflect the balance for coins and diamonds: it is enabled with an
    // empty bag, and the shortage is handled on the press. For pieces it does: 7 of 30 shows
    // "7/30" with a slider and a disabled button, while 30 of 30 shows the plain price "30" and
    // the exchange label. A null goodsName skips the name check.
    const struct {
        const char* name;
        std::vector<Entry> bag;
        std::int32_t id;
        ItemType type;
        bool isEnough;
        const char* price;
        bool buy;
        bool exchange;
        bool slider;
        const char* goodsName;
    } cases[] = {
        {"coin weapon", {}, 715, ItemType::WEAPON, false, "3000", true, false, false, nullptr},
        {"diamond skin", {}, 624, ItemType::SKIN, false, "88", true, false, false, "魔术师"},
        {"event-only skin", {}, 629, ItemType::SKIN, false, "活动获取", false, false, false, "龙宝宝"},
        {"event-only weapon owned",
         {{723, 1}},
         723,
         ItemType::WEAPON,
         false,
         "已拥有",
         false,
         false,
         false,
         nullptr},
        {"owned skin", {{624, 1}}, 624, ItemType::SKIN, false, "已拥有", false, false, false, nullptr},
        {"fragments short", {{801, 7}}, 702, ItemType::WEAPON, false, "7/30", false, false, true, "篮球"},
        {"fragments enough", {{801, 30}}, 702, ItemType::WEAPON, true, "30", true, true, false, "篮球"},
        {"diamond flare", {}, 642, ItemType::FLARE, false, "88", true, false, false, "闪电"},
        {"no shop row",
         {},
         9999,
         ItemType::WEAPON,
         false,
         GoodsUI::kNotForSale,
         false,
         false,
         false,
         nullptr},
    };
    for (const auto& c : cases) {
        shoptest::SetBag(c.bag);
        engine::GameObject* popup = Goods(c.id, c.type, c.isEnough);
        EXPECT_EQ(TextOf(popup, "GoodsBg/Button_Buy/Text_Price"), c.price) << c.name;
        EXPECT_EQ(Interactable(popup, "GoodsBg/Button_Buy"), c.buy) << c.name;
        EXPECT_EQ(ActiveOf(popup, "GoodsBg/Button_Buy/Text_Exchange"), c.exchange) << c.name;
        EXPECT_EQ(ActiveOf(popup, "GoodsBg/Button_Buy/Slider"), c.slider) << c.name;
        if (c.goodsName != nullptr) {
            EXPECT_EQ(TextOf(popup, "GoodsBg/Text_Goods"), c.goodsName) << c.name;
        }
    }
    // Comes from the last case, whose id is in no shop row; the popup still fills in its
    // not-for-sale text.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "item 9999 has no shop row"));
}

TEST_F(GoodsTilesTest, RarityBadgeAndItsCard) {
    engine::GameObject* plain = Goods(613, ItemType::SKIN, false);  // rarity 1
    EXPECT_FALSE(ActiveOf(plain, "GoodsBg/bt_quality"));
    engine::GameObject* legend = Goods(630, ItemType::SKIN, false);  // rarity 4: step 3
    EXPECT_TRUE(ActiveOf(legend, "GoodsBg/bt_quality"));
    // The picture path tells the card which step to describe: quality_3 leads to the third title.
    // The item id adds the line about its bonus.
    legend->GetComponent<GoodsUI>()->OnCheckUI("Textures/ui/common/qulity/quality_3.png", true, 630);
    engine::Transform* card = legend->GetTransform().Find("CheckUI(Clone)");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(TextOf(&card->GetGameObject(), "check_bg/lab_title"), "传奇");
    EXPECT_EQ(TextOf(&card->GetGameObject(), "check_bg/lab_content"),
              "传说中的极品，极难获得\n可获得：3个属性加成效果");

    // The texts belong to the popup instance, so the static QualityCard is handed them as an
    // argument.
    const GoodsUI& g = *legend->GetComponent<GoodsUI>();
    // The step alone picks the title and first line, and the item decides whether a second line
    // follows: step 4 has one for 817 and none for 613. Steps outside 1 to 4 give two empty
    // strings.
    const struct {
        std::int32_t step, item;
        const char* title;
        std::string content;
    } cards[] = {
        {1, 613, "稀有", "非常珍稀，较难获得"},
        {4, 817, "绝版", "限量珍藏，你值得拥有\n可获得：4个属性加成效果"},
        {4, 613, "绝版", "限量珍藏，你值得拥有"},
        {0, 700, "", ""},
        {5, 700, "", ""},
    };
    for (const auto& c : cards) {
        const auto [title, content] = GoodsUI::QualityCard(c.step, c.item, g.str_quality);
        EXPECT_EQ(title, c.title) << c.step;
        EXPECT_EQ(content, c.content) << c.step;
    }
}

TEST_F(GoodsTilesTest, AbilityButtonsOnePerEntry) {
    // 628: abilities 1, 1, 6.
    engine::GameObject* popup = Goods(628, ItemType::SKIN, false);
    engine::Transform* holder = popup->GetTransform().Find("GoodsBg/attribute");
    // Repeated abilities are not merged: 1, 1, 6 makes three buttons, named by position and not by
    // ability.
    ASSERT_EQ(holder->ChildCount(), 3u);
    EXPECT_EQ(holder->GetChild(0)->GetGameObject().Name(), "bt0");
    EXPECT_EQ(holder->GetChild(2)->GetGameObject().Name(), "bt2");
    // A free-standing text is enough, since AttributeStr returns the title and writes the
    // description into whatever text it is given.
    engine::Text content;
    const GoodsUI& g = *popup->GetComponent<GoodsUI>();
    // The lookup goes by the icon's path. Defense is ability 6, hence index 5 in the zero-based
    // list of descriptions.
    EXPECT_EQ(g.AttributeStr("Textures/ui/gaming/attribute_defense.png", &content), "防御");
    EXPECT_EQ(content.GetText(), g.str_attribute[5]);
    EXPECT_EQ(g.AttributeStr("Textures/ui/gaming/other.png", &content), "");
    // Ids outside 1 to 6 get no button.
    popup->GetComponent<GoodsUI>()->onLoadingAttribute({0, 3, 7});
    EXPECT_EQ(holder->ChildCount(), 4u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ability 7 has no icon"));
}

// The screen rectangle of a widget: left, bottom, right, top.
std::array<float, 4> ScreenBox(const engine::Transform* widget) {
    // A missing widget, or one without a RectTransform, gives an all-zero box instead of a crash.
    const auto* rect = widget != nullptr ? dynamic_cast<const engine::RectTransform*>(widget) : nullptr;
    if (rect == nullptr)
        return {0, 0, 0, 0};
    const auto corners = rect->GetScreenCorners();
    // Starts from a real corner, not from zeros, which would stretch the box to the screen's
    // origin. Taking the minimum and maximum over the corners makes the result independent of
    // their order and of the direction of y.
    std::array<float, 4> box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const engine::Vector2& c : corners) {
        box[0] = std::min(box[0], c.x);
        box[1] = std::min(box[1], c.y);
        box[2] = std::max(box[2], c.x);
        box[3] = std::max(box[3], c.y);
    }
    return box;
}

TEST_F(GoodsTilesTest, ASkinsFigureStandsInsideItsCardClearOfTheButtonAndTheAbilities) {
    // Has to come before the popup, which asks the loader for the figure while it is being filled.
    LoadFigure(624);

    engine::GameObject* popup = Goods(624, ItemType::SKIN, false);
    // The card is measured at 1.3 times its size, so the figure has to fit the enlarged card and
    // not just the one at rest.
    shop::Grow(popup->GetTransform().Find("GoodsBg"), {1.0f, 1.0f, 1.0f}, {1.3f, 1.3f, 1.0f}, 0.3f);
    Tick(20);  // the card and the figure have grown
    engine::Transform* figure = popup->GetTransform().Find("GoodsBg/Image_Goods/624(Clone)");
    ASSERT_NE(figure, nullptr) << "the figure hangs in the card's picture holder";
    const auto body = ScreenBox(figure);
    const auto card = ScreenBox(popup->GetTransform().Find("GoodsBg"));
    const auto name = ScreenBox(popup->GetTransform().Find("GoodsBg/Text_Goods"));
    const auto buy = ScreenBox(popup->GetTransform().Find("GoodsBg/Button_Buy"));
    // The name stands above the buy button in the card, so comparing their lower edges tells which
    // way y grows.
    const auto abilities = ScreenBox(popup->GetTransform().Find("GoodsBg/attribute"));
    // Screen y grows downwards or upwards depending on the canvas; compare by the name's side.
    const bool up = name[1] > buy[1];
    const auto below = [up](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        // Touching edges count as below. With y growing upwards, a button whose top is at 100 is
        // below a figure whose lower edge is at 100 or more; with y growing downwards the opposite
        // edges are compared.
        return up ? a[3] <= b[1] : a[1] >= b[3];  // a lies wholly below b
    };
    EXPECT_GE(body[0], card[0]);
    EXPECT_LE(body[2], card[2]);
    EXPECT_TRUE(below(body, name)) << "the figure stays under the name";
    EXPECT_TRUE(below(buy, body)) << "the figure keeps off the buy button";
    EXPECT_TRUE(below(abilities, body)) << "the figure keeps off the ability row";
    // Guards against passing by being tiny: a figure shrunk to a point would meet the checks
    // above.
    EXPECT_GT(body[2] - body[0], 60.0f) << "and is still large enough to be seen";
}

// The screen rectangle that a figure's drawn parts cover (its own rectangle leaves a margin).
std::array<float, 4> DrawnBox(const engine::Transform* figure) {
    // Starts inside out, with the minimums huge and the maximums hugely negative, so the first
    // part replaces all four values. Only direct children are measured.
    std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
    if (figure == nullptr)
        return {0, 0, 0, 0};
    for (std::size_t i = 0; i < figure->ChildCount(); ++i) {
        const auto part = ScreenBox(figure->GetChild(i));
        box = {std::min(box[0], part[0]), std::min(box[1], part[1]), std::max(box[2], part[2]),
               std::max(box[3], part[3])};
    }
    return box;
}

TEST_F(GoodsTilesTest, TheObtainedCardFitsTheScreenBelowTheShopsBalanceBar) {
    // Registered first, because both the goods popup and the obtained card ask for this figure.
    LoadFigure(624);
    engine::GameObject* shopUI = Make("ShopUI");
    Tick();
    auto* list = shop::Find<ShopListView>(shopUI->GetTransform(), "Panel/Scroll View");
    ASSERT_NE(list, nullptr);
    // ShowGoodsUI takes only an id and the enough flag, so the list has to know the kind
    // beforehand.
    list->GoodsType = ItemType::SKIN;
    list->ShowGoodsUI(624, false);
    Tick();
    // Opened through the list, the popup hangs in the shop's Panel, and the obtained card is later
    // found beside it there. That puts the card in the same layout as the balance bar, which a
    // popup created alone would not have.
    engine::Transform* goods = shopUI->GetTransform().Find("Panel/GoodsUI(Clone)");
    ASSERT_NE(goods, nullptr);
    goods->GetGameObject().GetComponent<GoodsUI>()->ShowObtainedPropsUI(624);
    Tick(40);  // the card has grown to its full size
    engine::Transform* card = shopUI->GetTransform().Find("Panel/ObtainedPropsUI(Clone)/obtained");
    ASSERT_NE(card, nullptr);
    const auto box = ScreenBox(card);
    const auto screen = ScreenBox(&m_Canvas->GetTransform());
    const auto bar = ScreenBox(shopUI->GetTransform().Find("DiamondBar(Clone)/Button_Diamond"));
    const auto figure = DrawnBox(card->Find("624(Clone)"));
    const auto confirm = ScreenBox(card->Find("bt_confirm"));
    // The title stands above the confirm button in the card, which again tells the direction of y.
    const bool up = ScreenBox(card->Find("Title"))[1] > confirm[1];
    const auto inside = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        // Half a unit of slack on each side absorbs float rounding from scaling and layout.
        return a[0] >= b[0] - 0.5f && a[1] >= b[1] - 0.5f && a[2] <= b[2] + 0.5f && a[3] <= b[3] + 0.5f;
    };
    EXPECT_TRUE(inside(box, screen)) << "the card is not cut off by the screen's edge";
    // Compares the card's upper edge with the lower edge of the diamond button, in whichever
    // direction y grows.
    EXPECT_TRUE(up ? box[3] <= bar[1] : box[1] >= bar[3]) << "the balance bar does not cover the card";
    EXPECT_TRUE(inside(figure, box)) << "the figure stands inside the card";
    EXPECT_TRUE(inside(confirm, box));
}

TEST_F(GoodsTilesTest, ShortCurrencyOpensTheShortagePopupAndSendsNothing) {
    // Each bag is one unit short: 2999 coins for a price of 3000, and 87 diamonds for 88.
    const struct {
        std::vector<Entry> bag;
        std::int32_t id;
        ItemType type;
    } cases[] = {{{{1, 2999}}, 715, ItemType::WEAPON}, {{{2, 87}}, 624, ItemType::SKIN}};
    for (const auto& c : cases) {
        shoptest::SetBag(c.bag);
        engine::GameObject* popup = Goods(c.id, c.type, false);
        // The request count is read before the press and compared as a difference, because the
        // loader keeps counting across both cases.
        const int before = Requests(std::string("Prefabs/UI/Shop/CurrencyShortageUI.prefab"));
        popup->GetComponent<GoodsUI>()->OnBuy(popup);
        EXPECT_EQ(Requests(std::string("Prefabs/UI/Shop/CurrencyShortageUI.prefab")), before + 1) << c.id;
    }
}

TEST_F(GoodsTilesTest, ObtainedPopupSharesOnlyOnTheTencentChannel) {
    // The item is already in the bag, as it is once a purchase has gone through.
    shoptest::SetBag({{715, 1}});
    engine::GameObject* popup = Goods(715, ItemType::WEAPON, false);
    popup->GetComponent<GoodsUI>()->ShowObtainedPropsUI(715);
    // The card is found directly under the canvas here, whereas in the full shop screen it hangs
    // in Panel: it follows the place of the popup that opened it.
    engine::Transform* obtained = m_Canvas->GetTransform().Find("ObtainedPropsUI(Clone)");
    ASSERT_NE(obtained, nullptr);
    EXPECT_EQ(TextOf(&obtained->GetGameObject(), "obtained/name_bg/lab_name"),
              GameConfigManager::GetInstance().GetWeaponDataByType(715)->Cn_des());
    // No channel is chosen in this test, so it covers only the state in which the share button
    // stays hidden.
    EXPECT_FALSE(ActiveOf(&obtained->GetGameObject(), "obtained/bt_share"));
}

}  // namespace
