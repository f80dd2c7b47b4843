// Event names of the battle: how the battle model tells its heads-up display what changed. The typed
// constants fix the payload types (see EventsDispatcher.h); the plain strings are names that nothing
// raises yet.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/EventsDispatcher.h"

struct FightEvent {
    // Actor uid, on every write of the actor's hit points.
    static constexpr EventName<std::int64_t> HpChange{"RefreshHp"};
    // Actor uid and the hit-point change (new minus old; negative for damage).
    static constexpr EventName<std::int64_t, std::int32_t> WindBlood{"WindBlood"};
    static constexpr EventName<std::int64_t> LevelUp{"LevelUp"};
    static constexpr EventName<std::int64_t> Death{"Death"};
    static constexpr EventName<std::int64_t> Revive{"Revive"};
    // Uid of the actor now ranked first.
    static constexpr EventName<std::int64_t> RankFirstChange{"RankFirstChange"};
    static constexpr EventName<> RefreshExp{"RefreshExp"};
    static constexpr EventName<> FightNotity{"FightNotity"};
    static constexpr EventName<> PickUpSkill{"PickUpSkill"};

    static constexpr std::string_view Result = "Result";
    static constexpr std::string_view UpdateSyncState = "UpdateSyncState";
    static constexpr std::string_view UpdateSyncPos = "UpdateSyncPos";
    static constexpr std::string_view UpdateSyncData = "UpdateSyncData";
    static constexpr std::string_view ActorDataUpdate = "ActorDataUpdate";
    static constexpr std::string_view RefreshRes = "RefreshRes";
    static constexpr std::string_view FightEvent_Behit = "fightevent_behit";
    static constexpr std::string_view NormalAtt = "NormalAtt";
    static constexpr std::string_view PickUp = "PickUp";
    static constexpr std::string_view BulletChange = "BulletChange";
    static constexpr std::string_view SkinChange = "SkinChange";
};
