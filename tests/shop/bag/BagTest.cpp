// The bag against the loopback server: each kind is equipped from its tab and the main screen wears
// it once the bag closes; the flare comes off again with its pips; taps select only when the pointer
// stayed within 6 pixels vertically; seven weapons make rows of 3, 3 and 1.
#include <algorithm>

#include "engine/ui/UIEventData.h"

#include "BagFixture.h"
#include "shop/PackUI.h"
#include "shop/RowItem.h"

namespace {

// Works the bag through the main screen: the bag button opens it, a tab picks the kind, a tile
// picks the item, and the save button sends the equip request. The tests wait until UserData or a
// message box shows the outcome, then compare the bag, the last request and the main screen.
// Closing the bag is part of the path, because the equipped look is checked on the main screen
// afterwards. Pointer events are fed directly to the list view to tell a tap from a scroll.
class BagTest : public BagFixture {
protected:
    // Returns null when the main screen is missing or the bag did not open. The view belongs to
    // this opening of the bag, so it has to be fetched again after the bag is closed and reopened.
    PackListView* OpenBag() {
        MainUI* main = OpenMain();
        if (main == nullptr)
            return nullptr;
        Click(At(&main->GetGameObject(), "mainui/main_button_bag"));
        Tick(2);
        return Screen<PackListView>(UIType::pack, "Pack/List/Scroll View");
    }
    // Searches just the tiles the view holds at the moment, so the tab of the wanted kind must be
    // open first.
    static RowItem* TileOf(PackListView& view, std::int32_t id) {
        for (RowItem* tile : view.Tiles())
            if (tile->ItemID == id)
                return tile;
        return nullptr;
    }
    // The path starts at the view's panel: weapon and skin tabs lie under List, the flare tab
    // directly beneath the panel.
    static engine::Toggle* Tab(PackListView& view, const char* path) {
        engine::Transform* t = view.Panel()->Find(path);
        return t ? t->GetGameObject().GetComponent<engine::Toggle>() : nullptr;
    }
    // Adds up the children of the six attribute rows; a row that is not found counts as zero.
    static std::size_t Pips(PackListView& view) {
        std::size_t n = 0;
        for (const char* row : {"blood", "speed", "attack", "scope", "distance", "defense"})
            if (engine::Transform* content =
                    view.Panel()->Find(std::string("Attribute/") + row + "/Scroll View/Viewport/Content"))
                n += content->ChildCount();
        return n;
    }
    // The number of pips one item should add: one for each attribute entry, at most 5, and none
    // for an item without a list. A list of 7 entries would therefore give 5.
    static std::size_t Abilities(std::int32_t id) {
        const auto* list = PackListView::GetAttributeList(id);
        return list ? std::min<std::size_t>(list->size(), 5) : 0;
    }
    static engine::GameObject* SaveButton(PackListView& view) { return view.button.Get(); }
};

TEST_F(BagTest, EachKindIsEquippedFromItsTabAndTheMainScreenWearsItAfterClosing) {
    StartServer();
    PackListView* view = OpenBag();
    ASSERT_NE(view, nullptr);
    MainUI* main = MainUI::Live();
    EXPECT_FALSE(Shown(&main->GetGameObject(), "mainui")) << "the bag button hides the main buttons";
    // The skin tab first: the owned skins in table order.
    EXPECT_EQ(view->ListIds(), PackListView::LoadDataExistList(PackListView::LoadDataList(1)));
    // The last field is a pointer to the UserData getter for this kind, so one loop can check
    // three different equipment slots.
    struct Case {
        const char* tab;
        ItemType type;
        std::int32_t id;
        std::int32_t (UserData::*equipped)() const;
    };
    // The order matters. The bag opens on the skin tab, so starting with the weapon makes every
    // step a real change of tab. The flare comes last because the checks after the loop expect its
    // tab to be open with 641 just equipped.
    const Case cases[] = {
        {"List/Toggle_Weapon", ItemType::WEAPON, 703, &UserData::BulletId},
        {"List/Toggle_Skin", ItemType::SKIN, 615, &UserData::SkinId},
        {"Toggle_Flare", ItemType::FLARE, 641, &UserData::Shadow},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        engine::Toggle* tab = Tab(*view, c.tab);
        ASSERT_NE(tab, nullptr);
        tab->SetIsOn(true);
        Tick();
        EXPECT_EQ(view->GoodsType, c.type);
        RowItem* tile = TileOf(*view, c.id);
        ASSERT_NE(tile, nullptr) << c.id << " is owned and listed";
        // Picks the tile through the view's own handler, without pointer events; the test of the
        // six-pixel rule covers those.
        view->OnTile(*tile);
        Tick();
        ASSERT_TRUE(SaveButton(*view)->ActiveSelf());
        EXPECT_EQ(TextOf(view->bt_text.Get() ? &view->bt_text->GetGameObject() : nullptr), "保存");
        EXPECT_EQ(view->itemSelect->GetTransform().Parent(), &tile->GetTransform())
            << "the frame sits on the tile";
        Click(SaveButton(*view));
        const auto want = c.id;
        const auto field = c.equipped;
        // Waits for the player model to hold the new id, so the checks after it do not run ahead
        // of the reply. The request number grows across the cases and on into the part that takes
        // the flare off.
        ASSERT_TRUE(
            WaitReply("equip", ++sent, [want, field] { return (UserData::GetInstance().*field)() == want; }));
        EXPECT_EQ(std::dynamic_pointer_cast<const SprotoType::equip::request>(server().LastRequest("equip"))
                      ->itemid(),
                  c.id);
    }
    // Just equipped: the flare tab offers to take it off; the panel shows the skin's and the flare's pips.
    EXPECT_EQ(TextOf(&view->bt_text->GetGameObject()), "卸下");
    // The weapon equipped earlier adds nothing here: the sum covers the skin and the flare.
    EXPECT_EQ(Pips(*view), Abilities(615) + Abilities(641));
    // Closing: the main screen wears the new skin, flare and weapon, and its buttons and chat return.
    Click(At(ui().GetUnderUI(UIType::pack), "Button_Close"));
    Tick(3);
    EXPECT_EQ(ui().GetUnderUI(UIType::pack), nullptr);
    ASSERT_TRUE(main->Role);
    // The name is the item id plus the suffix of an instantiated template, so it shows which skin
    // was really loaded.
    EXPECT_EQ(main->Role->Name(), "615(Clone)");
    ASSERT_TRUE(main->Flare);
    EXPECT_EQ(main->Flare->Name(), "641(Clone)");
    EXPECT_TRUE(main->Role->ActiveSelf());
    EXPECT_TRUE(Shown(&main->GetGameObject(), "mainui"));
    EXPECT_TRUE(Shown(&main->GetGameObject(), "Image_Floor/Image_Weapon"));
    EXPECT_NE(ui().GetUnderUI(UIType::minichat), nullptr);

    // Taking the flare off: equip 0, the preview goes and the flare's pips with it.
    Click(At(&main->GetGameObject(), "mainui/main_button_bag"));
    Tick(2);
    // The old view went away with the closed bag, so the pointer must be renewed before it is used
    // again.
    view = Screen<PackListView>(UIType::pack, "Pack/List/Scroll View");
    ASSERT_NE(view, nullptr);
    Tab(*view, "Toggle_Flare")->SetIsOn(true);
    Tick();
    ASSERT_TRUE(SaveButton(*view)->ActiveSelf());
    EXPECT_EQ(TextOf(&view->bt_text->GetGameObject()), "卸下");
    ASSERT_TRUE(view->flareSkeleton);
    // The same button both equips and takes off. With the worn flare selected it sends item id 0,
    // which the request check below confirms.
    Click(SaveButton(*view));
    ASSERT_TRUE(WaitReply("equip", ++sent, [] { return UserData::GetInstance().Shadow() == 0; }));
    Tick();
    EXPECT_EQ(
        std::dynamic_pointer_cast<const SprotoType::equip::request>(server().LastRequest("equip"))->itemid(),
        0);
    EXPECT_FALSE(view->flareSkeleton);
    EXPECT_FALSE(SaveButton(*view)->ActiveSelf());
    EXPECT_EQ(Pips(*view), Abilities(615)) << "no pips of the flare that came off";
    // The main screen is compared again after closing, and now has no flare object left.
    Click(At(ui().GetUnderUI(UIType::pack), "Button_Close"));
    Tick(3);
    EXPECT_FALSE(main->Flare);
}

TEST_F(BagTest, AnEquipThatFailsKeepsTheOldItem) {
    StartServer();
    PackListView* view = OpenBag();
    ASSERT_NE(view, nullptr);
    const std::int32_t before = UserData::GetInstance().SkinId();
    // Makes the server answer the equip request with an error, so the reply arrives but must not
    // change the player model.
    server().SetFault("equip", {testserver::Fault::ErrorCode, 1201});
    RowItem* tile = TileOf(*view, 614);
    ASSERT_NE(tile, nullptr);
    view->OnTile(*tile);
    Click(SaveButton(*view));
    // A failed equip leaves no change in UserData to wait for, so the message box marks the end of
    // the exchange.
    ASSERT_TRUE(WaitReply("equip", 1, [] {
        engine::GameObject* box = UIManager::GetInstance().VerifyCommonUI(UIType::tipsone);
        return box && box->ActiveSelf();
    }));
    EXPECT_EQ(UserData::GetInstance().SkinId(), before);
    // The button hides after a failure too, and tapping the same tile again is enough to bring it
    // back for another try.
    EXPECT_FALSE(SaveButton(*view)->ActiveSelf());
    view->OnTile(*tile);
    EXPECT_TRUE(SaveButton(*view)->ActiveSelf()) << "the next tap shows the button again";
}

TEST_F(BagTest, TapsSelectOnlyWithinSixPixelsVerticallyAndRowsHoldThreeTiles) {
    StartServer([](nlohmann::json& w) {
        w["player"]["items"] = nlohmann::json::array(
            {{1, 100}, {2, 10}, {702, 1}, {703, 1}, {704, 1}, {705, 1}, {706, 1}, {707, 1}, {708, 1}});
    });
    PackListView* view = OpenBag();
    ASSERT_NE(view, nullptr);
    Tab(*view, "List/Toggle_Weapon")->SetIsOn(true);
    Tick();
    // The bag holds nine entries, but 1 and 2 are coins and diamonds, which leaves the seven
    // weapons 702 to 708.
    ASSERT_EQ(view->ListIds().size(), 7u);
    ASSERT_EQ(view->content_->ChildCount(), 3u);
    const std::size_t perRow[] = {3, 3, 1};
    for (std::size_t r = 0; r < 3; ++r) {
        engine::Transform* row = view->content_->GetChild(r);
        ASSERT_EQ(row->ChildCount(), perRow[r]) << "row " << r;
        // Tiles stand 220 units apart from the left edge of their row, at x = 0, 220 and 440.
        for (std::size_t j = 0; j < row->ChildCount(); ++j)
            EXPECT_FLOAT_EQ(engine::GetRectTransform(row->GetChild(j)->GetGameObject())->AnchoredPosition().x,
                            220.0f * static_cast<float>(j));
    }
    struct Move {
        const char* name;
        float dx, dy;
        bool selects;
    };
    // The limit is inclusive and looks at the vertical distance alone: 6 pixels still select and 7
    // do not, while 80 pixels sideways make no difference.
    const Move moves[] = {
        {"a still tap", 0, 0, true},
        {"a horizontal slide", 80, 0, true},
        {"six pixels up", 0, 6, true},
        {"seven pixels down: a scroll", 0, -7, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // Clears the frame and the chosen id left by the previous move; otherwise the scroll case
        // would find the tile still selected.
        view->ResetSelect();
        view->ItemID = 0;
        RowItem* tile = view->Tiles().back();
        engine::PointerEventData down;
        down.position = {500, 300};
        // The press supplies the starting point, and the release supplies both the end point and
        // the tile under the pointer. Both calls are needed, in this order, to measure the
        // distance.
        view->OnClickDown(down);
        engine::PointerEventData up;
        up.position = {500 + m.dx, 300 + m.dy};
        up.pointerCurrentRaycast.gameObject = &tile->GetGameObject();
        view->OnClickUp(up);
        EXPECT_EQ(view->ItemID == tile->ItemID, m.selects);
        EXPECT_EQ(view->itemSelect->ActiveSelf(), m.selects);
    }
}

}  // namespace
