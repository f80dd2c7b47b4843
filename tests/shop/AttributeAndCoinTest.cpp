// The ability pips and icons of the bag, and the coin tab's list and confirmation.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

#include "ShopScreenSupport.h"
#include "shop/CoinListView.h"
#include "shop/RowItem.h"
#include "shop/ShowAttribute.h"

namespace {

// Builds just enough of the widget tree for ShowAttribute and CoinListView to work on; the canvas
// and the loader come from the base fixture.
class AttributeAndCoinTest : public ShopScreenTest {
protected:
    // A bare panel with the six rows' Content containers.
    engine::GameObject* Panel() {
        // Walks one path per row, creating only the nodes that are missing. The first row creates
        // "Attribute" and the later rows find it again, so the rows share one parent. The row
        // names are taken from ShowAttribute itself, which keeps the tree in step with the names
        // it looks up.
        engine::GameObject* panel = engine::GameObject::Create("Panel");
        panel->GetTransform().SetParent(&m_Canvas->GetTransform(), false);
        ShowAttribute names;
        for (const std::string& row : names.str_attribute) {
            engine::Transform* at = &panel->GetTransform();
            for (const std::string& part : {std::string("Attribute"), row, std::string("Scroll View"),
                                            std::string("Viewport"), std::string("Content")}) {
                engine::Transform* next = at->Find(part);
                if (next == nullptr) {
                    engine::GameObject* child = engine::GameObject::Create(part);
                    child->GetTransform().SetParent(at, false);
                    next = &child->GetTransform();
                }
                at = next;
            }
        }
        return panel;
    }
    // Counts the pips per row, in row order. Objects marked as destroyed may still hang in the
    // tree, so they are left out of the count. Call it after onSetAttribute, which is what gives
    // the object its panel.
    static std::vector<std::size_t> Pips(ShowAttribute& a) {
        std::vector<std::size_t> counts;
        for (std::size_t i = 0; i < 6; ++i) {
            std::size_t n = 0;
            const engine::Transform* content = a.RowContent(i);
            for (std::size_t c = 0; c < content->ChildCount(); ++c)
                n += content->GetChild(c)->GetGameObject().IsDestroyed() ? 0 : 1;
            counts.push_back(n);
        }
        return counts;
    }
    engine::LogCapture log;
};

TEST_F(AttributeAndCoinTest, PanelPipsBySkinAndFlare) {
    engine::GameObject* panel = Panel();
    // An ability id picks the row id - 1. In odd, 0 and 9 are out of range and six entries are 2,
    // of which five are drawn; that makes 2 + 1 = 3 of 8 skipped, the numbers in the warning
    // checked at the end.
    const std::vector<std::int32_t> skin{1, 1, 3}, flare{6}, odd{0, 2, 9, 2, 2, 2, 2, 2};
    const struct {
        const char* name;
        const std::vector<std::int32_t>* skin;
        const std::vector<std::int32_t>* flare;
        std::vector<std::size_t> pips;  // blood speed attack scope distance defense
    } cases[] = {
        {"skin and flare", &skin, &flare, {2, 0, 1, 0, 0, 1}},
        {"no flare", &skin, nullptr, {2, 0, 1, 0, 0, 0}},
        {"neither", nullptr, nullptr, {0, 0, 0, 0, 0, 0}},
        {"ids outside 1-6 skipped, at most 5", &odd, nullptr, {0, 5, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new object draws on the same panel in each case, so the pips of the case before must
        // be cleared. "neither" shows this: it has to end at zero after a case that left three
        // pips.
        ShowAttribute a;
        a.onSetAttribute(c.skin, c.flare, &panel->GetTransform());
        Tick();  // destroyed pips go
        EXPECT_EQ(Pips(a), c.pips) << c.name;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "3 of 8 ability entries skipped"));
}

TEST_F(AttributeAndCoinTest, OnlyTheLatestPanelDrawingCounts) {
    engine::GameObject* panel = Panel();
    // The loads stay pending until ReleaseAll, so those of a complete only after b has taken over
    // the panel. If they still drew, rows 0, 1 and 2 would show a pip each beside the one in row
    // 5.
    m_Loader.Synchronous = false;
    const std::vector<std::int32_t> first{1, 2, 3}, second{6};
    ShowAttribute a, b;
    a.onSetAttribute(&first, nullptr, &panel->GetTransform());
    b.onSetAttribute(&second, nullptr, &panel->GetTransform());
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(Pips(b), (std::vector<std::size_t>{0, 0, 0, 0, 0, 1}));
}

TEST_F(AttributeAndCoinTest, TileIconsDownTheSide) {
    engine::GameObject* tile = engine::GameObject::Create("Tile");
    ShowAttribute a;
    // Six abilities for five slots: the sixth is dropped.
    const std::vector<std::int32_t> abilities{1, 2, 3, 4, 5, 6};
    a.onLoadAttributeImage(&abilities, &tile->GetTransform());
    ASSERT_EQ(tile->GetTransform().ChildCount(), 5u) << "five slots";
    for (std::size_t i = 0; i < 5; ++i) {
        engine::Transform* icon = tile->GetTransform().GetChild(i);
        EXPECT_EQ(icon->GetGameObject().Name(), "img" + std::to_string(i));
        // Slots step down by 38 from 68, giving 68, 30, -8, -46 and -84.
        EXPECT_EQ(icon->LocalPosition().y, 68.0f - 38.0f * static_cast<float>(i));
        EXPECT_EQ(icon->LocalPosition().x, -88.0f);
    }
    engine::GameObject* bare = engine::GameObject::Create("Bare");
    // An empty list and a null list are both accepted and add nothing.
    const std::vector<std::int32_t> none;
    a.onLoadAttributeImage(&none, &bare->GetTransform());
    a.onLoadAttributeImage(nullptr, &bare->GetTransform());
    EXPECT_EQ(bare->GetTransform().ChildCount(), 0u);
}

TEST_F(AttributeAndCoinTest, CoinListRowsOfThree) {
    engine::GameObject* view = engine::GameObject::Create("Scroll View");
    view->GetTransform().SetParent(&m_Canvas->GetTransform(), false);
    engine::GameObject* content = engine::GameObject::Create("Content");
    content->AddComponent<engine::RectTransform>();
    content->GetTransform().SetParent(&view->GetTransform(), false);
    engine::GameObject* row = engine::GameObject::Create("Row");
    row->AddComponent<engine::RectTransform>();
    // The template hangs beside Content, not in it, so it is not counted among the rows below. It
    // is inactive to keep it from showing as a row itself.
    row->GetTransform().SetParent(&view->GetTransform(), false);
    row->SetActive(false);
    auto* list = view->AddComponent<CoinListView>();
    // Both references must be set before the first Tick, since that is when the list starts and
    // builds its rows from them.
    list->content_ = engine::GetRectTransform(*content);
    list->item_template_ = row;
    Tick();  // starts: builds the list
    const std::size_t packs = GameConfigManager::GetInstance().GetCoinData().size();
    ASSERT_EQ(packs, 7u);
    const engine::Transform& c = content->GetTransform();
    ASSERT_EQ(c.ChildCount(), 3u);
    // Seven packs at three to a row: two full rows and one with a single tile.
    const std::size_t perRow[] = {3, 3, 1};
    for (std::size_t r = 0; r < 3; ++r) {
        const engine::Transform* rowT = c.GetChild(r);
        ASSERT_EQ(rowT->ChildCount(), perRow[r]) << r;
        for (std::size_t j = 0; j < perRow[r]; ++j) {
            const engine::Transform* tile = rowT->GetChild(j);
            // Tiles in a row start at x = 40, 286 and 532.
            EXPECT_EQ(engine::GetRectTransform(tile->GetGameObject())->AnchoredPosition().x,
                      40.0f + 246.0f * j);
            EXPECT_EQ(tile->GetGameObject().GetComponent<RowItem>()->GoodsType, ItemType::COIN);
        }
    }
    EXPECT_EQ(TextOf(&c.GetChild(0)->GetChild(1)->GetGameObject(), "count_bg/Text"), "50");
    // A release on a tile's child counts for the tile; one on a grandchild does not.
    engine::GameObject* tile = &c.GetChild(0)->GetChild(1)->GetGameObject();
    // A single press serves both releases below: the first leaves ItemID at 0 and the press
    // remains usable for the second.
    engine::PointerEventData down, up;
    list->OnClickDown(down);
    // The text's parent is count_bg, not the tile, so this release selects nothing.
    up.pointerCurrentRaycast.gameObject = shop::Child(tile->GetTransform(), "count_bg/Text");
    list->OnClickUp(up);
    EXPECT_EQ(list->ItemID, 0);
    // The parent of count_bg is the tile, and the second tile of the first row carries pack id 2.
    up.pointerCurrentRaycast.gameObject = shop::Child(tile->GetTransform(), "count_bg");
    list->OnClickUp(up);
    EXPECT_EQ(list->ItemID, 2);
    EXPECT_TRUE(log.Contains("============Click2============"));
    // The price in diamonds comes first, the coins received second.
    EXPECT_EQ(CoinListView::ConfirmText(50, 5500), "是否花费50钻石   购买5500金币?");
}

}  // namespace
