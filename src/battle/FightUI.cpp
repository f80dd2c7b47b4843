/*
 * Runs the in-battle screen: ranking, clock, small map, ping, experience bar and kill notices,
 * along with the action buttons and the move stick. FightUIController sets up its timers and event
 * listeners in Start and takes them back in OnDestroy; between the two, it reads the current
 * FightData, which it treats as possibly null. Rows, notices and pictures come through LoadManager
 * callbacks, which hold Refs and check them on arrival because the screen may have gone.
 * SkillItemController and MoveStick turn touches into engine::Input buttons and an axis, and the
 * buttons share one cooldown flag in FightManager.
 */
#include "battle/FightUI.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include "battle/EntityActor.h"
#include "battle/FightData.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/GameConfigManager.h"
#include "data/SData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "ui/NotificationController.h"
#include "ui/UIEventTrigger.h"

namespace {

// Asked for anew at each use, because the battle can end while the screen or one of its callbacks
// is still alive. Callers have to handle null.
FightData* Fight() {
    return FightManager::GetInstance().FightInfo();
}

std::int64_t PlayerUid() {
    return UserData::GetInstance().Uid();
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get())
        o->SetActive(active);
}

}  // namespace

// ---- FightRankItem --------------------------------------------------------------------------------

void FightRankItem::SetRankText(std::int32_t place) {
    // Place counts from 1 here. For the first three the medal is opaque and the number dark; from
    // fourth on the medal is made fully transparent, while its object stays active, and the number
    // turns white.
    engine::Image* medal = m_RankImage.Get();
    engine::Text* number = m_RankText.Get();
    const bool medalled = place >= 1 && place <= 3;
    if (medal)
        medal->SetColor(medalled ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0});
    if (number) {
        number->SetColor(medalled ? engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}
                                  : engine::Color{1, 1, 1, 1});
        number->SetText(std::to_string(place));
    }
}

void FightRankItem::SetRankImage(std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* medal = m_RankImage.Get())
        medal->SetOverrideSprite(std::move(sprite));
}

void FightRankItem::SetName(const std::string& name) {
    if (engine::Text* label = m_NameText.Get())
        label->SetText(name);
}

void FightRankItem::SetResText(const std::string& text) {
    if (engine::Text* label = m_ResText.Get())
        label->SetText(text);
}

// ---- FightNotifyController ------------------------------------------------------------------------

void FightNotifyController::Awake() {
    // The label is found by the child name "Text". If there is no such child, m_Text stays empty
    // and SetText does nothing.
    if (engine::Transform* text = GetTransform().Find("Text"))
        m_Text = text->GetGameObject().GetComponent<engine::Text>();
}

void FightNotifyController::SetText(const std::string& text) {
    if (engine::Text* label = m_Text.Get())
        label->SetText(text);
}

// ---- FightUIController ----------------------------------------------------------------------------

void FightUIController::Start() {
    FightData* fight = Fight();
    // Taken once and held. RefreshExp and UpdateMarkers read this actor, whereas the skill buttons
    // ask the battle for the user each time.
    m_EntityActor = fight ? fight->UserEntity : nullptr;
    if (FightManager::GetInstance().GameType == ::GameType::TimeMode) {
        // The clock is shown and its timer started in time mode only; in other modes
        // m_ClockTimerId is not set here.
        if (engine::Text* clock = m_Clock.Get()) {
            if (engine::Transform* group = clock->GetTransform().Parent())
                group->GetGameObject().SetActive(true);
            clock->SetText(ClockText(kTotalTime));
        }
        m_ClockTimerId = GlobalManager::TimerInterval().Add(0.0f, 1.0f, [this] { ClockTick(); });
    }
    SetActive(m_TouchLayer, true);
    // The callback captures a Ref to the image and not the screen, so a picture arriving after the
    // screen has gone is simply dropped.
    engine::Ref<engine::Image> map = m_SmallMap;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        kMapPicture, [map](std::shared_ptr<engine::Sprite> sprite) {
            if (engine::Image* shown = map.Get(); shown && sprite)
                shown->SetOverrideSprite(std::move(sprite));
        });
    // The rows are requested straight away and then every two seconds. GetRankItem copes with a
    // refresh that starts while the rows of an earlier one are still loading.
    RefreshRank();
    m_TimerId = GlobalManager::TimerInterval().Add(0.0f, 2.0f, [this] { RefreshRank(); });
    const SceneData& scene = SceneData::GetInstance();
    // Scene and map sizes are measured once and reused by PlaceMarker, so a later change in either
    // would not move the markers to match.
    m_SceneWidth = scene.MaxPos.x - scene.MinPos.x;
    m_SceneHeight = scene.MaxPos.y - scene.MinPos.y;
    if (engine::Image* picture = m_SmallMap.Get()) {
        const engine::Vector2 size = engine::GetRectTransform(picture->GetGameObject())->Size();
        m_MapWidth = size.x;
        m_MapHeight = size.y;
    }
    m_PosTimerId = GlobalManager::TimerInterval().Add(0.0f, 0.5f, [this] { UpdateMarkers(); });
    EventsDispatcher::AddEventListener(FightEvent::FightNotity,
                                       EventListener(this, &FightUIController::FightNotify));
    EventsDispatcher::AddEventListener(FightEvent::RefreshExp,
                                       EventListener(this, &FightUIController::RefreshExp));
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, EventListener(this, &FightUIController::LevelUp));
    EventsDispatcher::AddEventListener(FightEvent::Death, EventListener(this, &FightUIController::Death));
    EventsDispatcher::AddEventListener(FightEvent::Revive, EventListener(this, &FightUIController::Revive));
    EventsDispatcher::AddEventListener(NormalEvent::PingSet,
                                       EventListener(this, &FightUIController::SetPing));
    // Tells OnDestroy that the listeners were really added; a screen destroyed before Start ran
    // has none to remove.
    m_Listening = true;
    SoundManager::GetInstance().PlayFightMusic("map");
}

void FightUIController::OnDestroy() {
    if (m_Listening) {
        // These removals mirror the additions in Start, with the same event, object and method. A
        // listener added there needs its partner here, or the dispatcher would go on calling a
        // destroyed screen.
        EventsDispatcher::RemoveEventListener(FightEvent::FightNotity,
                                              EventListener(this, &FightUIController::FightNotify));
        EventsDispatcher::RemoveEventListener(FightEvent::RefreshExp,
                                              EventListener(this, &FightUIController::RefreshExp));
        EventsDispatcher::RemoveEventListener(FightEvent::LevelUp,
                                              EventListener(this, &FightUIController::LevelUp));
        EventsDispatcher::RemoveEventListener(FightEvent::Death,
                                              EventListener(this, &FightUIController::Death));
        EventsDispatcher::RemoveEventListener(FightEvent::Revive,
                                              EventListener(this, &FightUIController::Revive));
        EventsDispatcher::RemoveEventListener(NormalEvent::PingSet,
                                              EventListener(this, &FightUIController::SetPing));
        m_Listening = false;
    }
    // The timer callbacks capture a plain this, so they have to be removed before the object goes
    // away. A negative id means no timer, which also covers a clock that has already stopped
    // itself.
    for (std::int64_t* id : {&m_TimerId, &m_PosTimerId, &m_ClockTimerId}) {
        if (*id >= 0)
            GlobalManager::TimerInterval().Remove(*id);
        *id = -1;
    }
    HotFixBehaviour::OnDestroy();
}

// Gives minutes and two-digit seconds: 125 becomes "2:05" and 59 becomes "0:59". Negative input is
// raised to zero, so the clock cannot show less than "0:00".
std::string FightUIController::ClockText(std::int32_t seconds) {
    seconds = std::max(seconds, 0);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void FightUIController::ClockTick() {
    --m_TotalTime;
    if (engine::Text* clock = m_Clock.Get())
        clock->SetText(ClockText(m_TotalTime));
    // At zero the clock removes its own timer. The id is reset so that neither a further tick nor
    // OnDestroy removes it again.
    if (m_TotalTime <= 0 && m_ClockTimerId >= 0) {
        GlobalManager::TimerInterval().Remove(m_ClockTimerId);
        m_ClockTimerId = -1;
    }
}

void FightUIController::RefreshRank() {
    FightData* fight = Fight();
    if (fight == nullptr)
        return;
    std::vector<EntityActor*> sorted;
    for (const auto& entry : fight->ActorEntityDic().Entries())
        sorted.push_back(entry.second.get());
    // The sort is stable, so players with equal experience stay in the dictionary's order and do
    // not swap rows between refreshes while that order holds.
    std::stable_sort(sorted.begin(), sorted.end(), [](const EntityActor* a, const EntityActor* b) {
        return a->TotalExp() > b->TotalExp();
    });
    // Stays at -1 when the player is not among the actors, which makes FillRow hide the player's
    // own row.
    std::int32_t myPlace = -1;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->Uid() == PlayerUid()) {
            myPlace = static_cast<std::int32_t>(i);
            break;
        }
    const engine::Ref<FightUIController> self(this);
    for (std::int32_t slot = 0; slot < 6; ++slot) {
        // Slots 0 to 4 show the top five and slot 5 shows the player. A player in eighth place has
        // index 7, so slot 5 gets place 7 and reads "8"; a player in the top five appears twice.
        const std::int32_t place = slot < 5 ? slot : myPlace;
        GetRankItem(slot, [self, place, sorted](engine::GameObject* row) {
            if (FightUIController* screen = self.Get())
                screen->FillRow(row, place, sorted);
        });
    }
}

// Shows one actor in one row. Place counts from 0, and an index outside the list hides the row:
// with three players, slots 3 and 4 are switched off until more join.
void FightUIController::FillRow(engine::GameObject* row, std::int32_t place,
                                const std::vector<EntityActor*>& sorted) {
    if (place < 0 || place >= static_cast<std::int32_t>(sorted.size())) {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    EntityActor* actor = sorted[static_cast<std::size_t>(place)];
    // The leader is tracked as a side effect of filling the row for place 0. When the player
    // leads, slot 5 also comes through here, but the id no longer differs by then and the event is
    // not sent twice.
    if (place == 0) {
        const std::int64_t previous = m_FirstId;
        m_FirstId = actor->Uid();
        if (previous != m_FirstId) {
            FightData* fight = Fight();
            // The leader is looked up again in the dictionary because the sorted list has only raw
            // pointers, while the crown marker needs an owning one that lasts between refreshes.
            m_FirstPlayer = nullptr;
            if (fight != nullptr)
                for (const auto& entry : fight->ActorEntityDic().Entries())
                    if (entry.first == m_FirstId)
                        m_FirstPlayer = entry.second;
            // Sent after m_FirstId and m_FirstPlayer are updated, so a listener that leads back to
            // this screen sees the new leader.
            EventsDispatcher::TriggerEvent(FightEvent::RankFirstChange, m_FirstId);
        }
    }
    auto* item = row->GetComponent<FightRankItem>();
    if (item == nullptr)
        return;
    item->SetRankText(place + 1);
    // Places 0 to 2 have a medal picture. It may come at once from the cache or later from a load,
    // so the row is held by a Ref in the meantime.
    if (place <= 2) {
        const engine::Ref<FightRankItem> held(item);
        GetTexture(place, [held](std::shared_ptr<engine::Sprite> sprite) {
            if (FightRankItem* shown = held.Get())
                shown->SetRankImage(std::move(sprite));
        });
    } else {
        item->SetRankImage(nullptr);
    }
    item->SetName(actor->Name);
    item->SetResText(std::to_string(actor->TotalExp()));
}

// Hands the slot's row to the action, at once if it exists or after loading it. Nothing is called
// for a slot outside 0 to 5 or a failed load; in the latter case the slot stays empty, so the next
// refresh tries again.
void FightUIController::GetRankItem(std::int32_t slot, RowAction action) {
    if (slot < 0 || slot >= 6)
        return;
    if (engine::GameObject* row = m_RankItem[static_cast<std::size_t>(slot)].Get()) {
        action(row);
        return;
    }
    const engine::Ref<FightUIController> self(this);
    LoadManager::CreateInstanceAutoRelease(
        kRankItem, [self, slot, action = std::move(action)](engine::GameObject* row) {
            if (row == nullptr)
                return;
            FightUIController* screen = self.Get();
            // Two refreshes can both find the slot empty and each start a load. The first row to
            // arrive is kept, and the action of the second is not run; the next refresh brings the
            // kept row up to date.
            if (screen == nullptr || screen->m_RankItem[static_cast<std::size_t>(slot)].Get() != nullptr) {
                engine::Object::Destroy(row);  // the screen is gone, or an overlapping refresh filled it
                return;
            }
            screen->m_RankItem[static_cast<std::size_t>(slot)] = row;
            engine::GameObject* parent = slot == 5 ? screen->m_MyRank.Get() : screen->m_RankContent.Get();
            if (parent != nullptr)
                row->GetTransform().SetParent(&parent->GetTransform(), false);
            // Loads can finish in any order, so the position among the siblings is set from the
            // slot and not left to arrival. The player's own row has a separate parent and needs
            // none.
            if (slot < 5)
                row->GetTransform().SetSiblingIndex(static_cast<std::size_t>(slot));
            row->GetTransform().SetLocalScale({1, 1, 1});
            if (auto* rect = engine::GetRectTransform(*row)) {
                // Both anchors sit at the middle of the parent's left edge, and the zero offset
                // puts the row exactly on them.
                rect->SetAnchorMin({0, 0.5f});
                rect->SetAnchorMax({0, 0.5f});
                rect->SetAnchoredPosition({0, 0});
            }
            action(row);
        });
}

// Place selects both the file in TextureList and the cache entry in m_Sprites, hence the limit to
// 0 to 2. A medal is loaded once and then served from the cache.
void FightUIController::GetTexture(std::int32_t place,
                                   std::function<void(std::shared_ptr<engine::Sprite>)> action) {
    if (place < 0 || place > 2)
        return;
    if (const auto& cached = m_Sprites[static_cast<std::size_t>(place)]) {
        action(cached);
        return;
    }
    const engine::Ref<FightUIController> self(this);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        TextureList[static_cast<std::size_t>(place)],
        [self, place, action = std::move(action)](std::shared_ptr<engine::Sprite> sprite) {
            FightUIController* screen = self.Get();
            // A failed load is not cached and the action is not called, so the medal is asked for
            // again at the next refresh.
            if (screen == nullptr || !sprite)
                return;
            screen->m_Sprites[static_cast<std::size_t>(place)] = sprite;
            action(std::move(sprite));
        });
}

std::string FightUIController::PingPath(std::int32_t ms, bool carrier) {
    const char* icon = ms <= 100 ? "full.png" : ms <= 400 ? "weak.png" : "normal.png";
    return std::string("Textures/ui/gaming/") + (carrier ? "mobile_" : "wifi_") + icon;
}

// Works like GetTexture but keeps its sprites by path, so a ping that moves back and forth between
// levels does not load the same icon again.
void FightUIController::GetPingTexture(const std::string& path,
                                       std::function<void(std::shared_ptr<engine::Sprite>)> action) {
    if (const auto found = m_PingSprites.find(path); found != m_PingSprites.end()) {
        action(found->second);
        return;
    }
    const engine::Ref<FightUIController> self(this);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [self, path, action = std::move(action)](std::shared_ptr<engine::Sprite> sprite) {
            FightUIController* screen = self.Get();
            if (screen == nullptr || !sprite)
                return;
            screen->m_PingSprites[path] = sprite;
            action(std::move(sprite));
        });
}

void FightUIController::SetPing(std::int32_t ms) {
    if (engine::Text* text = m_NetText.Get())
        text->SetText(std::to_string(ms) + "ms");
    const engine::Ref<engine::Image> icon = m_NetImage;
    // IsCarrierNetwork is a hook that may be unset; without it the connection counts as wifi.
    GetPingTexture(PingPath(ms, IsCarrierNetwork && IsCarrierNetwork()),
                   [icon](std::shared_ptr<engine::Sprite> sprite) {
                       if (engine::Image* shown = icon.Get()) {
                           // The order matters: the object is shown only once it has a sprite, and
                           // the native size is taken after the swap so that it fits the new
                           // picture.
                           shown->SetOverrideSprite(std::move(sprite));
                           shown->GetGameObject().SetActive(true);
                           shown->SetNativeSize();
                       }
                   });
}

// Shows one queued line per event. NotifyList holds the idle notices waiting for reuse, not those
// now moving on the screen.
void FightUIController::FightNotify() {
    if (!NotifyList)
        NotifyList = std::make_unique<std::deque<engine::Ref<engine::GameObject>>>();
    FightData* fight = Fight();
    if (fight == nullptr || fight->NotifyQueue().empty())
        return;
    // The line is moved out before the entry is popped, because popping destroys the string at the
    // front.
    std::string line = std::move(fight->NotifyQueue().front());
    fight->NotifyQueue().pop_front();
    // Idle notices destroyed with the screen's children are dropped first.
    std::erase_if(*NotifyList, [](const engine::Ref<engine::GameObject>& n) { return n.Get() == nullptr; });
    // A new notice is loaded while fewer than five are idle; only with five waiting is the oldest
    // of them used again.
    if (NotifyList->size() < 5) {
        const engine::Ref<FightUIController> self(this);
        LoadManager::CreateInstanceAutoRelease(kNotification, [self, line](engine::GameObject* notice) {
            if (notice == nullptr)
                return;
            FightUIController* screen = self.Get();
            // Counted again on arrival, since other notices may have finished and gone idle during
            // the load. This keeps the idle list at five at most.
            if (screen == nullptr || screen->NotifyList->size() > 4) {
                engine::Object::Destroy(notice);
                return;
            }
            screen->ShowNotice(notice, line);
        });
        return;
    }
    // Cannot be null here: dead entries were erased above, and the list has at least five left.
    engine::GameObject* notice = NotifyList->front().Get();
    NotifyList->pop_front();
    ShowNotice(notice, line);
}

// Prepares a new or a reused notice and starts its climb. Everything is set afresh, because a
// reused notice still has the position and text of its last run and was switched off at the end of
// it.
void FightUIController::ShowNotice(engine::GameObject* notice, const std::string& line) {
    notice->GetTransform().SetParent(&GetTransform(), false);
    notice->GetTransform().SetLocalScale({1, 1, 1});
    // The bar is the ticker's; a kill line needs less than its width and leaves the corners free.
    if (engine::RectTransform* bar = engine::GetRectTransform(*notice))
        bar->SetSizeDelta({kNoticeWidth, bar->SizeDelta().y});
    notice->GetTransform().SetLocalPosition({0, 0, 0});
    notice->SetActive(true);
    // The template is shared with the lobby's ticker bar: its scrolling is not for a kill notice.
    if (auto* ticker = notice->GetComponent<NotificationController>()) {
        // Disabled as well as destroyed, so it does not scroll even if the destruction takes
        // effect later. A reused notice has already lost this component and skips the step.
        ticker->SetEnabled(false);
        engine::Object::Destroy(ticker);
    }
    // Only a notice on its first run needs the component added; its Awake is what finds the text
    // used below.
    auto* label = notice->GetComponent<FightNotifyController>();
    if (label == nullptr)
        label = notice->AddComponent<FightNotifyController>();
    if (engine::Text* text = label->m_Text.Get())
        text->GetTransform().SetLocalPosition({0, 0, 0});
    label->SetText(line);
    // The index alternates between 0 and 1: the first notice climbs to 300, the second to 350, and
    // the third finds 2 here and starts over. Two notices in a row thus end at different heights
    // and do not cover each other.
    if (index > 1)
        index = 0;
    const float end = index == 0 ? 300.0f : 350.0f;
    const engine::Ref<FightUIController> self(this);
    const engine::Ref<engine::GameObject> held(notice);
    // Climbs for three seconds from height 150. Only when the tween completes does the notice join
    // the idle list, so one still moving cannot be picked for reuse.
    engine::Tweens::LocalMove(notice->GetTransform(), {0, end, 0}, 3.0f)
        .From({0, 150, 0})
        .OnComplete([self, held] {
            engine::GameObject* done = held.Get();
            FightUIController* screen = self.Get();
            // The tween can outlast the screen or the notice, so both are looked up again before
            // either is used.
            if (done == nullptr || screen == nullptr)
                return;
            done->SetActive(false);
            if (screen->NotifyList->size() >= 5) {
                engine::Object::Destroy(done);  // five wait for reuse at most
                return;
            }
            screen->NotifyList->push_back(held);
        });
    ++index;
}

// The slider gets a share between the current and the needed experience: 30 of 120 gives 0.25. A
// MaxExp of zero shows an empty bar instead of dividing by zero.
void FightUIController::RefreshExp() {
    engine::Slider* bar = m_ExpSlider.Get();
    if (bar == nullptr || !m_EntityActor)
        return;
    const float max = static_cast<float>(m_EntityActor->MaxExp);
    bar->SetValue(max > 0.0f ? static_cast<float>(m_EntityActor->CurrentExp()) / max : 0.0f);
}

// The event carries the uid of whoever levelled up, so other players' levels are filtered out, as
// in Death and Revive.
void FightUIController::LevelUp(std::int64_t uid) {
    if (uid != PlayerUid())
        return;
    SetActive(m_AddPoint, true);
}

void FightUIController::Death(std::int64_t uid) {
    if (uid != PlayerUid())
        return;
    SetActive(m_TouchLayer, false);
    // The point panel is closed as well. Revive does not reopen it; the next LevelUp does.
    SetActive(m_AddPoint, false);
}

void FightUIController::Revive(std::int64_t uid) {
    if (uid != PlayerUid())
        return;
    SetActive(m_TouchLayer, true);
    // Empties the bar without reading the actor; the next RefreshExp event puts the real share
    // back.
    if (engine::Slider* bar = m_ExpSlider.Get())
        bar->SetValue(0.0f);
}

// Turns a world position into a place on the small map. With a scene 100 wide and a map 200 wide,
// x 25 is a quarter of the way, so the marker goes to 200 * 0.25 - 100 = -50.
void FightUIController::PlaceMarker(engine::GameObject* marker, const EntityActor* actor) const {
    if (marker == nullptr || actor == nullptr)
        return;
    const engine::GameObject* object = actor->Obj.Get();
    // Zero sizes are refused because they divide below. In these cases the marker keeps its last
    // position and is not hidden.
    if (object == nullptr || m_SceneWidth == 0.0f || m_SceneHeight == 0.0f)
        return;
    const engine::Vector3 at = object->GetTransform().Position();
    marker->GetTransform().SetLocalPosition({m_MapWidth * (at.x / m_SceneWidth) - m_MapWidth * 0.5f,
                                             m_MapHeight * (at.y / m_SceneHeight) - m_MapHeight * 0.5f,
                                             0.0f});
}

void FightUIController::UpdateMarkers() {
    PlaceMarker(m_PosObj.Get(), m_EntityActor.get());
    PlaceMarker(m_Crown.Get(), m_FirstPlayer.get());
}

// ---- SkillItemController --------------------------------------------------------------------------

void SkillItemController::Awake() {
    // A button set through the registered field wins; the search through the children is only a
    // fallback.
    if (!m_Button)
        m_Button = GetGameObject().GetComponentInChildren<engine::Button>(true);
    if (engine::Button* button = m_Button.Get()) {
        UIEventTrigger* trigger = UIEventTrigger::Get(&button->GetGameObject(), false);
        trigger->onClick += [this](engine::GameObject* object) { ClickDown(object); };
        trigger->onPointerUp += [this](engine::PointerEventData&) { ClickUp(nullptr); };
    }
    // The skill button switches itself off when the user has no skill, and Update does not run
    // while it is off. This listener is what brings it back, so it is tied to Awake and OnDestroy
    // and not to enabling.
    if (m_SkillType == SkillType::Skill)
        EventsDispatcher::AddEventListener(FightEvent::PickUpSkill,
                                           EventListener(this, &SkillItemController::OnPickUpSkill));
}

// Tests the same type as Awake, so m_SkillType must not change in between or the listener would
// stay registered.
void SkillItemController::OnDestroy() {
    if (m_SkillType == SkillType::Skill)
        EventsDispatcher::RemoveEventListener(FightEvent::PickUpSkill,
                                              EventListener(this, &SkillItemController::OnPickUpSkill));
    // A button destroyed while held gets no ClickUp, so the press is released here; otherwise the
    // input would stay pressed.
    if (IsClick) {
        IsClick = false;
        engine::Input::ReleaseButton(SkillTypeName(m_SkillType));
    }
}

void SkillItemController::OnEnable() {
    m_FightManager = &FightManager::GetInstance();
    m_FightData = m_FightManager->FightInfo();
    // Refreshing on enable lets OnPickUpSkill simply switch the object on, and it also picks up a
    // skill that changed while the button was off.
    if (m_SkillType == SkillType::Skill)
        RefreshTexture();
}

std::shared_ptr<EntityActor> SkillItemController::User() const {
    FightData* fight = FightManager::GetInstance().FightInfo();
    return fight ? fight->UserEntity : nullptr;
}

// Only skills with a bomb share the cooldown of the attack button; other skills show no cooldown
// even while IsCD is set.
bool SkillItemController::BombCoolDown() const {
    return m_SkillData != nullptr && m_SkillData->Bomb() != 0 && FightManager::GetInstance().IsCD;
}

void SkillItemController::ShowCold(bool shown) {
    engine::Image* cold = m_ColdImage.Get();
    if (cold == nullptr)
        return;
    cold->GetGameObject().SetActive(shown);
    // The cover starts full and shrinks as time passes: with a cooldown of 2 and 0.5 elapsed, (2 -
    // 0.5) / 2 leaves 0.75 covered.
    if (shown)
        cold->SetFillAmount((kCoolDown - static_cast<float>(FightManager::GetInstance().DuringTime)) /
                            kCoolDown);
}

// Reads the user's skill anew and updates both m_SkillData and the picture. Without a user the id
// is 0; whenever the table has no row for the id, the button hides itself.
void SkillItemController::RefreshTexture() {
    const std::shared_ptr<EntityActor> user = User();
    const std::int32_t id = user ? user->SkillId() : 0;
    m_SkillData = GameConfigManager::GetInstance().GetSkillDataByID(id);
    if (m_SkillData == nullptr) {
        GetGameObject().SetActive(false);
        return;
    }
    const engine::Ref<engine::Image> image = m_SkillImage;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        "Textures/ui/skillprop/" + std::to_string(id) + ".png",
        [image](std::shared_ptr<engine::Sprite> sprite) {
            if (engine::Image* shown = image.Get(); shown && sprite)
                shown->SetOverrideSprite(std::move(sprite));
        });
    // Shown at once with the cooldown that fits the new skill, so the button does not keep the
    // cover of the old one until the next Update.
    ShowCold(BombCoolDown());
}

void SkillItemController::OnPickUpSkill() {
    const std::shared_ptr<EntityActor> user = User();
    // The event does not say who picked something up, so the user's own skill id decides whether
    // there is anything to show.
    if (!user || user->SkillId() == 0)
        return;
    if (!GetGameObject().ActiveSelf())
        GetGameObject().SetActive(true);  // OnEnable refreshes it
    else
        RefreshTexture();
}

void SkillItemController::ClickDown(engine::GameObject*) {
    const std::shared_ptr<EntityActor> user = User();
    FightManager& fight = FightManager::GetInstance();
    // While IsDizz or IsSprint is set, presses are refused, with one exception: a skill without a
    // bomb, when no cooldown is running. Attack and jump are always refused in that state.
    if (user && (user->IsDizz || user->IsSprint)) {
        const bool freeSkill = m_SkillType == SkillType::Skill && m_SkillData != nullptr &&
                               m_SkillData->Bomb() == 0 && !fight.IsCD;
        if (!freeSkill)
            return;
    }
    // Remembers that this press was passed on, so ClickUp and OnDestroy release only what was
    // really pressed.
    IsClick = true;
    engine::Input::PressButton(SkillTypeName(m_SkillType));
    // Attacks and bomb skills start the shared cooldown. Setting it on the manager makes both
    // buttons show it in their next Update.
    if (m_SkillType == SkillType::Attack ||
        (m_SkillType == SkillType::Skill && m_SkillData != nullptr && m_SkillData->Bomb() != 0))
        fight.IsCD = true;
}

void SkillItemController::ClickUp(engine::GameObject*) {
    // A press that ClickDown refused must not send a release, and a second pointer-up after the
    // first does nothing.
    if (!IsClick)
        return;
    IsClick = false;
    engine::Input::ReleaseButton(SkillTypeName(m_SkillType));
}

void SkillItemController::Update() {
    switch (m_SkillType) {
        case SkillType::Jump:
            return;
        case SkillType::Attack:
            ShowCold(FightManager::GetInstance().IsCD);
            return;
        case SkillType::Skill: {
            const std::shared_ptr<EntityActor> user = User();
            const std::int32_t id = user ? user->SkillId() : 0;
            if (id == 0) {
                // Once off, the button gets no more updates; OnPickUpSkill switches it on again.
                GetGameObject().SetActive(false);
                return;
            }
            // The user's skill has changed since the last refresh, or no row was loaded yet.
            // RefreshTexture sets the cooldown cover too, so nothing more is needed this frame.
            if (m_SkillData == nullptr || id != m_SkillData->Id()) {
                RefreshTexture();
                return;
            }
            ShowCold(BombCoolDown());
            return;
        }
    }
}

// ---- MoveStick ------------------------------------------------------------------------------------

void MoveStick::Awake() {
    // The knob can be set through the registered field; otherwise the child named "Knob" is used.
    // Without either, the stick still drives the axis.
    if (!m_Knob)
        if (engine::Transform* knob = GetTransform().Find("Knob"))
            m_Knob = engine::GetRectTransform(knob->GetGameObject());
}

void MoveStick::OnPointerDown(engine::PointerEventData& data) {
    Follow(data.position);
}

void MoveStick::OnDrag(engine::PointerEventData& data) {
    Follow(data.position);
}

void MoveStick::OnPointerUp(engine::PointerEventData&) {
    Centre();
}

void MoveStick::OnDisable() {
    // A stick switched off in mid-drag may get no pointer-up, and the axis would then keep its
    // last value and the player go on moving.
    Centre();
}

// Moves the knob under the finger and sets the axis from the same offset. A radius of zero or less
// is refused because it divides below, and a point that cannot be converted leaves knob and axis
// as they were.
void MoveStick::Follow(engine::Vector2 screenPoint) {
    auto* rect = engine::GetRectTransform(GetGameObject());
    if (rect == nullptr || m_Radius <= 0.0f)
        return;
    const std::optional<engine::Vector2> local = rect->ScreenToLocal(screenPoint);
    if (!local)
        return;
    engine::Vector2 offset = *local;
    const float length = std::hypot(offset.x, offset.y);
    // Pulls a point outside the circle back to its rim in the same direction. With radius 50, the
    // offset (60, 80) has length 100 and becomes (30, 40), which sets the axis to 0.6.
    if (length > m_Radius)
        offset = {offset.x * m_Radius / length, offset.y * m_Radius / length};
    if (engine::RectTransform* knob = m_Knob.Get())
        knob->SetAnchoredPosition(offset);
    // Only the horizontal part is passed on, so pushing straight up moves the knob but leaves the
    // axis at 0. Thanks to the clamp the value stays between -1 and 1.
    engine::Input::SetAxis("Horizontal", offset.x / m_Radius);
}

void MoveStick::Centre() {
    if (engine::RectTransform* knob = m_Knob.Get())
        knob->SetAnchoredPosition({0, 0});
    engine::Input::SetAxis("Horizontal", 0.0f);
}

// ---- registration ---------------------------------------------------------------------------------

void RegisterFightUIComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<FightUIController>("FightUIController")
        .Field("m_Clock", &FightUIController::m_Clock)
        .Field("m_SmallMap", &FightUIController::m_SmallMap)
        .Field("m_PosObj", &FightUIController::m_PosObj)
        .Field("m_Crown", &FightUIController::m_Crown)
        .Field("m_ExpSlider", &FightUIController::m_ExpSlider)
        .Field("m_RankContent", &FightUIController::m_RankContent)
        .Field("m_MyRank", &FightUIController::m_MyRank)
        .Field("m_AddPoint", &FightUIController::m_AddPoint)
        .Field("m_TouchLayer", &FightUIController::m_TouchLayer)
        .Field("m_NetImage", &FightUIController::m_NetImage)
        .Field("m_NetText", &FightUIController::m_NetText);
    registry.Register<FightRankItem>("FightRankItem")
        .Field("m_RankText", &FightRankItem::m_RankText)
        .Field("m_RankImage", &FightRankItem::m_RankImage)
        .Field("m_NameText", &FightRankItem::m_NameText)
        .Field("m_ResText", &FightRankItem::m_ResText);
    // Registers no fields, since Awake finds the label by itself.
    registry.Register<FightNotifyController>("FightNotifyController");
    // Awake already branches on m_SkillType, so the registered value has to be in place before
    // Awake runs, or a skill button would miss its pick-up listener.
    registry.Register<SkillItemController>("SkillItemController")
        .EnumProperty(
            "m_SkillType", [](const SkillItemController& c) { return c.m_SkillType; },
            [](SkillItemController& c, SkillType t) { c.m_SkillType = t; },
            std::vector<std::pair<std::string, SkillType>>{
                {"Jump", SkillType::Jump}, {"Attack", SkillType::Attack}, {"Skill", SkillType::Skill}})
        .Field("m_SkillImage", &SkillItemController::m_SkillImage)
        .Field("m_ColdImage", &SkillItemController::m_ColdImage)
        .Field("m_Button", &SkillItemController::m_Button);
    registry.Register<MoveStick>("MoveStick")
        .Field("m_Knob", &MoveStick::m_Knob)
        .Field("m_Radius", &MoveStick::m_Radius);
}
