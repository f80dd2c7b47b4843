// EventData: A sign-in, task or first top-up event and its reward pack.
//
// A read-only row of the design table "event" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class EventData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kEventTable.IsInt(column); }

    EventData() = default;
    EventData(std::int32_t event_type, std::int32_t sub_event_type, std::int32_t target_type,
              std::int32_t count, std::int32_t pack_id)
        : m_Event_type(event_type),
          m_Sub_event_type(sub_event_type),
          m_Target_type(target_type),
          m_Count(count),
          m_Pack_id(pack_id) {}

    // 1 daily sign-in, 2 cumulative sign-in, 3 daily task, 4 activity gift, 5 first top-up reward
    TABLE_FIELD(std::int32_t, Event_type)
    // the sign-in day, gift index or task id within its kind
    TABLE_FIELD(std::int32_t, Sub_event_type)
    // the task's target kind, as the task-update push carries it
    TABLE_FIELD(std::int32_t, Target_type)
    // target count
    TABLE_FIELD(std::int32_t, Count)
    // PackData row given as the reward
    TABLE_FIELD(std::int32_t, Pack_id)
};
