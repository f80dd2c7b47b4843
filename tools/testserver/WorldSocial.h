// The social section of the loopback world ("social" in the world file; README.md describes it):
// the answers about other players (profiles, follows, fans, rivals, likes, search, the rank lists).
// World::Reply asks it first; while the section is missing or not "enabled" it answers nothing and
// the world's plain answers stand (the default world ships it switched off, so the suites that pin
// the plain world's answers keep them; the social screens' tests switch it on).
//
// Pages are read by first..last with both ends included; the lists keep their order. Thread: as
// World (the server's lock).
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sproto/SprotoTypeBase.h"

namespace testserver {

// The reply to a social request, or null when the section does not answer this message. The
// document changes as requests arrive (follows, flowers given today, coins).
std::shared_ptr<platform::sproto::SprotoTypeBase> SocialReply(
    nlohmann::json& doc, std::string_view name, const platform::sproto::SprotoTypeBase* request);

}  // namespace testserver
