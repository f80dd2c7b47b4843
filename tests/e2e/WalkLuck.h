// The luck screens: the wishing well (an iron, a silver and a golden axe thrown, each reward shown
// and booked) and the treasure wheel (the free turn, then the diamond turn of many prizes when the
// player can pay for it).
#pragma once

#include <algorithm>
#include <string>

#include "WalkFixture.h"
#include "shop/TreasureUI.h"
#include "shop/WishingMethod.h"

namespace e2e {

class LuckSteps : public virtual WalkFixture {
protected:
    void WishingWell() {
        for (std::int64_t id : {730, 731, 732})
            Watch(id);
        OpenFromMain("main_button_lottery", UIType::wishing);
        engine::GameObject* screen = Screen(UIType::wishing);
        auto* well = screen->GetComponent<WishingMethod>();
        ASSERT_NE(well, nullptr);
        ASSERT_TRUE(FramesUntil([well] { return well->Role.Get() != nullptr; }))
            << "the character by the well";
        Frames(5);
        Step("wishing-well");

        ClickAt(screen, "wishing_bg/wishingui/bt_help");
        ASSERT_TRUE(FramesUntil([screen] { return Shown(screen, "helpUI"); })) << "the well's help";
        Frames(5);
        Shot("wishing-help");
        ClickAt(screen, "helpUI/help_bg/help/bt_close");
        ASSERT_TRUE(FramesUntil([screen] { return !Shown(screen, "helpUI"); })) << "the help closes";

        struct Wish {
            const char* name;
            const char* button;
            const char* count;
            std::int32_t axe;
        };
        const Wish wishes[] = {
            {"iron", "wishing_bg/wishingui/axe_copper/bt_copper", "wishing_bg/wishingui/axe_copper/lab_num",
             730},
            {"silver", "wishing_bg/wishingui/axe_silvey/bt_silvery",
             "wishing_bg/wishingui/axe_silvey/lab_num", 731},
            {"golden", "wishing_bg/wishingui/axe_gold/bt_gold", "wishing_bg/wishingui/axe_gold/lab_num", 732},
        };
        UserData& user = UserData::GetInstance();
        for (const Wish& wish : wishes) {
            SCOPED_TRACE(wish.name);
            const std::int64_t axes = user.GetItemCountByID(wish.axe);
            if (axes <= 0)
                continue;  // nothing to throw of this kind
            const std::size_t sent = m_Lobby.CountLobby("lottery");
            ClickAt(screen, wish.button);
            EXPECT_EQ(user.GetItemCountByID(wish.axe), axes - 1) << "the axe is spent at the throw";
            EXPECT_FALSE(Shown(screen, "wishing_bg/wishingui")) << "no second wish while one flies";
            ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("lottery") > sent; })) << "the wish sent";
            // The axe lands, the deity rises and the reward panel opens with its confirm.
            ASSERT_TRUE(FramesUntil([screen] { return Shown(screen, "wishing_bg/bt_confirm"); }))
                << "the wish's reward";
            EXPECT_TRUE(Shown(screen, "wishing_bg/gifts"));
            // Pieces of something owned became currency at once, from the client's own tables.
            if (const Booking& booked = well->LastBooking(); booked.exchanged && booked.currency != 0)
                m_BookedByClient[booked.currency] += booked.credited;
            Frames(35);  // the panel's growing tween
            Shot(std::string("wishing-") + wish.name + "-result");
            ClickAt(screen, "wishing_bg/bt_confirm");
            CloseObtained(std::string("wishing-") + wish.name);
            CloseConversions(screen, std::string("wishing-") + wish.name);
            ASSERT_TRUE(FramesUntil([screen] { return Shown(screen, "wishing_bg/wishingui"); }))
                << "the wish buttons are back";
            EXPECT_EQ(TextAt(screen, wish.count), std::to_string(user.GetItemCountByID(wish.axe)))
                << "the axes left";
            Step(std::string("wishing-after-") + wish.name);
        }
        ClickAt(screen, "Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::wishing); })) << "the well closes";
    }

    void TreasureWheel() {
        for (std::int64_t id : {730, 731, 732, 801, 815})
            Watch(id);
        OpenFromMain("main_button_treasure", UIType::treasure);
        engine::GameObject* screen = Screen(UIType::treasure);
        auto* wheel = screen->GetComponent<TreasureUI>();
        ASSERT_NE(wheel, nullptr);
        ASSERT_TRUE(FramesUntil([wheel] { return wheel->m_Items.size() == TreasureUI::kSlots; }))
            << "the wheel's slots";
        Frames(10);  // the slots' pictures
        Step("wheel");

        if (Shown(screen, "Image_bg/Button_Free")) {
            Spin(*wheel, "Image_bg/Button_Free", "wheel-free");
            if (HasFatalFailure())
                return;
            EXPECT_FALSE(Shown(screen, "Image_bg/Button_Free")) << "the free turn is used";
        }
        if (UserData::GetInstance().Diamond() >= TreasureUI::kDiamondPrice) {
            Spin(*wheel, "Image_bg/Button_Diamond", "wheel-diamond");
            if (HasFatalFailure())
                return;
        }
        ClickAt(screen, "Image_bg/Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::treasure); })) << "the wheel closes";
        Step("main-after-luck");
    }

private:
    void Watch(std::int64_t id) {
        if (std::find(m_WatchedItems.begin(), m_WatchedItems.end(), id) == m_WatchedItems.end())
            m_WatchedItems.push_back(id);
    }

    // Each conversion popup over the screen (pieces of something owned turned into currency): its
    // picture, then its confirm.
    void CloseConversions(engine::GameObject* screen, const std::string& step) {
        for (int popup = 0; popup < 8; ++popup) {
            Frames(2);
            engine::Transform* convert = screen->GetTransform().Find("ConvertUI(Clone)");
            if (convert == nullptr || !convert->GetGameObject().ActiveInHierarchy())
                return;
            Frames(10);
            if (popup == 0)
                Shot(step + "-converted");
            engine::GameObject* shown = &convert->GetGameObject();
            ClickAt(shown, "convert/bt_confirm");
            FramesUntil([screen, shown] {
                engine::Transform* left = screen->GetTransform().Find("ConvertUI(Clone)");
                return left == nullptr || &left->GetGameObject() != shown;
            });
        }
    }

    // One turn: the press, the wheel turning, its stop on the prize, the prizes shown and booked.
    void Spin(TreasureUI& wheel, const char* button, const std::string& step) {
        engine::GameObject* screen = Screen(UIType::treasure);
        const std::size_t turns = m_Lobby.CountLobby("circlelottery");
        ClickAt(screen, button);
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("circlelottery") > turns; }))
            << "the turn sent";
        ASSERT_TRUE(FramesUntil([&wheel] { return !wheel.m_Stop; })) << "the wheel turns";
        Frames(12);
        Shot(step + "-turning");
        ASSERT_TRUE(FramesUntil([&wheel] { return wheel.m_Stop; })) << "the wheel stops";
        if (wheel.m_ItemReward.size() == 1) {
            ASSERT_GE(wheel.FrameSlot(), 0) << "the frame stands on the prize";
            const auto& slot = wheel.m_Items[static_cast<std::size_t>(wheel.FrameSlot())];
            EXPECT_EQ(slot->id(), wheel.m_ItemReward[0]->id());
            EXPECT_EQ(slot->num(), wheel.m_ItemReward[0]->num());
        } else {
            // The last mark's picture loads with the next frames.
            EXPECT_TRUE(FramesUntil([&wheel] {
                return wheel.MarkedSlots().size() == wheel.m_ItemReward.size();
            })) << "each prize marked";
        }
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::obtain); })) << "the prizes shown";
        CloseObtained(step);
        CloseConversions(screen, step);
        // The server's balances replaced the local ones when the prizes were booked; what is above
        // them is currency the client turned pieces into from its own tables.
        UserData& user = UserData::GetInstance();
        m_BookedByClient[1] = user.Coin() - wheel.m_addCoin;
        m_BookedByClient[2] = user.Diamond() - wheel.m_addDiamond;
        Frames(60);  // the balance strip reads the balances every 60th frame
        Step(step);
    }
};

}  // namespace e2e
