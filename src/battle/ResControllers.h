// Map items of a battle: map resources on the map's resource points, drops scattered where an actor
// died (both ResEntity, in FightData::ResDic), and the ten item boxes 2001-2010 on the map's item
// points (FightData::SkillBoxDic). FightManager shows them (FightManagerRes.cpp); the components
// here sit on their scene objects and report the pickups of the actors this client reports for.
//
// The server decides every pickup: a contact hides the item at once on this client and reports it
// (PickUpRequest for the player's own actor); the key frame that names the pickup removes the item
// on every client (EntityActor::PickUpRes, FightManager::PickUpSkillBox).
//
// Thread: main thread only (contacts come after the physics step). Lifetime: components of the
// items' objects; ResData is shared with ResDic and with a load still running.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision2D.h"

// One map resource or drop.
struct ResEntity {
    // The server's id; for a map resource also the 1-based number of its resource point.
    std::int32_t Id = 0;
    // The item's table id: its pool key and template name ("Prefabs/Props/<StaticId>.prefab").
    std::int32_t StaticId = 0;
    engine::Vector2 Pos;  // world units
    // The shown object; none until the pool or the loader delivered it.
    engine::Ref<engine::GameObject> Obj;
    // The item left ResDic (picked up, or replaced by a refresh) before its object arrived: the
    // object goes back to the pool on arrival instead of being shown.
    bool Gone = false;
};

// Declared by the battle's data, never made.
struct DropResEntity : ResEntity {
    std::int32_t index = 0;
    std::int32_t total = 0;
};

// A short-lived effect handed back to the effect pool once its life time is over.
struct EffectEntity {
    std::int32_t Id = 0;
    std::string Name;  // the effect's pool key
    std::int64_t ALiveTime = 0;
    std::int64_t LifeTime = 0;  // ms
    engine::Ref<engine::GameObject> Obj;

    // Ages by delta ms; at LifeTime or later, Destroy.
    void Update(std::int64_t delta);
    // The object back to the effect pool under Name.
    void Destroy();
};

// On every shown map resource or drop.
class ResController : public engine::Component, public engine::Contact2DReceiver {
public:
    std::shared_ptr<ResEntity> ResData;

    // Plays the pick-up effect at the item ("Effect_Res_White" for items 10 and 12, else
    // "Effect_Res_Green"), handed back to the effect pool after 1 s of real time.
    void ShowEffect();

    // A collider of an actor this client reports for: the item hides and its pickup is reported
    // with its id and stored position. Items no longer in ResDic report nothing.
    void OnTriggerEnter2D(const engine::Collision2D& other) override;
};

// On an item box.
class SkillBoxController : public engine::Component, public engine::Contact2DReceiver {
public:
    std::int32_t Id = 0;  // 2001..2010

    // As ResController: the box hides and its pickup is reported with its id and current position.
    void OnTriggerEnter2D(const engine::Collision2D& other) override;
};

// Registers ResController and SkillBoxController for templates. Safe to call again.
void RegisterResComponents();
