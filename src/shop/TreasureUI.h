// The treasure wheel (screen type treasure, template "Treasure/TreasureUI"): 16 prize slots, a free
// turn (limited, with a cool-down), a coin turn (300 coins) and a diamond turn (99 diamonds). The
// server chooses the prizes (`circlelottery`) and sends the new balances; the highlight frame
// m_ObjFrame runs around the slots one step every 2 x m_Group rendered frames: a one-prize turn runs
// to the end of the lap, makes a lap at stage 2 and stops in stage 3 on the first slot equal to the
// prize; a multi-prize turn marks one prize per stage-2 lap and returns to stage 1.
//
// Bounded: a prize that matches no slot stops a one-prize turn at the end of its stage-3 lap and is
// skipped (unmarked) by a multi-prize turn at the end of its stage-2 lap; a multi-prize turn stops
// after as many marks as the reply has prizes (two or more), and a reply without prizes never
// starts the wheel. The close button always works: closing while the wheel turns books the prizes
// at once.
//
// When the prizes show (items-obtained popup) and the player closes it, the prizes are booked once:
// the server's balances replace the local ones, then every other prize goes through ItemBooking
// (rule ConvertSurplus; consecutive prizes of one id as one booking), and a conversion opens its
// popup over the screen.
//
// The cool-down (every 1 s) and the turning sound (every 0.1 s, "treasure" at the start of a turn and
// every 2 s) run on the frame clock from 1 s after the opening. Main thread only. Owned by the
// screen's object; reply and load callbacks hold weak handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"
#include "net/protocol/SprotoType.h"

class TreasureUI : public HotFixBehaviour {
public:
    static constexpr std::int64_t kCoinPrice = 300;
    static constexpr std::int64_t kDiamondPrice = 99;
    static constexpr std::int64_t kFreeCooldown = 3600;
    static constexpr int kSlots = 16;
    static constexpr const char* kMarker = "Prefabs/UI/Treasure/ItemFrame.prefab";
    // The tick on a marked prize.
    static constexpr const char* kMarkPicture = "Textures/ui/activity/week_already.png";

    TreasureUI() : HotFixBehaviour("TreasureUI") {}

    using ItemList = std::vector<std::shared_ptr<SprotoType::Item>>;

    engine::Ref<engine::GameObject> m_ObjFrame;
    int m_Idx = 0;
    int m_RewIdx = 0;
    int m_Group = 1;
    bool m_Stop = true;
    std::int64_t m_FreeCount = 0;
    std::int64_t m_Cooltime = 0;
    ItemList m_Items;
    ItemList m_ItemReward;
    int m_timeCount = 0;
    bool m_PlaySound = false;
    std::int64_t m_addCoin = 0;
    std::int64_t m_addDiamond = 0;
    engine::Ref<engine::GameObject> timeObject;
    engine::Ref<engine::Text> lab_free;
    engine::Ref<engine::Text> lab_time;

    void OnFree();
    void OnGold();
    void OnDiamond();
    void OnClose();
    void StartTurn(std::int32_t type);
    // The getcirclelottery reply: slots, free turns, cool-down.
    void OnInfo(const ItemList& items, std::int64_t freeChance, std::int64_t coolingTime);
    // The circlelottery reply of a turn of type.
    void OnTurn(std::int32_t type, const ItemList& prizes, std::int64_t coin, std::int64_t diamond);
    void InitTreasure();
    void UpdateStatus();
    void TimeUpdate();
    void PlaySound();
    // One step of the frame (what Update does on the frames it moves).
    void Step();
    void ShowReward();
    // Books the prizes of the turn (once per turn).
    void BookPrizes();
    static std::string GetTextureByID(std::int64_t itemId);
    static std::string CooldownText(std::int64_t seconds);

    // The slot the frame shows on, -1 when hidden; the slots carrying a marker.
    int FrameSlot() const;
    std::vector<int> MarkedSlots() const;
    engine::GameObject* Slot(int index) const;

protected:
    void Start() override;
    void Update() override;

private:
    void ClearMarkers();
    void Mark(engine::GameObject& slot);
    static bool Matches(const SprotoType::Item* slot, const SprotoType::Item* prize);

    bool m_Booked = true;  // the prizes of the last turn are booked
    float m_Clock = 0.0f;  // game seconds since the opening
    float m_NextTime = 1.0f, m_NextSound = 1.0f;
};
