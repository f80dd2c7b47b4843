/*
 * Lets several logged-in players share one JSON world and relays chat lines between them. Its
 * state lives in the document's "chat" section, where the members starting with $ hold the caller,
 * the open connections and the guests' kept records. SetChatCaller has to run before a
 * ChatCallerScope is built, because the scope reads $caller to decide whose record to swap in.
 * ChatReply then works on doc["player"] and doc["follows"], whoever they belong to at that moment,
 * and adds lines for other connections to pushes.
 */
#include "WorldChat.h"

#include <algorithm>

#include "WorldJson.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;
using platform::sproto::SprotoTypeBase;
namespace st = SprotoType;

namespace {

using worldjson::Int;
using worldjson::Text;

constexpr const char* kSection = "chat";

// Creates the section when it is missing and replaces a value of another type, so callers can
// index the result by name. The reference points into doc.
json& Section(json& doc) {
    json& chat = doc[kSection];
    if (!chat.is_object())
        chat = json::object();
    return chat;
}

// The pointer leads into the "players" array and is good until that array changes. An entry
// without an integer uid reads as 0, so callers treat 0 as "nobody" before they ask.
const json* Player(const json& doc, std::int64_t uid) {
    if (const auto players = doc.find("players"); players != doc.end() && players->is_array())
        for (const auto& p : *players)
            if (Int(p, "uid") == uid)
                return &p;
    return nullptr;
}

// A person by uid: one of "players", the player of the world or a guest's kept record.
const json* Person(const json& doc, std::int64_t uid) {
    if (const json* p = Player(doc, uid))
        return p;
    // While a guest's record is swapped in, this is the guest, and the world's own player sits in
    // the guest's slot of $records; the search below finds it there.
    if (const auto me = doc.find("player"); me != doc.end() && Int(*me, "uid") == uid)
        return &*me;
    if (const auto chat = doc.find(kSection); chat != doc.end() && chat->contains("$records"))
        for (const auto& [key, record] : (*chat)["$records"].items())
            if (Int(record, "uid") == uid)
                return &record;
    return nullptr;
}

std::shared_ptr<st::Role> RoleOf(const json& p) {
    auto role = std::make_shared<st::Role>();
    role->SetUid(Int(p, "uid"));
    role->SetSex(p.value("sex", false));
    role->SetName(Text(p, "name"));
    role->SetIcon(Int(p, "icon"));
    return role;
}

bool Online(const json& doc, std::int64_t uid) {
    const auto chat = doc.find(kSection);
    if (chat == doc.end() || !chat->contains("$online"))
        return false;
    const json& online = (*chat)["$online"];
    return std::find(online.begin(), online.end(), uid) != online.end();
}

// Adds (once) or removes uid in a uid list: an array, or {"first": uid, "count": n}, which becomes
// the array of its uids.
void SetMember(json& list, std::int64_t uid, bool member) {
    // The short form cannot express a gap or an extra uid, so it is written out before the edit:
    // {"first": 100, "count": 3} becomes [100, 101, 102], and removing 101 then leaves [100, 102].
    // The clamp turns a negative count into an empty list and bounds the size of a huge one.
    if (list.is_object()) {
        const std::int64_t first = Int(list, "first");
        const std::int64_t count = std::clamp<std::int64_t>(Int(list, "count"), 0, 10000);
        json uids = json::array();
        for (std::int64_t i = 0; i < count; ++i)
            uids.push_back(first + i);
        list = std::move(uids);
    }
    if (!list.is_array())
        list = json::array();
    const auto it = std::find(list.begin(), list.end(), uid);
    if (member && it == list.end())
        list.push_back(uid);
    else if (!member && it != list.end())
        list.erase(it);
}

}  // namespace

// An account entry counts when its uid is an integer and still names one of "players"; a stale or
// malformed entry falls back to 0, as an unknown account does.
std::int64_t ChatAccountUid(const json& doc, const std::string& account) {
    const auto chat = doc.find(kSection);
    if (chat == doc.end() || !chat->is_object() || !chat->contains("accounts"))
        return 0;
    const json& accounts = (*chat)["accounts"];
    const auto it = accounts.find(account);
    return it != accounts.end() && it->is_number_integer() && Player(doc, it->get<std::int64_t>())
               ? it->get<std::int64_t>()
               : 0;
}

void SetChatCaller(json& doc, std::int64_t uid) {
    Section(doc)["$caller"] = uid;
}

void SetChatOnline(json& doc, std::int64_t uid, bool online) {
    json& list = Section(doc)["$online"];
    if (!list.is_array())
        list = json::array();
    // One entry per connection: a player online twice stays online until both have gone.
    if (online) {
        list.push_back(uid);
    } else if (const auto it = std::find(list.begin(), list.end(), uid); it != list.end()) {
        // Erases a single entry, which keeps the count of a player's remaining connections right.
        list.erase(it);
    }
}

// Does nothing when the caller is 0, is not in "players" or is already the world's player; m_Key
// then stays empty and the destructor has nothing to undo.
ChatCallerScope::ChatCallerScope(json& doc) : m_Doc(doc) {
    json& chat = Section(doc);
    const std::int64_t caller = Int(chat, "$caller");
    const json* guest = caller != 0 ? Player(doc, caller) : nullptr;
    if (guest == nullptr || caller == Int(doc["player"], "uid"))
        return;
    m_Key = std::to_string(caller);
    json& record = chat["$records"][m_Key];
    // On the first reply for this guest the record starts as a copy of the world's player, items
    // and all. Later replies find the kept record, so what the guest gained or spent is still
    // there.
    if (record.is_null()) {
        record = doc["player"];
        for (const char* key : {"uid", "name", "icon", "sex"})
            if (guest->contains(key))
                record[key] = (*guest)[key];
        record["newchat"] = false;
    }
    json& follows = chat["follows"][m_Key];
    if (!follows.is_array())
        follows = json::array();
    // Swapping rather than copying means that edits to doc["player"] during the reply land in the
    // guest's record. Until the destructor runs, the guest's slots hold the world's own player and
    // follow list.
    std::swap(doc["player"], record);
    std::swap(doc["follows"], follows);
}

ChatCallerScope::~ChatCallerScope() {
    if (m_Key.empty())
        return;
    // Looks the slots up again by key and repeats the same swaps, which puts both sides back. The
    // document must outlive the scope.
    json& chat = m_Doc[kSection];
    std::swap(m_Doc["player"], chat["$records"][m_Key]);
    std::swap(m_Doc["follows"], chat["follows"][m_Key]);
}

std::shared_ptr<SprotoTypeBase> ChatReply(json& doc, std::string_view name, const SprotoTypeBase* request,
                                          std::vector<Push>& pushes) {
    const json& me = doc["player"];
    if (name == "worldchat") {
        const auto* q = dynamic_cast<const st::worldchat::request*>(request);
        // A request of another type sends no line but still gets the success reply.
        if (q != nullptr) {
            auto notice = std::make_shared<st::worldchatnotice::request>();
            notice->SetRole(RoleOf(me));
            notice->SetMsg(q->msg());
            Push push{Protocol::worldchatnotice::Tag, notice};
            push.everyone = true;
            pushes.push_back(push);
        }
        auto r = std::make_shared<st::worldchat::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "chatmsg") {
        const auto* q = dynamic_cast<const st::chatmsg::request*>(request);
        // Null for a line to oneself or to a player with no open connection, before anything is
        // pushed.
        if (q == nullptr || q->uid() == Int(me, "uid") || !Online(doc, q->uid()))
            return nullptr;
        auto notice = std::make_shared<st::chatmsgnotice::request>();
        notice->SetRole(RoleOf(me));
        notice->SetMsg(q->msg());
        Push push{Protocol::chatmsgnotice::Tag, notice};
        push.toUid = q->uid();
        pushes.push_back(push);
        auto r = std::make_shared<st::chatmsg::response>();
        r->SetErrno(0);
        return r;
    }
    // Inside a ChatCallerScope that swapped, doc["player"] carries the caller's uid and that uid
    // is in "players", so both tests hold. The two replies below depend on the swap.
    const bool guest = Int(Section(doc), "$caller") == Int(me, "uid") && Player(doc, Int(me, "uid"));
    if (name == "follow" && guest) {
        // A guest's follow is its own (not the world player's); one of the world's player makes the
        // guest a fan of it.
        const auto* q = dynamic_cast<const st::follow::request*>(request);
        auto r = std::make_shared<st::follow::response>();
        r->SetErrno(0);
        if (q == nullptr)
            return r;
        // The guest's slot in $records holds the world's player for the duration of the swap, so
        // its uid tells whether the guest follows that player.
        const json& world = Section(doc)["$records"][std::to_string(Int(me, "uid"))];
        json& follows = doc["follows"];
        SetMember(follows, q->uid(), q->flag());
        if (q->uid() == Int(world, "uid") && doc.contains("social") && doc["social"].is_object())
            SetMember(doc["social"]["fans"], Int(me, "uid"), q->flag());
        return r;
    }
    if (name == "getfollow" && guest) {
        // A guest's follows may name the world's player, who is not one of "players".
        auto r = std::make_shared<st::getfollow::response>();
        r->SetErrno(0);
        auto list = std::make_shared<platform::sproto::RecordList<st::Follow>>();
        for (const auto& uid : doc["follows"]) {
            // Entries that are no integer, or whose uid nobody has, are left out instead of
            // failing the whole reply.
            const json* p = uid.is_number_integer() ? Person(doc, uid.get<std::int64_t>()) : nullptr;
            if (p == nullptr)
                continue;
            auto f = std::make_shared<st::Follow>();
            f->SetId(Int(*p, "uid"));
            f->SetIcon(Int(*p, "icon"));
            f->SetSex(p->value("sex", false));
            f->SetName(Text(*p, "name"));
            f->SetGrade(Int(*p, "rank"));
            list->push_back(f);
        }
        r->SetFollow(list);
        return r;
    }
    return nullptr;
}

}  // namespace testserver
