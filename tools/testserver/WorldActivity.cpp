/*
 * Keeps the player's sign-in, daily task and gift state inside the world's JSON and answers gift
 * claims from it. A request other than a claim only advances the tasks tied to its message name
 * and gets null back. A claim is checked against the stored bits and counts, recorded at once, and
 * a successful sign-in then counts as task progress too. Task counts leave as pushes appended to
 * the caller's list. Requirements come from the activity section, while what has been claimed
 * lives in the player section.
 */
#include "WorldActivity.h"

#include <bit>
#include <string>

#include <nlohmann/json.hpp>

#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

namespace {

using nlohmann::json;
namespace st = SprotoType;

// A missing key or a value that is not an integer, such as 2.0, gives the fallback, so a bit field
// the world file leaves out reads as 0.
std::int64_t IntOf(const json& j, const char* key, std::int64_t fallback = 0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// The activity section's task table: [id, kind, target] per task.
const json* TaskRow(const json& activity, std::int64_t id) {
    const auto tasks = activity.find("tasks");
    if (tasks == activity.end() || !tasks->is_array())
        return nullptr;
    for (const auto& t : *tasks)
        if (t.is_array() && t.size() == 3 && t[0].get<std::int64_t>() == id)
            return &t;
    return nullptr;
}

// The player's daytask entry [id, num, recv] of a task, appended when missing.
json& DayTaskOf(json& player, std::int64_t id) {
    json& list = player["daytask"];
    if (!list.is_array())
        list = json::array();
    for (auto& t : list)
        if (t.is_array() && t.size() == 3 && t[0].get<std::int64_t>() == id)
            return t;
    // The new entry starts at count 0 and unclaimed. The reference returned points into the array,
    // so it holds only until the next append to it.
    list.push_back(json::array({id, 0, false}));
    return list.back();
}

// Counts claimed tasks, not finished ones: a task at its target adds nothing until its claim has
// set the third field.
int ClaimedTasks(const json& player) {
    int claimed = 0;
    if (const auto list = player.find("daytask"); list != player.end() && list->is_array())
        for (const auto& t : *list)
            if (t.is_array() && t.size() == 3 && t[2].get<bool>())
                ++claimed;
    return claimed;
}

void PushTask(std::vector<Push>& pushes, std::int64_t kind, std::int64_t num) {
    auto task = std::make_shared<st::updatetask::request>();
    task->SetTargettype(kind);
    task->SetNum(num);
    pushes.push_back({Protocol::updatetask::Tag, task});
}

// True when the claim is valid; records it in the player.
bool Claim(json& player, const json& activity, std::int64_t type, std::int64_t sub,
           std::vector<Push>& pushes) {
    // The shift is done in 64 bits and needs an index in range, so each case below tests sub's
    // bounds first and relies on || stopping there.
    const auto bit = [](std::int64_t i) { return std::int64_t{1} << i; };
    switch (type) {
        case 1: {  // today's sign-in: weekday 0..6, once
            const std::int64_t sign = IntOf(player, "sign");
            if (sub < 0 || sub > 6 || (sign & bit(sub)) != 0)
                return false;
            player["sign"] = sign | bit(sub);
            return true;
        }
        case 2: {  // cumulative gift 0..2 at 3, 5, 7 signed days, once
            static constexpr int kNeeds[3] = {3, 5, 7};
            const std::int64_t total = IntOf(player, "totalsign");
            // Signed days are the set bits of the low seven, in any order and with gaps: sign 21
            // (binary 0010101) is 3 days, enough for gift 0 but not for gift 1, which needs 5.
            const int signedDays = std::popcount(static_cast<std::uint64_t>(IntOf(player, "sign") & 0x7F));
            if (sub < 0 || sub > 2 || signedDays < kNeeds[sub] || (total & bit(sub)) != 0)
                return false;
            player["totalsign"] = total | bit(sub);
            return true;
        }
        case 3: {  // a daily task at its target, once
            const json* row = TaskRow(activity, sub);
            json& task = DayTaskOf(player, sub);
            const std::int64_t target = row ? (*row)[2].get<std::int64_t>() : 0;
            if (task[2].get<bool>() || task[1].get<std::int64_t>() < target)
                return false;
            // The count is left as it is, so the push that follows repeats the current number.
            task[2] = true;
            PushTask(pushes, row ? (*row)[1].get<std::int64_t>() : sub, task[1].get<std::int64_t>());
            return true;
        }
        case 4: {  // an activity gift 0..4 at 5, 7, 10, 12, 15 claimed tasks, once
            static constexpr int kNeeds[5] = {5, 7, 10, 12, 15};
            const std::int64_t total = IntOf(player, "totaldaytask");
            // With 8 tasks claimed, gifts 0 and 1 (5 and 7) are open and gift 2 (10) is refused.
            // The bounds test also guards the index into kNeeds.
            if (sub < 0 || sub > 4 || ClaimedTasks(player) < kNeeds[sub] || (total & bit(sub)) != 0)
                return false;
            player["totaldaytask"] = total | bit(sub);
            return true;
        }
        default:
            return false;
    }
}

// The progress that message brings: each [kind, amount] advances every task of that kind.
void Progress(json& player, const json& activity, std::string_view name, std::vector<Push>& pushes) {
    const auto progress = activity.find("progress");
    if (progress == activity.end() || !progress->is_object())
        return;
    const auto steps = progress->find(std::string(name));
    if (steps == progress->end() || !steps->is_array())
        return;
    const auto tasks = activity.find("tasks");
    for (const auto& step : *steps) {
        if (!step.is_array() || step.size() != 2 || tasks == activity.end())
            continue;
        const std::int64_t kind = step[0].get<std::int64_t>();
        // One push per step, carrying the count of the first matching task in table order. For
        // step [3, 2] and two tasks of kind 3 at counts 1 and 4, the counts become 3 and 6 and the
        // push says 3. Counts are not capped at the target, and -1 means no task matched.
        std::int64_t pushed = -1;
        for (const auto& t : *tasks) {
            if (!t.is_array() || t.size() != 3 || t[1].get<std::int64_t>() != kind)
                continue;
            json& task = DayTaskOf(player, t[0].get<std::int64_t>());
            task[1] = task[1].get<std::int64_t>() + step[1].get<std::int64_t>();
            if (pushed < 0)
                pushed = task[1].get<std::int64_t>();
        }
        if (pushed >= 0)
            PushTask(pushes, kind, pushed);
    }
}

}  // namespace

std::shared_ptr<platform::sproto::SprotoTypeBase> ReplyActivity(
    json& doc, std::string_view name, const platform::sproto::SprotoTypeBase* request,
    std::vector<Push>& pushes) {
    json& player = doc["player"];
    static const json kEmpty = json::object();
    const auto found = doc.find("activity");
    const json& activity = found != doc.end() && found->is_object() ? *found : kEmpty;
    if (name == "recvrankbonus")
        player["rankbonus"] = false;  // the season reward is handed out once
    if (name != "recveventgift") {
        Progress(player, activity, name, pushes);
        return nullptr;
    }
    // A null request or one of another type makes the cast null, which is answered as a refused
    // claim.
    const auto* q = dynamic_cast<const st::recveventgift::request*>(request);
    auto reply = std::make_shared<st::recveventgift::response>();
    const bool ok = q != nullptr && Claim(player, activity, q->type(), q->subtype(), pushes);
    // Runs after the claim, so a refused second sign-in on the same day advances no task. The
    // steps are looked up under "signin", which is a key of "progress" here and not the name of
    // the message that arrived.
    if (ok && q->type() == 1)
        Progress(player, activity, "signin", pushes);
    reply->SetErrno(ok ? 0 : IntOf(activity, "refused", 1001));
    return reply;
}

}  // namespace testserver
