// The free-mode result panel (screen type fightresult, template "FightUI/FastResultUI"): opened 3 s
// after the player's death in free mode, it shows the life's reward coins, kills and score and who
// made the kill, and offers the way back to the lobby, a free revive, or a full revive for diamonds
// (10, 30, then 50: three per battle, UserData::RebornNum left).
//
// After either revive request both revive buttons stay disabled until the answer (the player's
// "Revive", after which the panel is normally closed), so a double tap sends one request and charges
// once. Not enough diamonds: the tip "钻石不足", nothing sent or charged.
//
// Thread: main thread only. Lifetime: the panel lives from its opening until the revive closes it or
// the room is left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"
#include "ui/UIManager.h"

class FastResultController : public HotFixBehaviour {
public:
    FastResultController() : HotFixBehaviour("FastResultController") {}

    static constexpr const char* kButtonPicture = "Textures/ui/common/common/button_hole_2.png";
    static constexpr const char* kGreyPicture = "Textures/ui/killed/huidd1.png";

    engine::Ref<engine::Text> m_AwardText, m_KillNumText, m_ScoreText, m_KillText, m_FullRebornText;
    std::int32_t m_Diamond = 0;

    // Opens the panel for the player's death: the killer's name is looked up among the battle's
    // actors (a killer who has left gets the neutral name), the panel filled with the reward coins,
    // the player actor's kills and score, and the kill line (text, or the standard line when empty).
    static void Open(std::int64_t killerUid, std::string text, std::int64_t rewardCoin);
    // The fill of a panel that has arrived (UIManager::ShowResultUI's set-up): the award, the player
    // actor's kills and score, the kill line.
    static void Fill(engine::GameObject* screen, const UIManager::ResultContent& content);

    // The price of the full revive with so many left (10, 30, 50; 0 with none left).
    static std::int32_t Price(std::int32_t rebornLeft);

    void SetKillNum(std::int32_t num);
    void SetScore(std::int32_t score);
    void SetKillText(const std::string& text);
    void SetAwardText(const std::string& text);
    // The price, picture and state of the full-revive button.
    void Initialize();

    void OnClickHomeButton();
    void OnClickRebornButton();
    void OnClickFullReborn();

    // A revive request is out and its answer has not come.
    bool Waiting() const { return m_Waiting; }

protected:
    void Awake() override { Init(); }
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnRevive(std::int64_t uid);
    // Disables (or enables again) the two revive buttons.
    void SetReviveButtons(bool interactable);
    engine::Button* ButtonAt(const char* name) const;
    bool m_Waiting = false;
    bool m_Listening = false;
};

void RegisterFastResultComponents();
