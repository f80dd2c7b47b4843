/*
 * Fills the labels and the unread mark of one mail row, finding each child by name at every call
 * and doing nothing when it is absent; the expiry goes through FormatDate, which shifts it to
 * UTC+8 and has CivilFromDays split the day number.
 */
#include "social/EmailRow.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace {

void SetText(engine::Component& row, std::string_view path, const std::string& value) {
    if (engine::Transform* child = row.GetTransform().Find(path))
        if (auto* text = child->GetGameObject().GetComponent<engine::Text>()) {
            text->SetSupportRichText(false);
            text->SetText(value);
        }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01, so a leap day falls at the end of a counted year. Day 0 becomes
    // 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1 January, and the step at
    // the end raises 1969 to 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

}  // namespace

void EmailRow::onSetTitle(const std::string& text) {
    SetText(*this, "lab_title", text);
}

void EmailRow::onSetContent(const std::string& text) {
    SetText(*this, "lab_content", text);
}

void EmailRow::onSetDate(std::int64_t seconds) {
    SetText(*this, "lab_date", FormatDate(seconds));
}

void EmailRow::onSetRemind(bool isNew) {
    if (engine::Transform* remind = GetTransform().Find("img_remind"))
        remind->GetGameObject().SetActive(isNew);
}

std::string EmailRow::FormatDate(std::int64_t seconds) {
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kLimit = std::int64_t{1} << 50;  // far beyond any date; no overflow below
    const std::int64_t local = std::clamp(seconds, -kLimit, kLimit) + 8 * 3600;
    // Rounds down for negative values too: -28801 gives local -1 and day -1, so 1969/12/31.
    const std::int64_t days = local >= 0 ? local / kDay : -((-local + kDay - 1) / kDay);
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days, y, m, d);
    return fmt::format("{}/{}/{}", y, m, d);
}
