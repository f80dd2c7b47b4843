// A battle actor: a player or a robot in the room, by its 64-bit uid.
//
// For now the actor holds what the room's key frames give it (identity, looks, position, hit points,
// experience, level, the robot mark and the direction of its last action); its scene object, its
// fighting properties and buffs, and the rest of its per-step update come with the actor model.
//
// Thread: main thread only. Lifetime: shared by the battle's actor table and robot queue (FightData)
// and by whoever holds it; Clear() ends its part in the battle.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"

class EntityActor {
public:
    explicit EntityActor(std::int64_t uid) : m_Uid(uid) {}

    std::int64_t Uid() const { return m_Uid; }

    std::string Name;
    std::int64_t NameColor = 0;
    std::int64_t SkinId = 0;
    std::int64_t BulletId = 0;
    std::int64_t ShadowId = 0;
    // World position (world units).
    float X = 0.0f;
    float Y = 0.0f;
    std::int64_t CurrentHp = 0;
    std::int64_t CurrentExp = 0;
    std::int64_t Level = 0;
    bool IsRobot = false;
    // Facing and running direction: -1, 0 or 1.
    std::int64_t Dir = 0;

    // The actor's object in the scene; none until it is created and after Clear.
    engine::Ref<engine::GameObject> Obj;
    // Asset names of the actor's weapon and skin: bullet template ("Prefabs/Bomb/"), explosion
    // effect ("Prefabs/effects/Boom/"), death effect ("Prefabs/effects/Death/"), weapon material
    // ("Materials/game/default/weapon/").
    std::string BulletRes;
    std::string BombEffect;
    std::string DeathEffect;
    std::string BulletTex;

    // Dead: from the actor's death until its revive.
    bool IsDeath = false;

    // The actor's part of one game step: in the step that took a key frame, applies the frame's
    // action for this actor (its direction, the action's dir / 100 in integer division).
    void Update(std::int32_t delta);
    // The revive a key frame gives a dead actor (reborn point counted from 1; paid or free): no longer
    // dead, a paid revive also stops it (Dir 0); the player's own actor raises "Revive" with its
    // uid. Its placement at the reborn point and the restored fighting state come with the actor
    // model.
    void Reborn(std::int64_t rebornindex, bool paid);
    // Stops the actor at the time-up.
    void GameOver();
    // Ends the actor's part in the battle (its buffs and scene object go here once it has them).
    void Clear();
    bool IsCleared() const { return m_Cleared; }

private:
    std::int64_t m_Uid;
    bool m_Cleared = false;
};
