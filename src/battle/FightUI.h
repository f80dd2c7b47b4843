// The battle's heads-up display (screen type fastfightui, template "FightUI/FastFightUI"), which lies
// over the battle scene for the whole battle, and its widgets:
//
// - FightUIController, the screen: the live rank list (the top five and the player's own row,
//   refreshed every 2 s), the mini-map with the player's marker and the leader's crown (every 0.5 s),
//   the experience bar, the network delay with its signal icon, the battle clock (time mode only,
//   from 5:00 once per second), the kill notices that slide up and go, and the touch layer with the
//   movement stick and the action buttons. Its timers run on GlobalManager::TimerInterval() (real
//   frame time). It follows the battle through the events of FightEvent and NormalEvent::PingSet and
//   by reading FightManager's state; the attack buttons' cooldown flag is the one thing it sets.
// - FightRankItem, one rank row; FightNotifyController, the label of one kill notice.
// - SkillItemController, one action button (Jump, Attack or Skill): a click presses the virtual
//   button of its kind, the next pointer release (or its end) releases it; the cooldown overlay
//   empties over the 1500 ms of FightManager's attack cooldown. The Skill button hides while the
//   player carries no skill and shows again (refreshed) when one is picked up.
// - MoveStick, the movement control of the touch layer: a drag from its centre sets the virtual axis
//   "Horizontal" to the knob's offset over the stick's radius (-1..1; the battle loop reads it
//   quantised to -1, 0 or 1); the release gives 0.
//
// Thread: main thread only. Lifetime: components of the screen's objects, made when the battle room
// reaches its interface stage and destroyed when the room is left; loader callbacks that arrive after
// the screen is gone change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventData.h"

#include "battle/MainLoopManager.h"
#include "foundation/HotFixBehaviour.h"

class EntityActor;
class FightManager;
class FightData;
class SData;

namespace engine {
class Sprite;
}

class FightRankItem : public HotFixBehaviour {
public:
    FightRankItem() : HotFixBehaviour("FightRankItem") {}

    engine::Ref<engine::Text> m_RankText;
    engine::Ref<engine::Image> m_RankImage;
    engine::Ref<engine::Text> m_NameText;
    engine::Ref<engine::Text> m_ResText;

    // Places 1 to 3: the medal opaque and a dark number (50, 50, 50); from 4 on the medal
    // transparent and a white number.
    void SetRankText(std::int32_t place);
    // The medal picture, or none.
    void SetRankImage(std::shared_ptr<engine::Sprite> sprite);
    void SetName(const std::string& name);
    void SetResText(const std::string& text);

protected:
    void Awake() override { Init(); }
};

class FightNotifyController : public engine::Component {
public:
    // The label of the child "Text", found when the component is made.
    engine::Ref<engine::Text> m_Text;
    void SetText(const std::string& text);

protected:
    void Awake() override;
};

class FightUIController : public HotFixBehaviour {
public:
    FightUIController() : HotFixBehaviour("FightUIController") {}

    // Seconds of a time-mode battle on the clock at start.
    static constexpr std::int32_t kTotalTime = 300;
    // Path of the rank row and kill-notice templates and of the mini-map picture.
    static constexpr const char* kRankItem = "Prefabs/UI/FightUI/RankItem.prefab";
    static constexpr const char* kNotification = "Prefabs/UI/Common/Notification.prefab";
    static constexpr const char* kMapPicture = "Textures/ui/gaming/map3.png";
    // Canvas pixels of a kill notice's bar.
    static constexpr float kNoticeWidth = 480.0f;

    // Template references.
    engine::Ref<engine::Text> m_Clock;
    engine::Ref<engine::Image> m_SmallMap;
    engine::Ref<engine::GameObject> m_PosObj;
    engine::Ref<engine::GameObject> m_Crown;
    engine::Ref<engine::Slider> m_ExpSlider;
    engine::Ref<engine::GameObject> m_RankContent;
    engine::Ref<engine::GameObject> m_MyRank;
    engine::Ref<engine::GameObject> m_AddPoint;
    engine::Ref<engine::GameObject> m_TouchLayer;
    engine::Ref<engine::Image> m_NetImage;
    engine::Ref<engine::Text> m_NetText;

    // State.
    std::shared_ptr<EntityActor> m_EntityActor;
    std::array<engine::Ref<engine::GameObject>, 6> m_RankItem;
    std::array<std::shared_ptr<engine::Sprite>, 3> m_Sprites;
    std::array<std::string, 3> TextureList{"Textures/ui/common/common/gold.png",
                                           "Textures/ui/common/common/silver.png",
                                           "Textures/ui/common/common/copper.png"};
    std::map<std::string, std::shared_ptr<engine::Sprite>> m_PingSprites;
    std::int64_t m_FirstId = 0;
    std::shared_ptr<EntityActor> m_FirstPlayer;
    std::int32_t m_TotalTime = kTotalTime;
    std::int64_t m_TimerId = -1;
    std::int64_t m_PosTimerId = -1;
    std::int64_t m_ClockTimerId = -1;
    std::unique_ptr<std::deque<engine::Ref<engine::GameObject>>> NotifyList;
    std::int32_t index = 0;
    float m_SceneWidth = 0.0f, m_SceneHeight = 0.0f, m_MapWidth = 0.0f, m_MapHeight = 0.0f;

    // Whether the device reaches the network over a carrier's data network (the signal icons'
    // "mobile_" set); a desktop has none, so the "wifi_" set shows. Replaceable for tests.
    static inline std::function<bool()> IsCarrierNetwork = [] { return false; };

    void RefreshRank();
    using RowAction = std::function<void(engine::GameObject*)>;
    void GetRankItem(std::int32_t slot, RowAction action);
    void GetTexture(std::int32_t place, std::function<void(std::shared_ptr<engine::Sprite>)> action);
    void GetPingTexture(const std::string& path, std::function<void(std::shared_ptr<engine::Sprite>)> action);
    void SetPing(std::int32_t ms);
    void FightNotify();
    void RefreshExp();
    void LevelUp(std::int64_t uid);
    void Death(std::int64_t uid);
    void Revive(std::int64_t uid);
    // The mini-map timer's step: the markers of the player and the leader.
    void UpdateMarkers();
    // The clock timer's step.
    void ClockTick();
    // The clock text for a number of seconds left: minutes, ":" and two-digit seconds.
    static std::string ClockText(std::int32_t seconds);
    // The signal icon's path for a delay.
    static std::string PingPath(std::int32_t ms, bool carrier);

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnDestroy() override;

private:
    void FillRow(engine::GameObject* row, std::int32_t place, const std::vector<EntityActor*>& sorted);
    void ShowNotice(engine::GameObject* notice, const std::string& line);
    void PlaceMarker(engine::GameObject* marker, const EntityActor* actor) const;
    bool m_Listening = false;
};

class SkillItemController : public engine::Component {
public:
    // The full cooldown of the attack buttons, ms.
    static constexpr float kCoolDown = 1500.0f;

    SkillType m_SkillType = SkillType::Jump;
    engine::Ref<engine::Image> m_SkillImage;
    engine::Ref<engine::Image> m_ColdImage;
    engine::Ref<engine::Button> m_Button;
    FightManager* m_FightManager = nullptr;
    FightData* m_FightData = nullptr;
    const SData* m_SkillData = nullptr;
    bool IsClick = false;

    void ClickDown(engine::GameObject* object);
    void ClickUp(engine::GameObject* object);
    void RefreshTexture();
    // "PickUpSkill": the Skill button shows again and refreshes for the carried skill.
    void OnPickUpSkill();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool BombCoolDown() const;
    void ShowCold(bool shown);
    std::shared_ptr<EntityActor> User() const;
};

class MoveStick : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IDragHandler,
                  public engine::IPointerUpHandler {
public:
    // The knob that follows the pointer (its local x and y, within the radius).
    engine::Ref<engine::RectTransform> m_Knob;
    // Canvas pixels from the centre at which the axis reaches 1.
    float m_Radius = 80.0f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Follow(engine::Vector2 screenPoint);
    void Centre();
};

// Registers the components above with the component registry (names as the classes).
void RegisterFightUIComponents();
