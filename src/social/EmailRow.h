// EmailRow: one row of the mail list ("Prefabs/UI/Email/listItem.prefab"): title "lab_title",
// subhead "lab_content", expiry date "lab_date", unread mark "img_remind"; its button "bt_click"
// opens the mail (the mail screen binds it).
//
// Main thread only. Owned by its row.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class EmailRow : public engine::Component {
public:
    void onSetTitle(const std::string& text);
    void onSetContent(const std::string& text);
    // seconds: the expiry, seconds since 1970-01-01 00:00 UTC; shown as the date in UTC+8.
    void onSetDate(std::int64_t seconds);
    void onSetRemind(bool isNew);

    // "year/month/day" without leading zeros of the moment 1970-01-01 08:00:00 plus seconds.
    static std::string FormatDate(std::int64_t seconds);
};
