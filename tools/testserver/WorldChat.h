// The chat section of the loopback world ("chat" in the world file; README.md describes it): more
// than one player at a time, and chat relayed between the connected ones.
//
// A lobby connection speaks for the player of its login account: "chat"."accounts" maps an account
// name to the uid of one of "players"; any other account is the world's "player". While a reply is
// built for such a guest, its own record (made from the world's player with the guest's uid, name,
// portrait and sex, then kept) stands in as "player" and its follow list ("chat"."follows"[uid]) as
// "follows", so every answer of the world is the guest's.
//
// Relay: a world line goes to every connection; a private line goes to the connections of the
// player it is for when that player is online (else the world's own answer stands: the partner
// answers at once).
//
// Thread: as World (the server's lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sproto/SprotoTypeBase.h"

#include "World.h"

namespace testserver {

// The uid the account speaks for; 0 for the world's player.
std::int64_t ChatAccountUid(const nlohmann::json& doc, const std::string& account);
// The player the next replies are for (0: the world's player); whether a player is connected.
void SetChatCaller(nlohmann::json& doc, std::int64_t uid);
void SetChatOnline(nlohmann::json& doc, std::int64_t uid, bool online);

// While alive, the caller's record and follows stand in as "player" and "follows".
class ChatCallerScope {
public:
    explicit ChatCallerScope(nlohmann::json& doc);
    ~ChatCallerScope();
    ChatCallerScope(const ChatCallerScope&) = delete;
    ChatCallerScope& operator=(const ChatCallerScope&) = delete;

private:
    nlohmann::json& m_Doc;
    std::string m_Key;  // the caller's uid in decimal; empty: the world's player
};

// The reply to a chat request, or null when the world's own answer stands.
std::shared_ptr<platform::sproto::SprotoTypeBase> ChatReply(nlohmann::json& doc, std::string_view name,
                                                            const platform::sproto::SprotoTypeBase* request,
                                                            std::vector<Push>& pushes);

}  // namespace testserver
