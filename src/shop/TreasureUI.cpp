/*
 * Runs a prize wheel whose result the server decides; the turning only leads the frame to prizes
 * already granted. Start wires the buttons and requests the slots, which OnInfo stores and
 * InitTreasure draws. A turn goes from StartTurn through the reply to OnTurn, which clears m_Stop;
 * Update then calls Step until the prizes are reached, and ShowReward opens the popup whose
 * callback runs BookPrizes. m_Stop is true while the wheel stands, and m_Booked keeps a turn's
 * prizes from being booked twice.
 */
#include "shop/TreasureUI.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "shop/DiamondBar.h"
#include "shop/ItemBooking.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

namespace {

// Null once the screen is gone; replies and clicks test this before they touch any member.
TreasureUI* ScreenOf(const engine::Ref<engine::GameObject>& me) {
    return me ? me->GetComponent<TreasureUI>() : nullptr;
}

constexpr const char* kLayer = "Image_bg/Treasure_Layer";

}  // namespace

void TreasureUI::Start() {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    engine::Transform& root = GetTransform();
    if (engine::GameObject* bg = shop::Child(root, "Image_bg"))
        ScreenUtils::SetScale(bg->GetTransform());
    // Pairs a button's path with its handler, so one lambda serves all four. A button missing from
    // the prefab is skipped.
    const std::pair<const char*, void (TreasureUI::*)()> buttons[] = {
        {"Image_bg/Button_Free", &TreasureUI::OnFree},
        {"Image_bg/Button_Diamond", &TreasureUI::OnDiamond},
        {"Image_bg/Button_Gold", &TreasureUI::OnGold},
        {"Image_bg/Button_Close", &TreasureUI::OnClose}};
    for (const auto& entry : buttons) {
        const auto handler = entry.second;  // a plain copy: clang 14 cannot capture a binding
        if (engine::GameObject* button = shop::Child(root, entry.first))
            if (UIEventTrigger* trigger = UIEventTrigger::Get(button, true))
                trigger->onClick = [me, handler](engine::GameObject*) {
                    if (TreasureUI* screen = ScreenOf(me))
                        (screen->*handler)();
                };
    }
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/Shop/DiamondBar.prefab", [me](engine::GameObject* bar) {
            if (bar == nullptr)
                return;
            TreasureUI* screen = ScreenOf(me);
            engine::GameObject* bg = screen ? shop::Child(screen->GetTransform(), "Image_bg") : nullptr;
            // Without a screen or background the bar has nowhere to go and would be left over, so
            // it is destroyed.
            if (bg == nullptr) {
                engine::Object::Destroy(bar);
                return;
            }
            bar->GetTransform().SetParent(&bg->GetTransform(), false);
            bar->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            bar->GetTransform().SetLocalPosition({25.0f, -20.0f, 0.0f});
            if (auto* diamondBar = bar->GetComponent<DiamondBar>())
                diamondBar->SetBarPos(UIType::treasure);
        });
    RequestManager::GetTreasureInfo([me](std::shared_ptr<SprotoType::getcirclelottery::response> reply) {
        TreasureUI* screen = ScreenOf(me);
        if (screen == nullptr || !reply)
            return;
        // A reply without items becomes an empty list, so the free turns and the cooldown are
        // still shown.
        screen->OnInfo(reply->item() ? *reply->item() : ItemList{}, reply->freechance(),
                       reply->coolingtime());
    });
    timeObject = shop::Child(root, "Image_bg/Time_Layer");
    lab_free = shop::Find<engine::Text>(root, "Image_bg/Text (1)");
    if (timeObject)
        lab_time = shop::Find<engine::Text>(timeObject->GetTransform(), "Text_Time");
}

void TreasureUI::OnInfo(const ItemList& items, std::int64_t freeChance, std::int64_t coolingTime) {
    m_FreeCount = freeChance;
    m_Cooltime = coolingTime;
    m_Items = items;
    // A wrong number of items is logged and tolerated: surplus items are ignored and slots without
    // one stay as they are.
    if (m_Items.size() != kSlots)
        engine::Log::Warning(
            fmt::format("treasure: {} slots sent, the wheel has {}", m_Items.size(), kSlots));
    InitTreasure();
}

// Index 0 gives "Image_bg/Treasure_Layer/Treasure0". Null when the prefab has no such child, which
// callers have to test.
engine::GameObject* TreasureUI::Slot(int index) const {
    return shop::Child(GetTransform(), fmt::format("{}/Treasure{}", kLayer, index));
}

void TreasureUI::InitTreasure() {
    for (int i = 0; i < kSlots; ++i) {
        engine::GameObject* slot = Slot(i);
        if (slot == nullptr)
            continue;
        // Null for a slot beyond the list or an empty entry; Step reads slots the same way and
        // lets such a slot match no prize.
        const SprotoType::Item* item = i < static_cast<int>(m_Items.size()) ? m_Items[i].get() : nullptr;
        if (item == nullptr)
            continue;
        shop::SetText(slot->GetTransform(), "Text", fmt::format("x{0}", item->num()));
        shop::LoadPicture(shop::Find<engine::Image>(slot->GetTransform(), "Image"),
                          GetTextureByID(item->id()), true);
    }
    UpdateStatus();
}

// The item's type picks the picture; for type 8 the rarity decides between golden, silver and
// iron, and for type 9 the debris table names the texture. An unknown item, type or rarity gives
// an empty path.
std::string TreasureUI::GetTextureByID(std::int64_t itemId) {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    const ItemData* row = tables.GetItemDataByID(static_cast<std::int32_t>(itemId));
    if (row == nullptr)
        return {};
    switch (row->Type()) {
        case 1:
            return "Textures/ui/mall/gold.png";
        case 2:
            return "Textures/ui/mall/diamond.png";
        case 8:
            switch (row->Rare()) {
                case 8:
                    return "Textures/ui/common/axe/Golden_axe_0.png";
                case 7:
                    return "Textures/ui/common/axe/Silver_axe_0.png";
                case 6:
                    return "Textures/ui/common/axe/Iron_axe_0.png";
                default:
                    return {};
            }
        case 9:
            if (const DebrisData* debris = tables.GetDebrisDataByID(static_cast<std::int32_t>(itemId)))
                return fmt::format("Textures/ui/debris/{0}.png", debris->Texture());
            return {};
        default:
            return {};
    }
}

std::string TreasureUI::CooldownText(std::int64_t seconds) {
    // 3725 seconds give 01:02:05. The hours are not wrapped at 24.
    return fmt::format("{:02}:{:02}:{:02}后免费", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void TreasureUI::UpdateStatus() {
    // The countdown matters only while free turns are left; with none it is hidden even if the
    // cooldown still runs.
    const bool cooling = m_Cooltime > 0 && m_FreeCount > 0;
    if (timeObject)
        timeObject->SetActive(cooling);
    if (cooling && lab_time)
        lab_time->SetText(CooldownText(m_Cooltime));
    if (lab_free)
        lab_free->SetText(fmt::format("免费寻宝{0}/5", m_FreeCount));
    // The free and the gold button exclude each other: with 3 turns left and 10 seconds to wait
    // gold is shown, and at 0 seconds the free one takes its place.
    const bool free = m_FreeCount > 0 && m_Cooltime == 0;
    shop::SetActive(GetTransform(), "Image_bg/Button_Free", free);
    shop::SetActive(GetTransform(), "Image_bg/Button_Gold", !free);
    shop::SetActive(GetTransform(), "Image_bg/Button_Diamond", true);
}

void TreasureUI::TimeUpdate() {
    // Called once a second by Update. The step from 1 to 0 also refreshes the buttons, which is
    // what brings the free one back.
    if (m_Cooltime > 0) {
        --m_Cooltime;
        UpdateStatus();
    }
}

void TreasureUI::PlaySound() {
    // Called ten times a second. The first call of a turn plays the sound and restarts the count,
    // then it plays again at every twentieth call, about every two seconds.
    ++m_timeCount;
    if (m_Stop)
        return;
    engine::Log::Info(fmt::format("timecount{0}", m_timeCount));
    if (!m_PlaySound) {
        m_PlaySound = true;
        m_timeCount = 0;
        SoundManager::GetInstance().PlaySound("treasure");
    } else if (m_timeCount >= 20) {
        m_timeCount = 0;
        SoundManager::GetInstance().PlaySound("treasure");
    }
}

void TreasureUI::OnFree() {
    // Recorded before StartTurn makes its checks, so a refused press is counted as well.
    platform::stats::Statistics::Record("free_treasure");
    // 1 is the free turn, 2 the turn for coins and 3 the one for diamonds; StartTurn picks the
    // price by this number and sends it to the server.
    StartTurn(1);
}

void TreasureUI::OnGold() {
    platform::stats::Statistics::Record("coin_treasure");
    StartTurn(2);
}

void TreasureUI::OnDiamond() {
    platform::stats::Statistics::Record("gem_treasure");
    StartTurn(3);
}

void TreasureUI::StartTurn(std::int32_t type) {
    if (!m_Stop)
        return;
    const UserData& user = UserData::GetInstance();
    if ((type == 2 && user.Coin() < kCoinPrice) || (type == 3 && user.Diamond() < kDiamondPrice)) {
        UIManager::GetInstance().ShowShortageTips(GetTransform().Parent(), type == 3);
        return;
    }
    // Prize and lap start over, but m_Idx stays, so the frame moves on from where the last turn
    // ended.
    m_RewIdx = 0;
    m_Group = 1;
    ClearMarkers();
    engine::Ref<engine::GameObject> me(&GetGameObject());
    RequestManager::GetTreasure(type, [me, type](std::shared_ptr<SprotoType::circlelottery::response> reply) {
        TreasureUI* screen = ScreenOf(me);
        if (!reply)
            return;
        const ItemList prizes = reply->item() ? *reply->item() : ItemList{};
        if (screen == nullptr) {
            // Granted by the server: booked even though the screen is gone.
            ItemBooking::ApplyBalances({reply->coin(), reply->diamond()});
            // Ids 1 and 2 are left out because coins and diamonds are settled by the balances just
            // applied.
            for (const auto& prize : prizes)
                if (prize && prize->id() >= 3)
                    ItemBooking::Book(prize->id(), prize->num());
            return;
        }
        screen->OnTurn(type, prizes, reply->coin(), reply->diamond());
    });
}

void TreasureUI::OnTurn(std::int32_t type, const ItemList& prizes, std::int64_t coin, std::int64_t diamond) {
    m_addCoin = coin;
    m_addDiamond = diamond;
    m_ItemReward.clear();
    // Null prizes are dropped here, which lets Step and BookPrizes use the entries without testing
    // them.
    for (const auto& prize : prizes)
        if (prize)
            m_ItemReward.push_back(prize);
    // Must be reset before BookPrizes can run, also for the empty turn below, or the new balances
    // would be skipped.
    m_Booked = false;
    // The free turn is taken off locally and the cooldown restarted, so the buttons change without
    // asking the server again.
    if (type == 1 && m_FreeCount > 0) {
        --m_FreeCount;
        m_Cooltime = kFreeCooldown;
    }
    UpdateStatus();
    // Step reads the first prize without a test, so the wheel must not start on an empty list. The
    // balances are still applied.
    if (m_ItemReward.empty()) {
        engine::Log::Warning("treasure: a turn without prizes; the wheel does not turn");
        BookPrizes();
        return;
    }
    // Set last, because from here on Update steps through the state prepared above.
    m_Stop = false;
}

bool TreasureUI::Matches(const SprotoType::Item* slot, const SprotoType::Item* prize) {
    // Both id and amount must agree, since slots may hold the same item in different amounts: a
    // prize of 100 coins does not stop at a slot with 500.
    return slot != nullptr && prize != nullptr && slot->id() == prize->id() && slot->num() == prize->num();
}

void TreasureUI::Update() {
    const float dt = engine::Time::DeltaTime();
    m_Clock += dt;
    // A loop, not a single test: after a frame of 2.5 seconds it runs for each second that has
    // passed, so the cooldown loses no time.
    while (m_Clock >= m_NextTime) {
        m_NextTime += 1.0f;
        TimeUpdate();
    }
    while (m_Clock >= m_NextSound) {
        m_NextSound += 0.1f;
        PlaySound();
    }
    // The wheel slows down by lap: a step every 2 frames in lap 1, every 4 in lap 2 and every 6 in
    // lap 3. m_Group starts at 1, so the divisor is not zero.
    if (m_Stop || engine::Time::FrameCount() % (2 * m_Group) != 0)
        return;
    Step();
}

void TreasureUI::Step() {
    if (m_Stop)
        return;
    engine::GameObject* slot = Slot(m_Idx);
    const SprotoType::Item* item = m_Idx < static_cast<int>(m_Items.size()) ? m_Items[m_Idx].get() : nullptr;
    const bool multi = m_ItemReward.size() >= 2;
    const int wanted = static_cast<int>(m_ItemReward.size());
    bool hideFrame = false;
    if (multi) {
        // With several prizes a match counts only in lap 2. After a hit the lap goes back to 1, so
        // the frame runs on past the last slot before it looks for the next prize.
        if (m_Group == 2 && Matches(item, m_ItemReward[m_RewIdx].get())) {
            if (slot != nullptr)
                Mark(*slot);
            ++m_RewIdx;
            m_Group = 1;
            if (m_RewIdx >= wanted) {
                m_Stop = true;
                // After several prizes the markers show the result, so the frame is hidden; after
                // a single prize the frame itself stays on the slot.
                hideFrame = true;
            }
        }
    } else if (m_Group == 3 && Matches(item, m_ItemReward[0].get())) {
        m_Stop = true;
    }
    // Moves on even when the wheel has just stopped, so the next turn begins one slot further. The
    // frame below still goes to the slot just tested.
    ++m_Idx;
    if (engine::GameObject* frame = m_ObjFrame.Get()) {
        if (slot != nullptr) {
            frame->GetTransform().SetParent(&slot->GetTransform(), false);
            frame->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        }
        frame->SetActive(!hideFrame);
    }
    if (m_Idx >= kSlots) {
        m_Idx = 0;
        // A hit on the last slot has just set the lap to 1, so it becomes 2 here and the next
        // prize is looked for from slot 0 at once.
        ++m_Group;
        // A prize that no slot holds would keep the wheel turning: give it up after its lap.
        if (!m_Stop && multi && m_Group > 2) {
            engine::Log::Warning(
                fmt::format("treasure: prize {} of the turn matches no slot; not marked", m_RewIdx));
            // Only the marking is given up: the prize stays in m_ItemReward and is booked with the
            // others.
            ++m_RewIdx;
            m_Group = 1;
            if (m_RewIdx >= wanted) {
                m_Stop = true;
                if (engine::GameObject* frame = m_ObjFrame.Get())
                    frame->SetActive(false);
            }
        } else if (!m_Stop && !multi && m_Group > 3) {
            engine::Log::Warning("treasure: the prize of the turn matches no slot; the wheel stops");
            m_Stop = true;
        }
    }
    // Hits and given-up prizes both end here, so a turn that ran out shows its reward either way.
    if (m_Stop)
        ShowReward();
}

void TreasureUI::Mark(engine::GameObject& slot) {
    // Two prizes that match the same slot share one marker.
    if (slot.GetTransform().Find("ItemFrame(Clone)") != nullptr)
        return;
    engine::Ref<engine::GameObject> under(&slot);
    LoadManager::CreateInstanceAutoRelease(kMarker, [under](engine::GameObject* marker) {
        if (marker == nullptr)
            return;
        // Tested again on arrival, because a second marker can be requested before the first one
        // is in place.
        if (!under || under->GetTransform().Find("ItemFrame(Clone)") != nullptr) {
            engine::Object::Destroy(marker);
            return;
        }
        // Mark, ClearMarkers and MarkedSlots find markers by this name, so it has to stay the same
        // in all of them.
        marker->SetName("ItemFrame(Clone)");
        marker->GetTransform().SetParent(&under->GetTransform(), false);
        marker->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        marker->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        shop::LoadPicture(shop::Find<engine::Image>(marker->GetTransform(), "Mark"), kMarkPicture, false);
    });
}

void TreasureUI::ClearMarkers() {
    for (int i = 0; i < kSlots; ++i)
        if (engine::GameObject* slot = Slot(i))
            if (engine::Transform* marker = slot->GetTransform().Find("ItemFrame(Clone)")) {
                // Detached first, so Find no longer sees the marker even if Destroy takes effect
                // later; otherwise Mark could take the slot for marked in the new turn.
                marker->SetParent(nullptr, false);
                engine::Object::Destroy(&marker->GetGameObject());
            }
}

void TreasureUI::ShowReward() {
    // Makes the next turn play its sound on the first call instead of waiting out the count.
    m_PlaySound = false;
    SoundManager::GetInstance().PlaySound("reward");
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // The popup gets its own list, so a new turn that clears m_ItemReward does not empty it.
    auto shown = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>(m_ItemReward);
    UIManager::GetInstance().ShowObtain(shown, [me] {
        if (TreasureUI* screen = ScreenOf(me))
            screen->BookPrizes();
    });
}

void TreasureUI::BookPrizes() {
    // Both the popup's callback and OnClose can get here for one turn; the first one books and the
    // other does nothing.
    if (m_Booked)
        return;
    m_Booked = true;
    ItemBooking::ApplyBalances({m_addCoin, m_addDiamond});
    for (std::size_t i = 0; i < m_ItemReward.size(); ++i) {
        const auto& prize = m_ItemReward[i];
        platform::stats::Statistics::Record(
            "bonus", fmt::format("item={} amount={} price=1 source=3", prize->id(), prize->num()));
        // Coins and diamonds came in with the balances above; they are recorded in the statistics
        // but not booked again.
        if (prize->id() < 3)
            continue;
        // Neighbours with the same id are booked as one sum: ids 5, 5, 7 with amounts 1, 2, 1 book
        // 3 of item 5 and 1 of item 7. In the order 5, 7, 5 they are booked separately.
        if (i > 0 && m_ItemReward[i - 1]->id() == prize->id())
            continue;  // booked with the one before it
        std::int64_t num = prize->num();
        for (std::size_t k = i + 1; k < m_ItemReward.size() && m_ItemReward[k]->id() == prize->id(); ++k)
            num += m_ItemReward[k]->num();
        const Booking booking = ItemBooking::Book(prize->id(), num, FragmentRule::ConvertSurplus);
        if (booking.exchanged)
            ItemBooking::ShowConversion(booking, &GetTransform());
    }
}

void TreasureUI::OnClose() {
    // While the wheel turns no popup is open yet to book the prizes, so it is done here. m_Stop is
    // set first, which keeps Update from stepping on.
    if (!m_Stop) {
        // Closing stops the wheel; what the server granted is booked now.
        m_Stop = true;
        BookPrizes();
    }
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::treasure);
}

int TreasureUI::FrameSlot() const {
    engine::GameObject* frame = m_ObjFrame.Get();
    // A hidden frame counts as being on no slot, so after a turn with several prizes the result is
    // -1 and MarkedSlots gives the hits.
    if (frame == nullptr || !frame->ActiveSelf())
        return -1;
    for (int i = 0; i < kSlots; ++i)
        if (Slot(i) != nullptr && frame->GetTransform().Parent() == &Slot(i)->GetTransform())
            return i;
    return -1;
}

// Slots come in ascending order, not in the order they were hit. A marker still loading is not
// reported.
std::vector<int> TreasureUI::MarkedSlots() const {
    std::vector<int> marked;
    for (int i = 0; i < kSlots; ++i)
        if (engine::GameObject* slot = Slot(i))
            if (slot->GetTransform().Find("ItemFrame(Clone)") != nullptr)
                marked.push_back(i);
    return marked;
}
