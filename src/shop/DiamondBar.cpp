/*
 * Shows two balances and keeps two shortcut buttons in the right place for the screen that hosts
 * them. The texts are refreshed by polling UserData, independently of the layout. SetBarPos picks
 * coordinates by screen type and hands an enabled flag to SetBarEnable, which also wires the press
 * handlers. A press then swaps the bar for the matching window through two events, hide first and
 * show second.
 */
#include "shop/DiamondBar.h"

#include <any>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"

namespace {

// The brace order matters in SetBarPos: the first pair of numbers is the diamond button, the
// second the coin button.
struct Placement {
    engine::Vector2 diamond;
    engine::Vector2 coin;
    bool enable;
};

}  // namespace

std::string DiamondBar::BalanceText(std::int64_t value) {
    return std::to_string(value);
}

void DiamondBar::Awake() {
    Init();
}

void DiamondBar::Start() {
    UpdateBar();
}

void DiamondBar::Update() {
    // Counts frames, not time: at 60 frames a second the texts follow a change within about one
    // second, at 30 within about two.
    if (engine::Time::FrameCount() % 60 == 0)
        UpdateBar();
}

void DiamondBar::UpdateBar() {
    const UserData& user = UserData::GetInstance();
    shop::SetText(GetTransform(), "Button_Coin/Text", BalanceText(user.Coin()));
    shop::SetText(GetTransform(), "Button_Diamond/Text", BalanceText(user.Diamond()));
}

void DiamondBar::SetBarPos(UIType type) {
    Placement p{};
    switch (type) {
        case UIType::main:
            p = {{-165.0f, 320.0f}, {127.0f, 320.0f}, true};
            break;
        case UIType::shop:
        case UIType::pack:
            p = {{168.6f, 336.7f}, {409.1f, 336.7f}, true};
            break;
        case UIType::treasure:
            p = {{318.6f, 336.7f}, {559.1f, 336.7f}, true};
            break;
        case UIType::purchase:
        case UIType::coin:
            p = {{-215.0f, 320.0f}, {127.0f, 320.0f}, false};
            break;
        default:
            // This case returns before SetBarEnable, so both buttons keep whatever enabled state
            // and press handlers they already had.
            for (const char* path : {"Button_Diamond", "Button_Coin"})
                if (auto* rect = shop::Find<engine::RectTransform>(GetTransform(), path))
                    rect->SetAnchoredPosition({0.0f, 0.0f});
            return;
    }
    if (auto* rect = shop::Find<engine::RectTransform>(GetTransform(), "Button_Diamond"))
        rect->SetAnchoredPosition(p.diamond);
    if (auto* rect = shop::Find<engine::RectTransform>(GetTransform(), "Button_Coin"))
        rect->SetAnchoredPosition(p.coin);
    SetBarEnable(p.enable);
}

void DiamondBar::SetBarEnable(bool bEnable) {
    // Pairs each child path with its member handler so that both buttons share one wiring loop. A
    // missing child skips only its own entry.
    const struct {
        const char* path;
        void (DiamondBar::*handler)(engine::GameObject*);
    } buttons[] = {{"Button_Diamond", &DiamondBar::OnDiamond}, {"Button_Coin", &DiamondBar::OnCoin}};
    for (const auto& b : buttons) {
        engine::GameObject* object = shop::Child(GetTransform(), b.path);
        if (object == nullptr)
            continue;
        if (auto* button = object->GetComponent<engine::Button>())
            button->SetEnabled(bEnable);
        if (!bEnable)
            continue;
        UIEventTrigger* trigger = UIEventTrigger::Get(object, true);
        if (trigger == nullptr)
            continue;
        engine::Ref<engine::GameObject> self(&GetGameObject());
        // Copied because b refers to the local table, which is gone by the time a press arrives.
        // The slot below is assigned, not added to, so enabling the bar repeatedly still leaves
        // one handler per button.
        auto handler = b.handler;
        // A press opens the window; a hover (pointer-enter) does nothing.
        trigger->onPointerDown =
            [self, handler, object = engine::Ref<engine::GameObject>(object)](engine::PointerEventData&) {
                auto* bar = self ? self->GetComponent<DiamondBar>() : nullptr;
                if (bar == nullptr)
                    return;
                SoundManager::GetInstance().PlaySound("press");
                (bar->*handler)(object.Get());
            };
    }
}

void DiamondBar::OnDiamond(engine::GameObject*) {
    engine::Log::Info("\n====== OnDiamond ==========");
    // Hiding diamondbar can take this object away, so what follows uses only a static call and no
    // member.
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::diamondbar);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::purchase, std::any());
}

void DiamondBar::OnCoin(engine::GameObject*) {
    engine::Log::Info("\n====== OnCoin ==========");
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::diamondbar);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::coin, std::any());
}
