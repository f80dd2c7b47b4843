// The two battle panels that belong to actors:
//
// - ActorInfoContoller, the small panel over every actor (template "FightUI/InfoPanel", kept by uid
//   by the screen manager): "Lv." + level + " " + name in the actor's name colour, the hit points as
//   text and bar, the crown while the actor leads the rank list, and the rising numbers of damage
//   ("minushp.prefab") and healing ("plushp.prefab"), pooled in the battle's effect pool and given
//   back after 1.66 s of battle time. It hears "LevelUp", "RefreshHp", "WindBlood" for its own actor
//   and "RankFirstChange" (every panel) from its start until it is destroyed, also while hidden.
// - AddPointsController, the ability-point panel of the heads-up display: while the player's actor
//   has unspent points (level - points spent) it offers three different ability kinds below the cap
//   of 10 points, drawn at random; a pick raises that ability by one point at once, reports it
//   (upgradeability) and, after a short bounce, offers again or hides.
//
// Thread: main thread only. Lifetime: components of their panels; the actor is shared with the
// battle's actor table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"

class EntityActor;
class FightData;

class ActorInfoContoller : public HotFixBehaviour {
public:
    ActorInfoContoller() : HotFixBehaviour("ActorInfoContoller") {}

    // Seconds of battle time a rising number stays before it goes back to the pool.
    static constexpr float kWindBloodTime = 1.66f;

    engine::Ref<engine::Text> m_NameText;
    engine::Ref<engine::Text> m_HpText;
    engine::Ref<engine::Slider> m_HpSlider;
    engine::Ref<engine::Image> m_Crown;
    engine::Ref<engine::GameObject> m_WindBlood;
    std::shared_ptr<EntityActor> m_EntityActor;

    // Sets the actor shown; a panel that has started already rebuilds at once.
    void SetEntity(std::shared_ptr<EntityActor> actor);
    // Rebuilds the whole panel (nothing without an actor).
    void init();
    void LevelUp(std::int64_t uid);
    void HpChange(std::int64_t uid);
    void WindBlood(std::int64_t uid, std::int32_t change);
    void RankFirstChange(std::int64_t uid);

    // The rising number's template and text for a change of hit points.
    static std::string WindBloodTemplate(std::int32_t change);
    static std::string WindBloodText(std::int32_t change);

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool m_Started = false;
};

class AddPointsController : public HotFixBehaviour {
public:
    AddPointsController() : HotFixBehaviour("AddPointsController") {}

    // Points one ability kind can take.
    static constexpr std::int32_t kMaxPoints = 10;

    std::array<engine::Ref<engine::Button>, 3> m_Buttons;
    engine::Ref<engine::Image> m_Image1, m_Image2, m_Image3;
    engine::Ref<engine::Text> m_Text1, m_Text2, m_Text3;
    FightData* m_FightInfo = nullptr;
    std::shared_ptr<EntityActor> m_Entity;
    std::vector<std::int32_t> m_RandomList;
    bool IsClick = false;

    // A new offer while points are left; otherwise the panel hides.
    void CheckAddPoints();
    void init();
    // A kind - 1 (0..5) not yet offered and below the cap, appended to m_RandomList.
    std::int32_t GetRandomValue();
    bool CheckeAbility(std::int32_t kind) const;
    void ClickButton(engine::GameObject* button);

protected:
    void Awake() override;
    void OnEnable() override;
};

// Registers the two components with the component registry.
void RegisterActorInfoComponents();
