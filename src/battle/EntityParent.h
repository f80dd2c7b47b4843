// The part of a battle actor that every participant has: identity, placement, hit points and the six
// fighting properties, each as base value, initial value (the base scaled by the skin's and the
// shadow's ability factors), added percent points and added flat value.
//
// The six kinds by ability id: 1 hit points (Hp), 2 speed, 3 power, 4 range, 5 distance (Dis), 6
// defence (Def). Derived values are computed on every read; setting CurrentHp clamps it to MaxHp
// (no lower clamp) and raises "RefreshHp" with the uid on every assignment.
//
// Thread: main thread only. Lifetime: the base of EntityActor (see there).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class EntityParent {
public:
    explicit EntityParent(std::int64_t uid) : m_Uid(uid) {}

    // The actor's scene object: none until creation and after Clear.
    engine::Ref<engine::GameObject> Obj;
    // Participant id (players: account uid; robots: the id the main client chose).
    std::int64_t Uid() const { return m_Uid; }
    std::string Name;
    // Position last placed from server data, world units (the wire's hundredths / 100).
    engine::Vector2 Pos;
    // Standing on ground or on a bridge (written by the actor's PlayerController).
    bool IsGround = false;

    // Hit points; the setter clamps to MaxHp and raises "RefreshHp".
    std::int32_t CurrentHp() const { return m_CurrentHp; }
    void SetCurrentHp(std::int32_t value);

    std::int32_t BaseMaxHp = 0, BaseDef = 0, BaseSpeed = 0, BasePower = 0, BaseRange = 0, BaseDis = 0;
    std::int32_t AddHpPercent = 0, AddDefPercent = 0, AddSpeedPercent = 0, AddPowerPercent = 0,
                 AddRangePercent = 0, AddDisPercent = 0;
    std::int32_t InitBaseHp = 0, InitBaseDef = 0, InitBaseSpeed = 0, InitBasePower = 0, InitBaseRange = 0,
                 InitBaseDis = 0;
    // Always 0 in the client; kept in every formula.
    std::int32_t AddHpValue = 0, AddDefValue = 0, AddSpeedValue = 0, AddPowerValue = 0, AddRangeValue = 0,
                 AddDisValue = 0;

    // Kept; no battle operation reads them.
    engine::Vector2 Velocity;
    std::int32_t FloatSpeed = 0;
    float Deffence = 0.0f;

    // InitBaseHp + AddHpValue + trunc(AddHpPercent x InitBaseHp x 0.01).
    std::int32_t MaxHp() const;
    // AddXValue + (InitBaseX + (InitBaseX x AddXPercent) x 0.01), in single precision.
    float Speed() const;
    float Power() const;
    float Range() const;
    float Dis() const;

protected:
    std::int64_t m_Uid;
    std::int32_t m_CurrentHp = 0;
};
