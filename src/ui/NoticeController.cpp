/*
 * Filters a built-in table of notices by the present moment and pages through the images of those
 * that remain. Start fills m_List once, hooks the confirm button and calls Change; each press
 * calls Change again. Loading is asynchronous, so m_Loading holds Change back until the callback
 * has moved m_Index on, and between loads m_Index names the next image, not the one on show. When
 * m_Index passes the end of m_List, Change hides the screen and sets the user's notice flag. The
 * date helpers put the table's texts on the tick scale in which Current compares.
 */
#include "ui/NoticeController.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "foundation/Utils.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2 ? 1 : 0;
    // The 399 makes the division round down for negative years, which keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2018/1/15: y 2017, era 5, yoe 17, doy 320 and doe 6529 give 730485 + 6529 - 719468 =
    // 17546 days.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads one number of 1..maxDigits digits from text at pos, then the separator (when given).
bool ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, char separator, int& out) {
    const std::size_t start = pos;
    while (pos < text.size() && pos - start < static_cast<std::size_t>(maxDigits) && text[pos] >= '0' &&
           text[pos] <= '9')
        ++pos;
    if (pos == start)
        return false;
    // The range holds one to four digits in the calls below, so the conversion can neither fail
    // nor overflow an int.
    std::from_chars(text.data() + start, text.data() + pos, out);
    // A '\0' separator marks the last field: the text must end here, so trailing characters make
    // it unreadable.
    if (separator == '\0')
        return pos == text.size();
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return true;
}

}  // namespace

std::vector<Activity> NoticeController::BuiltInNotices() {
    const char* start = "2018/1/15 00:00:00";
    const char* end = "2018/6/30 00:00:00";
    return {{"newyear-wangxingren", start, end, "1"},
            {"newyear-erha", start, end, "2"},
            {"collect-xiaohuang", start, end, "3"},
            {"bingfenrichang", start, end, "4"},
            {"kualexunbao", start, end, "5"}};
}

std::optional<std::int64_t> NoticeController::ParseTicks(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::size_t pos = 0;
    // The order matters: each call starts at the pos the one before left behind, and the first
    // failure stops the chain.
    if (!ReadNumber(text, pos, 4, '/', year) || !ReadNumber(text, pos, 2, '/', month) ||
        !ReadNumber(text, pos, 2, ' ', day) || !ReadNumber(text, pos, 2, ':', hour) ||
        !ReadNumber(text, pos, 2, ':', minute) || !ReadNumber(text, pos, 2, '\0', second))
        return std::nullopt;
    // Hour, minute and second need no lower bound, because ReadNumber accepts no sign.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Taking off 8 hours turns UTC+8 into UTC: 2018/1/15 00:00:00 becomes 17546 * 86400 - 28800 =
    // 1515945600 seconds.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - 8 * 3600;
    return seconds * 10'000'000;
}

std::vector<Activity> NoticeController::Current(const std::vector<Activity>& list, std::int64_t nowMs) {
    // One millisecond is 10,000 ticks of 100 ns, the unit ParseTicks returns.
    const std::int64_t now = nowMs * 10'000;
    std::vector<Activity> kept;
    for (const Activity& notice : list) {
        const auto start = ParseTicks(notice.starttime);
        const auto end = ParseTicks(notice.endtime);
        if (!start || !end) {
            engine::Log::Error(fmt::format("notice \"{}\": its period cannot be read; skipped", notice.name));
            continue;
        }
        if (*start <= now && *end > now)
            kept.push_back(notice);
    }
    return kept;
}

void NoticeController::Start() {
    m_List = Current(BuiltInNotices(), Clock ? Clock() : Utils::GetTimeStamp());
    engine::Transform& root = GetTransform();
    if (engine::Transform* confirm = root.Find("Notice/confirm")) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(&confirm->GetGameObject(), true))
            trigger->onClick += [self = engine::Ref<NoticeController>(this)](engine::GameObject*) {
                if (self)
                    self->Change();
            };
    }
    if (engine::Transform* image = root.Find("Notice/image")) {
        m_ImageObject = &image->GetGameObject();
        m_Image = image->GetGameObject().GetComponent<engine::Image>();
    }
    if (engine::Transform* notice = root.Find("Notice")) {
        notice->SetLocalScale({0.5f, 0.5f, 0.0f});
        engine::Tweens::Scale(*notice, {1.0f, 1.0f, 0.0f}, 0.5f).From({0.7f, 0.7f, 0.0f});
    }
    m_Index = 0;
    Change();
}

void NoticeController::Change() {
    if (m_Loading)
        return;  // the image of the last press is still on its way
    // An empty list ends here too, already in the call from Start, since 0 >= 0.
    if (m_Index >= static_cast<int>(m_List.size())) {
        UIManager::GetInstance().HideUI(UIType::notice);
        UserData& user = UserData::GetInstance();
        user.SetIsNotice(true);
        if (user.isFirstLogin())
            UIManager::GetInstance().ShowGuides();
        return;
    }
    const std::string path = "Textures/ui/notice/" + m_List[static_cast<std::size_t>(m_Index)].path + ".png";
    // Set before the load is requested: if the callback ran at once, setting it afterwards would
    // leave it true and block each later press.
    m_Loading = true;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [self = engine::Ref<NoticeController>(this), path](std::shared_ptr<engine::Sprite> sprite) {
            if (!self)
                return;
            self->m_Loading = false;
            // The index moves on for a failed load as well, and m_Loading is already clear, so the
            // Change call below tries the next notice instead of returning early or repeating this
            // one.
            ++self->m_Index;
            if (!sprite) {
                engine::Log::Error(fmt::format("notice image {} did not load; skipped", path));
                self->Change();
                return;
            }
            if (self->m_Image)
                self->m_Image->SetOverrideSprite(std::move(sprite));
        });
}
