/*
 * Carries the result panel from its opening to the answer of a revive request. Open resolves the
 * killer's name and hands Fill to the UI manager, which passes back the screen to fill. Initialize
 * derives m_Diamond from the revives left; that one value is shown, charged and used to decide
 * whether the full revive is on offer. m_Waiting is shared by both revive clicks and stays set
 * until OnRevive sees the player's own uid.
 */
#include "battle/FastResultController.h"

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "platform/stats/Statistics.h"

#include "battle/EntityActor.h"
#include "battle/FightData.h"
#include "battle/FightManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "net/FightRequest.h"
#include "ui/UIManager.h"

void FastResultController::Open(std::int64_t killerUid, std::string text, std::int64_t rewardCoin) {
    // Stays empty without a battle or when the killer is not in the actor table. The name is
    // copied, so the panel does not depend on the actor living on.
    std::optional<std::string> killer;
    FightData* fight = FightManager::GetInstance().FightInfo();
    if (fight != nullptr)
        if (const EntityActor* actor = fight->ActorEntityDic().Find(killerUid))
            killer = actor->Name;
    UIManager::GetInstance().ShowResultUI(std::move(killer), std::move(text), rewardCoin,
                                          &FastResultController::Fill);
}

void FastResultController::Fill(engine::GameObject* screen, const UIManager::ResultContent& content) {
    auto* panel = screen->GetComponent<FastResultController>();
    if (panel == nullptr)
        return;
    panel->SetAwardText(content.awardText);
    FightData* room = FightManager::GetInstance().FightInfo();
    // Without a battle or a player actor the kill and score texts keep what they show; the award
    // and the kill line are still set.
    if (room != nullptr && room->UserEntity) {
        panel->SetKillNum(room->UserEntity->KillNum);
        panel->SetScore(room->UserEntity->TotalExp());
    }
    panel->SetKillText(content.killText);
}

// The price rises as the count falls: 3 left cost 10, 2 cost 30, 1 costs 50. Any other count gives
// 0, which the rest of the class reads as "no full revive".
std::int32_t FastResultController::Price(std::int32_t rebornLeft) {
    switch (rebornLeft) {
        case 3:
            return 10;
        case 2:
            return 30;
        case 1:
            return 50;
        default:
            return 0;
    }
}

void FastResultController::SetKillNum(std::int32_t num) {
    if (engine::Text* t = m_KillNumText.Get())
        t->SetText(std::to_string(num));
}

void FastResultController::SetScore(std::int32_t score) {
    if (engine::Text* t = m_ScoreText.Get())
        t->SetText(std::to_string(score));
}

void FastResultController::SetKillText(const std::string& text) {
    if (engine::Text* t = m_KillText.Get())
        t->SetText(text);
}

void FastResultController::SetAwardText(const std::string& text) {
    if (engine::Text* t = m_AwardText.Get())
        t->SetText(text);
}

// Gives null both for a missing child and for a child without a Button, so callers check the
// result once.
engine::Button* FastResultController::ButtonAt(const char* name) const {
    engine::Transform* child = GetTransform().Find(name);
    return child ? child->GetGameObject().GetComponent<engine::Button>() : nullptr;
}

void FastResultController::Start() {
    EventsDispatcher::AddEventListener(FightEvent::Revive,
                                       EventListener(this, &FastResultController::OnRevive));
    m_Listening = true;
}

void FastResultController::OnDestroy() {
    // Only a panel whose Start has run is registered. The removal names the same object and method
    // as the registration did, and must keep doing so if either changes.
    if (m_Listening)
        EventsDispatcher::RemoveEventListener(FightEvent::Revive,
                                              EventListener(this, &FastResultController::OnRevive));
    m_Listening = false;
    HotFixBehaviour::OnDestroy();
}

void FastResultController::OnEnable() {
    Initialize();
}

void FastResultController::Initialize() {
    const std::int32_t left = UserData::GetInstance().RebornNum();
    engine::Transform* full = GetTransform().Find("bt_fullReborn");
    engine::Image* picture = full ? full->GetGameObject().GetComponent<engine::Image>() : nullptr;
    // The sprite may arrive after the image is gone, so the callback holds a reference and asks it
    // again instead of keeping the raw pointer.
    const engine::Ref<engine::Image> target(picture);
    const char* path = left >= 1 ? kButtonPicture : kGreyPicture;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [target](std::shared_ptr<engine::Sprite> sprite) {
            if (engine::Image* image = target.Get(); image && sprite) {
                image->SetOverrideSprite(std::move(sprite));
                image->SetNativeSize();
            }
        });
    // Set before the button and the text below, which both depend on it.
    m_Diamond = Price(left);
    const bool any = m_Diamond > 0;
    if (full != nullptr) {
        // The waiting flag counts here too: enabling the panel again while a request is out must
        // not make the button usable.
        if (auto* button = full->GetGameObject().GetComponent<engine::Button>())
            button->SetInteractable(any && !m_Waiting);
        if (engine::Transform* image = full->Find("Image"))
            image->GetGameObject().SetActive(any);
    }
    if (engine::Text* t = m_FullRebornText.Get())
        t->SetText(std::to_string(m_Diamond));
}

// Passing true does not force the full revive on: with m_Diamond at 0 it stays disabled. Callers
// therefore need an up-to-date price first.
void FastResultController::SetReviveButtons(bool interactable) {
    if (engine::Button* plain = ButtonAt("bt_reborn"))
        plain->SetInteractable(interactable);
    if (engine::Button* full = ButtonAt("bt_fullReborn"))
        full->SetInteractable(interactable && m_Diamond > 0);
}

void FastResultController::OnClickHomeButton() {
    platform::stats::Statistics::Record("level_finish", "level1");
    GlobalManager::LeaveRoom(nullptr);
}

void FastResultController::OnClickRebornButton() {
    if (m_Waiting)
        return;
    // Set before the request goes out, so a second tap on either revive button returns at its
    // guard.
    m_Waiting = true;
    SetReviveButtons(false);
    FightRequest::RebornRequest(false);
}

void FastResultController::OnClickFullReborn() {
    if (m_Waiting || m_Diamond <= 0)
        return;
    UserData& user = UserData::GetInstance();
    if (user.Diamond() < m_Diamond) {
        UIManager::GetInstance().ShowTipsOneUI("钻石不足");
        return;
    }
    m_Waiting = true;
    SetReviveButtons(false);
    // Price and revive are taken from the local user data before the request is sent. With 100
    // diamonds and 2 revives left, 30 are taken, leaving 70 diamonds and 1 revive; the next
    // Initialize then shows 50.
    user.SetDiamond(user.Diamond() - m_Diamond);
    user.SetRebornNum(user.RebornNum() - 1);
    FightRequest::RebornRequest(true);
}

void FastResultController::OnRevive(std::int64_t uid) {
    if (uid != UserData::GetInstance().Uid() || !m_Waiting)
        return;
    // The order matters: Initialize reads the cleared flag and renews the price, and
    // SetReviveButtons then relies on that price.
    m_Waiting = false;
    Initialize();
    SetReviveButtons(true);
}

// Publishes the text references and click methods under string names. m_Diamond is not among them
// because Initialize computes it.
void RegisterFastResultComponents() {
    engine::ComponentRegistry::Instance()
        .Register<FastResultController>("FastResultController")
        .Field("m_AwardText", &FastResultController::m_AwardText)
        .Field("m_KillNumText", &FastResultController::m_KillNumText)
        .Field("m_ScoreText", &FastResultController::m_ScoreText)
        .Field("m_KillText", &FastResultController::m_KillText)
        .Field("m_FullRebornText", &FastResultController::m_FullRebornText)
        .Method("OnClickHomeButton", &FastResultController::OnClickHomeButton)
        .Method("OnClickRebornButton", &FastResultController::OnClickRebornButton)
        .Method("OnClickFullReborn", &FastResultController::OnClickFullReborn);
}
