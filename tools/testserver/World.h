// The loopback server's world: the players, items, shop, mail, chat, ranks and tasks that its lobby
// answers come from, read from a world file (world.json beside this file is the default; see
// README.md). Pure: given a lobby request, it builds the reply and the pushes that follow it. The
// world changes as requests arrive (items bought, mail read), in memory only; nothing is written.
//
// Thread: not thread-safe (the server calls it under its own lock). Secrets: tokens and receipts in
// requests are never read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sproto/SprotoTypeBase.h"

namespace testserver {

// A server message to push after a reply: its tag in the lobby table and its body.
struct Push {
    std::int64_t tag = 0;
    std::shared_ptr<platform::sproto::SprotoTypeBase> body;
    // Whom it goes to: the connection that asked (toUid 0), the connections of player toUid, or
    // every connection (everyone).
    std::int64_t toUid = 0;
    bool everyone = false;
};

class World {
public:
    // The default world (world.json of the source tree).
    World();
    // Reads a world file; false (why set) when it cannot be read or is not a world. The world keeps
    // what it had then.
    bool Load(const std::string& path, std::string* why = nullptr);
    static std::string DefaultFile();

    // The reply to a lobby request by message name, or null when the world has no answer for it.
    // An error the world file names for the message ("errors": {"buyitem": 30}) answers with that
    // errno instead. `pushes` gets what the server sends after the reply.
    std::shared_ptr<platform::sproto::SprotoTypeBase> Reply(std::string_view name,
                                                            const platform::sproto::SprotoTypeBase* request,
                                                            std::vector<Push>& pushes);

    // A login of that account name (see WorldAccounts.h).
    void NoteLogin(const std::string& account);
    // More than one player (the "chat" section, WorldChat.h): the uid a login account speaks for (0:
    // the world's player), the player the next replies are for, and who is connected.
    std::int64_t UidOfAccount(const std::string& account) const;
    void SetCaller(std::int64_t uid);
    void SetOnline(std::int64_t uid, bool online);

    std::int64_t Uid() const;
    std::string Name() const;
    // A top-level section of the world as it stands now, as JSON text ("null" when it is missing).
    std::string SectionJson(const std::string& name) const;
    // Coins credited when the player leaves a room; robots that fill a room's slots.
    std::int64_t RoomCoin() const;
    int Robots() const;
    // How long the world makes a reply to the message wait, in ms (0: answered at once).
    int ReplyDelayMs(std::string_view name) const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace testserver
