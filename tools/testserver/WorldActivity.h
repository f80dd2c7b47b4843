// The world's activity side: the sign-in week, the daily tasks with their progress pushes and the
// activity gifts (section "activity" of the world file, with the player's bits of section "player").
//
// ReplyActivity answers `recveventgift`: a claim that is valid for the world is recorded in the
// player (sign, totalsign, daytask recv, totaldaytask) and answered with errno 0; a claim already
// made, or not yet reached, is answered with the "refused" code of the section (default 1001). A
// task claim is followed by an `updatetask` push of that task's kind and count. For every other
// message it answers nothing (null) but may add progress pushes: "progress" names messages whose
// arrival advances tasks of a kind, and each advance pushes `updatetask` {kind, new count}.
//
// Thread: as World (called under the server's lock).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "World.h"

namespace testserver {

std::shared_ptr<platform::sproto::SprotoTypeBase> ReplyActivity(
    nlohmann::json& doc, std::string_view name, const platform::sproto::SprotoTypeBase* request,
    std::vector<Push>& pushes);

}  // namespace testserver
