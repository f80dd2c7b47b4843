// The notice screen (screen type notice, template "Notice/NoticeUI"): after login it shows, one
// after the other, the images of the built-in activity notices whose period holds the present
// moment, and closes when the player has paged past the last one. Its end marks the notice as seen
// for the session (UserData::isNotice) and, for a first-time player, opens the guide.
//
// Periods are wall-clock times of UTC+8 ("yyyy/M/d HH:mm:ss"); a notice is kept when its start is not
// later than now and its end is later than now. The built-in periods lie in the past, so today the
// screen ends in its first step. The image of a notice is "Textures/ui/notice/" + path + ".png".
// The confirm button ("Notice/confirm") shows the next image; presses while an image loads are
// ignored; an image that does not load is skipped (logged), so the screen still ends normally.
//
// Main thread only. Owned by its object; made when the screen opens, destroyed when it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

#include "data/Activity.h"
#include "foundation/HotFixBehaviour.h"

class NoticeController : public HotFixBehaviour {
public:
    NoticeController() : HotFixBehaviour("NoticeController") {}

    // Milliseconds since 1970-01-01 00:00 UTC; Utils::GetTimeStamp unless a test sets another.
    static inline std::function<std::int64_t()> Clock;

    // The five built-in notices, in table order.
    static std::vector<Activity> BuiltInNotices();
    // "yyyy/M/d HH:mm:ss" read as UTC+8, in 100-ns ticks from 1970-01-01 08:00:00 (that is, since
    // the epoch); none for a text of another form.
    static std::optional<std::int64_t> ParseTicks(std::string_view text);
    // The notices of list whose period holds nowMs (milliseconds since the epoch), in order.
    static std::vector<Activity> Current(const std::vector<Activity>& list, std::int64_t nowMs);

    // Shows the next notice, or ends the screen after the last one.
    void Change();

    std::vector<Activity> m_List;
    int m_Index = 0;
    engine::Ref<engine::GameObject> m_ImageObject;
    engine::Ref<engine::Image> m_Image;

protected:
    void Start() override;

private:
    bool m_Loading = false;  // the image of m_Index is loading
};
