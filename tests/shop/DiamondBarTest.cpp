/*
 * Checks the balance bar: where its two buttons sit for a given host screen, what amounts they
 * show, and what a press on them does. SetBarPos places the buttons and, for some hosts, attaches
 * the triggers that the press test then drives. The fixture listens to the global show and hide
 * events and records their types, so a press is judged by the events it sends and not by a window
 * appearing. Those listeners outlive a single test unless they are removed, which makes the
 * teardown part of the contract.
 */
#include <any>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "ShopScreenSupport.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "shop/DiamondBar.h"
#include "ui/UIEventTrigger.h"

namespace {

class DiamondBarTest : public ShopScreenTest {
protected:
    void SetUp() override {
        ShopScreenTest::SetUp();
        // The listeners are registered with this and a number, 1 for showing and 2 for hiding.
        // TearDown must repeat the same pairs to find them again.
        EventsDispatcher::AddEventListener(
            NormalEvent::ShowUI,
            EventListener<UIType, std::any>(
                this, 1, [this](const UIType& t, const std::any&) { shown.push_back(t); }));
        EventsDispatcher::AddEventListener(
            NormalEvent::HideUI,
            EventListener<UIType>(this, 2, [this](const UIType& t) { hidden.push_back(t); }));
    }
    void TearDown() override {
        // Removal needs only the owner and the number, so the callback can be null. Without it the
        // dispatcher would keep lambdas that point at a destroyed fixture.
        EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI,
                                              EventListener<UIType, std::any>(this, 1, nullptr));
        EventsDispatcher::RemoveEventListener(NormalEvent::HideUI, EventListener<UIType>(this, 2, nullptr));
        ShopScreenTest::TearDown();
    }
    static engine::Vector2 Pos(engine::GameObject* bar, const char* path) {
        return shop::Find<engine::RectTransform>(bar->GetTransform(), path)->AnchoredPosition();
    }
    std::vector<UIType> shown, hidden;
};

TEST_F(DiamondBarTest, PlacesAndEnablesItsButtonsForTheHost) {
    // Handlers and enabled state are listed apart because they differ for rank: the bar is left as
    // the template has it, enabled but without triggers.
    const struct {
        UIType host;
        engine::Vector2 diamond, coin;
        bool handlers;
        bool enabled;
    } cases[] = {
        {UIType::main, {-165, 320}, {127, 320}, true, true},
        {UIType::shop, {168.6f, 336.7f}, {409.1f, 336.7f}, true, true},
        {UIType::pack, {168.6f, 336.7f}, {409.1f, 336.7f}, true, true},
        {UIType::treasure, {318.6f, 336.7f}, {559.1f, 336.7f}, true, true},
        {UIType::purchase, {-215, 320}, {127, 320}, false, false},
        {UIType::coin, {-215, 320}, {127, 320}, false, false},
        {UIType::rank, {0, 0}, {0, 0}, false, true},  // untouched: the template's state
    };
    for (const auto& c : cases) {
        engine::GameObject* bar = Make("DiamondBar");
        bar->GetComponent<DiamondBar>()->SetBarPos(c.host);
        for (const char* path : {"Button_Diamond", "Button_Coin"}) {
            // Index 7 is the first letter after "Button_", so 'D' picks the diamond position and
            // 'C' the coin one.
            const engine::Vector2 want = path[7] == 'D' ? c.diamond : c.coin;
            EXPECT_EQ(Pos(bar, path), want) << static_cast<int>(c.host) << path;
            engine::GameObject* button = shop::Child(bar->GetTransform(), path);
            EXPECT_EQ(button->GetComponent<UIEventTrigger>() != nullptr, c.handlers)
                << static_cast<int>(c.host);
            EXPECT_EQ(button->GetComponent<engine::Button>()->Enabled(), c.enabled)
                << static_cast<int>(c.host);
        }
        // Each host gets a new bar, since triggers attached for one host would spoil the check for
        // the next.
        engine::Object::Destroy(bar);
        Tick();
    }
}

TEST_F(DiamondBarTest, ShowsBothBalancesInFull) {
    engine::GameObject* bar = Make("DiamondBar");
    Tick();  // first shown
    EXPECT_EQ(TextOf(bar, "Button_Coin/Text"), "0");
    EXPECT_EQ(TextOf(bar, "Button_Diamond/Text"), "0");
    // Id 1 is coins and id 2 diamonds. 3000000000 is above the signed 32-bit maximum of
    // 2147483647, so it would show a wrapped value or a shortened format.
    shoptest::SetBag({{1, 3000000000LL}, {2, 42}});
    bar->GetComponent<DiamondBar>()->UpdateBar();
    EXPECT_EQ(TextOf(bar, "Button_Coin/Text"), "3000000000");
    EXPECT_EQ(TextOf(bar, "Button_Diamond/Text"), "42");
}

TEST_F(DiamondBarTest, APressOpensTheTopUpWindowAHoverDoesNot) {
    engine::GameObject* bar = Make("DiamondBar");
    // Needed before the triggers are fetched: the template has none, and this call attaches them
    // for the shop host.
    bar->GetComponent<DiamondBar>()->SetBarPos(UIType::shop);
    engine::PointerEventData data;
    auto* diamond = shop::Child(bar->GetTransform(), "Button_Diamond")->GetComponent<UIEventTrigger>();
    auto* coin = shop::Child(bar->GetTransform(), "Button_Coin")->GetComponent<UIEventTrigger>();
    diamond->OnPointerEnter(data);
    coin->OnPointerEnter(data);
    EXPECT_TRUE(shown.empty()) << "the pointer passing over opens nothing";
    diamond->OnPointerDown(data);
    coin->OnPointerDown(data);
    // Each press hides the bar and opens one window: purchase for diamonds, coin for coins, in the
    // order pressed.
    EXPECT_EQ(hidden, (std::vector<UIType>{UIType::diamondbar, UIType::diamondbar}));
    EXPECT_EQ(shown, (std::vector<UIType>{UIType::purchase, UIType::coin}));
}

}  // namespace
