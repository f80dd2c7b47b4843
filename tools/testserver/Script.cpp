/*
 * Builds the body that answers one decoded request, with the pushes that go out after it. Reply
 * first tells lobby entries from the others, then tries the few answers made here, then asks the
 * world, and falls back to the entry's empty response. The last conversation id is kept here
 * between calls; the rest of the state lives in the world.
 */
#include "Script.h"

#include <chrono>
#include <exception>
#include <string>

#include "engine/core/Log.h"

#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpSprotoType.h"

namespace testserver {

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<platform::sproto::SprotoTypeBase> Login(const platform::sproto::SprotoTypeBase* request) {
    auto reply = std::make_shared<SprotoType::login::response>();
    reply->SetErrno(0);
    reply->SetTime(NowMs());
    // The platform user id: the account name with a prefix. The access token is not looked at.
    const auto* login = dynamic_cast<const SprotoType::login::request*>(request);
    reply->SetAccount("pid-" + (login ? login->account() : std::string()));
    return reply;
}

std::shared_ptr<platform::sproto::SprotoTypeBase> ServerTime() {
    auto reply = std::make_shared<SprotoType::getservertime::response>();
    reply->SetErrno(0);
    const std::int64_t now = NowMs();
    reply->SetRecvtime(now);
    reply->SetSendtime(now);
    return reply;
}

}  // namespace

std::shared_ptr<platform::sproto::SprotoTypeBase> Script::Reply(
    const platform::sproto::ProtocolEntry& entry, const platform::sproto::SprotoTypeBase* request,
    std::vector<Push>* pushes) {
    const std::string_view name = entry.name;
    // Compares addresses, not tags: an entry of the battle table may share a tag number with a
    // lobby one but is a different object, so it goes to the else branch.
    if (&entry == Protocol::Instance().Find(entry.tag)) {
        if (name == "login") {
            if (const auto* login = dynamic_cast<const SprotoType::login::request*>(request))
                m_World.NoteLogin(login->account());
            return Login(request);
        }
        if (name == "getservertime")
            return ServerTime();
        if (name == "setkcpconv") {
            // Counts up and wraps without giving out 0, which means none yet: 0 gives 1, 0xFFFE
            // gives 0xFFFF, and 0xFFFF % 0xFFFF + 1 gives 1 again.
            m_LastConv = m_LastConv % 0xFFFF + 1;
            auto reply = std::make_shared<SprotoType::setkcpconv::response>();
            reply->SetErrno(0);
            reply->SetConv(m_LastConv);
            return reply;
        }
        // Collected apart, so that a world that throws or has no answer leaves the caller's list
        // untouched.
        std::vector<Push> after;
        try {
            if (auto reply = m_World.Reply(name, request, after)) {
                if (pushes)
                    *pushes = std::move(after);
                return reply;
            }
        } catch (const std::exception& e) {
            // A world file entry of the wrong shape: said once per request, answered as unscripted.
            engine::Log::Error("testserver: the world file cannot answer " + std::string(name) + ": " +
                               e.what());
        }
    } else if (name == "connectkcp") {
        auto reply = std::make_shared<UdpSprotoType::connectkcp::response>();
        reply->SetErrno(0);
        return reply;
    }
    // heartbeat, kcpheartbeat and everything not scripted yet: the empty response (success).
    return entry.response({}, 0);
}

}  // namespace testserver
