// The server's side of the conversation: what the loopback server answers to each request (see
// README.md). Pure: given the table entry and the decoded request, it builds the reply body.
//
// Thread: not thread-safe (the server calls it under its own lock).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sproto/ProtocolTable.h"
#include "platform/sproto/SprotoTypeBase.h"

#include "World.h"

namespace testserver {

class Script {
public:
    // The reply body for a request of `entry` (which has a response). Lobby messages are answered
    // from the world (World.h); messages without an answer get their empty response body (errno
    // absent: success). `pushes`, when given, gets the lobby pushes that follow the reply.
    std::shared_ptr<platform::sproto::SprotoTypeBase> Reply(const platform::sproto::ProtocolEntry& entry,
                                                            const platform::sproto::SprotoTypeBase* request,
                                                            std::vector<Push>* pushes = nullptr);

    World& GetWorld() { return m_World; }

    // The last conversation id handed out by setkcpconv (0 = none yet). Ids run 1 to 0xFFFF and
    // then start again at 1.
    std::uint32_t LastConv() const { return m_LastConv; }

    // The player the script logs in.
    static constexpr std::int64_t kUid = 10001;
    static constexpr const char* kName = "tester";

private:
    std::uint32_t m_LastConv = 0;
    World m_World;
};

}  // namespace testserver
