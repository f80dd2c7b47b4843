// WeaponData: a weapon of the design table "weapon". The first five fields come from the table
// file, the rest from the completion file "Json/weapon.json" (elements 1 to 8).
//
// A read-only row built once at start-up by GameConfigManager and shared by pointer for the whole
// run; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class WeaponData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kWeaponTable.IsInt(column); }

    WeaponData() = default;
    WeaponData(std::int32_t id, std::int32_t hurt, std::int32_t debuffid, std::int32_t distance,
               std::int32_t range, std::int32_t trajectory, std::int32_t explosiontype, float explosionvalue,
               const std::string& bullet, const std::string& texture, const std::string& effect,
               const std::string& cn_des, const std::string& en_des)
        : m_Id(id),
          m_Hurt(hurt),
          m_Debuffid(debuffid),
          m_Distance(distance),
          m_Range(range),
          m_Trajectory(trajectory),
          m_Explosiontype(explosiontype),
          m_Explosionvalue(explosionvalue),
          m_Bullet(bullet),
          m_Texture(texture),
          m_Effect(effect),
          m_Cn_des(cn_des),
          m_En_des(en_des) {}

    // weapon id (an item id of kind WEAPON; a skill's Bomb names one too)
    TABLE_FIELD(std::int32_t, Id)
    // the actor's base power with this weapon
    TABLE_FIELD(std::int32_t, Hurt)
    // buff tied to the weapon; 0 none
    TABLE_FIELD(std::int32_t, Debuffid)
    // not read by the client
    TABLE_FIELD(std::int32_t, Distance)
    // the actor's base range with this weapon
    TABLE_FIELD(std::int32_t, Range)
    // not read by the client
    TABLE_FIELD(std::int32_t, Trajectory)
    // not read by the client
    TABLE_FIELD(std::int32_t, Explosiontype)
    // not read by the client (the completion file's floating value, narrowed to 32 bits)
    TABLE_FIELD(float, Explosionvalue)
    // bullet template name under Prefabs/Bomb/
    TABLE_FIELD(std::string, Bullet)
    // weapon material and icon name
    TABLE_FIELD(std::string, Texture)
    // explosion effect name under Prefabs/effects/Boom/
    TABLE_FIELD(std::string, Effect)
    // description shown to players
    TABLE_FIELD(std::string, Cn_des)
    // not read by the client (English description)
    TABLE_FIELD(std::string, En_des)
};
