#include "Script.h"

#include <chrono>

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

std::shared_ptr<SprotoType::Item> MakeItem(std::int64_t id, std::int64_t num) {
    auto item = std::make_shared<SprotoType::Item>();
    item->SetId(id);
    item->SetNum(num);
    return item;
}

std::shared_ptr<SprotoTypeBase> Login(const SprotoTypeBase* request) {
    auto reply = std::make_shared<SprotoType::login::response>();
    reply->SetErrno(0);
    reply->SetTime(NowMs());
    // The platform user id: the account name with a prefix. The access token is not looked at.
    const auto* login = dynamic_cast<const SprotoType::login::request*>(request);
    reply->SetAccount("pid-" + (login ? login->account() : std::string()));
    return reply;
}

std::shared_ptr<SprotoTypeBase> GetUser() {
    auto reply = std::make_shared<SprotoType::getuser::response>();
    reply->SetErrno(0);
    reply->SetId(Script::kUid);
    reply->SetName(Script::kName);
    reply->SetIcon(1);
    reply->SetSex(true);
    auto items = std::make_shared<platform::sproto::RecordList<SprotoType::Item>>();
    items->push_back(MakeItem(1, 1000));  // coins
    items->push_back(MakeItem(2, 100));   // diamonds
    reply->SetItem(items);
    reply->SetSkin(0);
    reply->SetWeapon(0);
    reply->SetRank(0);
    reply->SetRankstar(0);
    return reply;
}

std::shared_ptr<SprotoTypeBase> ServerTime() {
    auto reply = std::make_shared<SprotoType::getservertime::response>();
    reply->SetErrno(0);
    const std::int64_t now = NowMs();
    reply->SetRecvtime(now);
    reply->SetSendtime(now);
    return reply;
}

}  // namespace

std::shared_ptr<SprotoTypeBase> Script::Reply(const platform::sproto::ProtocolEntry& entry,
                                              const SprotoTypeBase* request) {
    const std::string_view name = entry.name;
    if (&entry == Protocol::Instance().Find(entry.tag)) {
        if (name == "login")
            return Login(request);
        if (name == "getuser")
            return GetUser();
        if (name == "getservertime")
            return ServerTime();
        if (name == "setkcpconv") {
            m_LastConv = m_LastConv % 0xFFFF + 1;
            auto reply = std::make_shared<SprotoType::setkcpconv::response>();
            reply->SetErrno(0);
            reply->SetConv(m_LastConv);
            return reply;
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
