/*
 * Answers the lobby's requests from one JSON document, which stands for the whole game world. Load
 * fills the document, and Reply looks up a message by name, changes the document where the request
 * calls for it and builds the typed response. Messages the server sends unasked are added to the
 * caller's pushes list. Reply first offers a request to the activity, shop, bag, pay, chat and
 * social helpers, and only what they leave reaches the branches here. Changes stay in memory, so
 * later requests see them until the next successful Load. These methods take no lock, so calls on
 * one World must not overlap.
 */
#include "World.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "WorldAccounts.h"
#include "WorldActivity.h"
#include "WorldBag.h"
#include "WorldChat.h"
#include "WorldJson.h"
#include "WorldShop.h"
#include "WorldSocial.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;
namespace st = SprotoType;

// The document itself, kept out of the header together with the JSON library. It is the only
// state, so whatever a request changes has to be written into it.
struct World::State {
    json doc;
};

namespace {

using worldjson::Bool;
using worldjson::Int;
using worldjson::NewList;
using worldjson::Section;
using worldjson::Text;

// [[id, num], ...] as items.
std::shared_ptr<RecordList<st::Item>> Items(const json& pairs) {
    // Anything but an array gives an empty list, not a null one, so callers can test empty() and
    // call front() directly.
    auto list = NewList<st::Item>();
    if (!pairs.is_array())
        return list;
    for (const auto& p : pairs) {
        // An entry that is not a pair is passed over: [[7,3],[8]] gives one item, id 7 and num 3.
        if (!p.is_array() || p.size() < 2)
            continue;
        auto item = std::make_shared<st::Item>();
        item->SetId(p[0].get<std::int64_t>());
        item->SetNum(p[1].get<std::int64_t>());
        list->push_back(item);
    }
    return list;
}

// Finds the first record with that uid, or null. The pointer leads into the document, so use it
// before the players list is changed or another world is loaded.
const json* PlayerOf(const json& doc, std::int64_t uid) {
    for (const auto& p : Section(doc, "players"))
        if (Int(p, "uid") == uid)
            return &p;
    return nullptr;
}

// Takes any record with these four keys: an entry of "players", or the caller's own "player" as
// worldchat does.
std::shared_ptr<st::Role> RoleOf(const json& p) {
    auto role = std::make_shared<st::Role>();
    role->SetUid(Int(p, "uid"));
    role->SetSex(Bool(p, "sex"));
    role->SetName(Text(p, "name"));
    role->SetIcon(Int(p, "icon"));
    return role;
}

// Serves the record types that carry a person's four fields directly instead of in a Role. The uid
// goes out as id here, while RoleOf sends it as uid.
template <class T>
void FillPerson(T& rec, const json& p) {
    rec.SetId(Int(p, "uid"));
    rec.SetIcon(Int(p, "icon"));
    rec.SetSex(Bool(p, "sex"));
    rec.SetName(Text(p, "name"));
}

// The players named by a uid list of the world, paged by first..last (both included).
std::vector<const json*> Page(const json& doc, const char* key, std::int64_t first, std::int64_t last) {
    // The result points into the document, like PlayerOf's.
    std::vector<const json*> out;
    std::int64_t index = 0;
    for (const auto& uid : Section(doc, key)) {
        const json* p = PlayerOf(doc, uid.get<std::int64_t>());
        if (p && index >= first && index <= last)
            out.push_back(p);
        // Counts a uid with no player record too, so positions follow the list and not the output.
        // With [5,9,7] and 9 unknown, the page 0..1 holds only 5, and 7 is still at position 2.
        ++index;
    }
    return out;
}

// Pages the whole "players" list in document order. The ranking replies do no sorting of their
// own, so this order is the ranking the client sees.
std::vector<const json*> AllPlayers(const json& doc, std::int64_t first, std::int64_t last) {
    std::vector<const json*> out;
    std::int64_t index = 0;
    for (const auto& p : Section(doc, "players")) {
        if (index >= first && index <= last)
            out.push_back(&p);
        ++index;
    }
    return out;
}

// The player's item count, changed in the world.
void AddItem(json& player, std::int64_t id, std::int64_t num) {
    // A player without "items" gets a null value here, and push_back below turns that into an
    // array.
    json& items = player["items"];
    for (auto& p : items) {
        if (p.is_array() && p.size() >= 2 && p[0].get<std::int64_t>() == id) {
            // num may be negative, which is how redeemcoin takes its price. With [[1,50]], adding
            // 10 of item 1 gives [[1,60]], and adding 1 of item 7 appends [7,1].
            p[1] = p[1].get<std::int64_t>() + num;
            return;
        }
    }
    items.push_back(json::array({id, num}));
}

// Reads the first pair with the id, the same one AddItem changes, so the two agree even if an id
// is listed twice. An item not held counts as 0.
std::int64_t ItemCount(const json& player, std::int64_t id) {
    for (const auto& p : Section(player, "items"))
        if (p.is_array() && p.size() >= 2 && p[0].get<std::int64_t>() == id)
            return p[1].get<std::int64_t>();
    return 0;
}

// Carries neither the text nor the items of a mail, which readmail gives. Built anew from the
// document, so call it after changing the mail.
std::shared_ptr<RecordList<st::MailTitle>> MailTitles(const json& doc) {
    auto list = NewList<st::MailTitle>();
    for (const auto& m : Section(doc, "mail")) {
        auto t = std::make_shared<st::MailTitle>();
        t->SetId(Int(m, "id"));
        t->SetTitle(Text(m, "title"));
        t->SetSubhead(Text(m, "subhead"));
        t->SetIsread(Bool(m, "isread"));
        t->SetExpiretime(Int(m, "expiretime"));
        list->push_back(t);
    }
    return list;
}

// Gives null both for a missing body and for one of another type. The branches below therefore
// test the result, and then either change nothing or use default values.
template <class Req>
const Req* As(const SprotoTypeBase* request) {
    return dynamic_cast<const Req*>(request);
}

}  // namespace

// The state has to exist before Load, which writes into it.
World::World() : m_State(std::make_shared<State>()) {
    Load(DefaultFile());
}

// The path is a macro that the build has to define.
std::string World::DefaultFile() {
    return TESTSERVER_WORLD_FILE;
}

bool World::Load(const std::string& path, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        if (why)
            *why = "cannot open " + path;
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the test below
    // catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("player")) {
        if (why)
            *why = path + " is not a world file (a JSON object with a \"player\")";
        return false;
    }
    // Reached only when every check has passed, so a failed Load leaves the earlier world in
    // place. Only "player" is required, and why is written only on failure.
    m_State->doc = std::move(doc);
    return true;
}

std::int64_t World::UidOfAccount(const std::string& account) const {
    return ChatAccountUid(m_State->doc, account);
}

void World::SetCaller(std::int64_t uid) {
    SetChatCaller(m_State->doc, uid);
}

void World::SetOnline(std::int64_t uid, bool online) {
    SetChatOnline(m_State->doc, uid, online);
}

std::int64_t World::Uid() const {
    return Int(Section(m_State->doc, "player"), "uid");
}

void World::NoteLogin(const std::string& account) {
    AccountLogin(m_State->doc, account);
}

std::string World::Name() const {
    return Text(Section(m_State->doc, "player"), "name");
}

std::string World::SectionJson(const std::string& name) const {
    // Uses find and not operator[], so asking for an unknown section does not add it to the
    // document.
    const auto found = m_State->doc.find(name);
    return found == m_State->doc.end() ? "null" : found->dump();
}

std::int64_t World::RoomCoin() const {
    return Int(m_State->doc, "roomcoin");
}

int World::Robots() const {
    return static_cast<int>(Int(m_State->doc, "robots"));
}

int World::ReplyDelayMs(std::string_view name) const {
    return BagDelayMs(m_State->doc, name);
}

// Returns the response body, or null when no handler knows the name. request may be null. pushes
// is only appended to, and an entry may be added even for a request that changes nothing.
std::shared_ptr<SprotoTypeBase> World::Reply(std::string_view name, const SprotoTypeBase* request,
                                             std::vector<Push>& pushes) {
    json& doc = m_State->doc;
    const ChatCallerScope caller(doc);  // a guest's record stands in as "player" (WorldChat.h)
    // Bound after the caller scope, so that it refers to the record now standing in as "player".
    // The scope lasts until Reply returns, so every branch writes to that caller.
    json& me = doc["player"];
    const json& shop = Section(doc, "shop");

    // A scripted error comes before any handler, so the request changes nothing in the world. With
    // "errors": {"rename": 5}, a rename is answered with errno 5 and the name stays. A message
    // without a response type goes on to the handlers.
    if (const json& errors = Section(doc, "errors"); errors.contains(std::string(name))) {
        const auto* entry = Protocol::Instance().FindByName(name);
        if (entry && entry->HasResponse()) {
            auto reply = entry->response({}, 0);
            reply->SetErrno(errors[std::string(name)].get<std::int64_t>());
            return reply;
        }
    }

    // Runs for every request that got past the scripted errors, whichever handler answers it
    // afterwards.
    AccountRequest(doc, name, request);
    // The season reward is handed out once: its diamonds and ranking items go to the player (the
    // activity side below clears the pending flag).
    const bool seasonPending = name == "recvrankbonus" && Bool(me, "rankbonus");
    // From here the first helper to return a reply ends the search. For a name that a helper
    // answers, the branch further down is not reached, so check the helpers before changing a
    // branch.
    if (auto activity = ReplyActivity(doc, name, request, pushes))
        return activity;
    if (auto store = StoreReply(doc, name, request))
        return store;
    if (auto bag = BagReply(doc, name, request))
        return bag;
    if (auto paid = PayReply(doc, name, request, pushes))
        return paid;
    if (auto chat = ChatReply(doc, name, request, pushes))
        return chat;
    if (auto social = SocialReply(doc, name, request))
        return social;
    if (name == "getuser") {
        auto r = std::make_shared<st::getuser::response>();
        r->SetErrno(0);
        r->SetId(Int(me, "uid"));
        if (me.contains("name"))
            r->SetName(Text(me, "name"));  // a new account has none yet
        r->SetIcon(Int(me, "icon"));
        r->SetSex(Bool(me, "sex"));
        r->SetItem(Items(Section(me, "items")));
        r->SetSkin(Int(me, "skin"));
        r->SetWeapon(Int(me, "weapon"));
        r->SetShadow(Int(me, "shadow"));
        r->SetRank(Int(me, "rank"));
        r->SetRankstar(Int(me, "rankstar"));
        r->SetRankbonus(Bool(me, "rankbonus"));
        r->SetNewchat(Bool(me, "newchat"));
        auto tasks = NewList<st::DayTask>();
        // Each task is a triple [id, num, recv], with recv a JSON boolean. get throws on a value
        // of another type.
        for (const auto& t : Section(me, "daytask")) {
            auto task = std::make_shared<st::DayTask>();
            task->SetId(t[0].get<std::int64_t>());
            task->SetNum(t[1].get<std::int64_t>());
            task->SetRecv(t[2].get<bool>());
            tasks->push_back(task);
        }
        r->SetDaytask(tasks);
        r->SetTotaldaytask(Int(me, "totaldaytask"));
        r->SetSign(Int(me, "sign"));
        r->SetTotalsign(Int(me, "totalsign"));
        r->SetHastopup(Bool(me, "hastopup"));
        // Worked out from the mail list instead of being stored, so it follows readmail,
        // recvonekey and removemail by itself.
        bool unread = false;
        for (const auto& m : Section(doc, "mail"))
            unread = unread || !Bool(m, "isread");
        r->SetNewmail(unread);
        // Expects [sharenum, canrecv, hasrecv]. With any other shape the field stays unset in the
        // reply.
        if (const json& share = Section(me, "share"); share.is_array() && share.size() == 3) {
            auto info = std::make_shared<st::ShareInfo>();
            info->SetSharenum(share[0].get<std::int64_t>());
            info->SetCanrecv(share[1].get<std::int64_t>());
            info->SetHasrecv(share[2].get<std::int64_t>());
            r->SetShareinfo(info);
        }
        // The same finding also goes out as a push, so a login with unread mail yields both the
        // newmail flag and a msgremind.
        if (unread) {
            auto remind = std::make_shared<st::msgremind::request>();
            remind->SetTypes(1);
            pushes.push_back({Protocol::msgremind::Tag, remind});
        }
        return r;
    }
    if (name == "rename") {
        // Like the other simple setters below, this answers errno 0 even when the body is missing,
        // and then leaves the record unchanged.
        if (const auto* q = As<st::rename::request>(request))
            me["name"] = q->name();
        auto r = std::make_shared<st::rename::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "seticon") {
        if (const auto* q = As<st::seticon::request>(request))
            me["icon"] = q->icon();
        auto r = std::make_shared<st::seticon::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "buyitem") {
        if (const auto* q = As<st::buyitem::request>(request))
            AddItem(me, q->itemid(), 1);
        auto r = std::make_shared<st::buyitem::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "redeemcoin") {
        // The offers are an object keyed by the id as text, hence to_string. A missing body looks
        // up "0".
        const auto* q = As<st::redeemcoin::request>(request);
        const json& offer = Section(Section(shop, "redeem"), std::to_string(q ? q->id() : 0).c_str());
        // An offer is [coins gained, diamonds paid]. Coins are item 1 and diamonds item 2, so
        // [100,10] turns 5 coins and 30 diamonds into 105 and 20. For an unknown offer the reply
        // carries the balances unchanged.
        if (offer.is_array() && offer.size() == 2) {
            AddItem(me, 1, offer[0].get<std::int64_t>());
            AddItem(me, 2, -offer[1].get<std::int64_t>());
        }
        auto r = std::make_shared<st::redeemcoin::response>();
        r->SetErrno(0);
        r->SetCoin(ItemCount(me, 1));
        r->SetDiamond(ItemCount(me, 2));
        return r;
    }
    if (name == "lottery") {
        // The prize is the fixed pair [itemid, num] of the world and not a random draw, so a test
        // knows it beforehand.
        const json& prize = Section(shop, "lottery");
        auto r = std::make_shared<st::lottery::response>();
        r->SetErrno(0);
        if (prize.is_array() && prize.size() == 2) {
            r->SetItemid(prize[0].get<std::int64_t>());
            r->SetItemnum(prize[1].get<std::int64_t>());
        }
        return r;
    }
    if (name == "getflashsale") {
        auto r = std::make_shared<st::getflashsale::response>();
        r->SetErrno(0);
        auto goods = NewList<st::Goods>();
        // Each offer lists itemid, num, moneyid and money, in that order.
        for (const auto& g : Section(shop, "flashsale")) {
            auto good = std::make_shared<st::Goods>();
            good->SetItemid(g[0].get<std::int64_t>());
            good->SetNum(g[1].get<std::int64_t>());
            good->SetMoneyid(g[2].get<std::int64_t>());
            good->SetMoney(g[3].get<std::int64_t>());
            goods->push_back(good);
        }
        r->SetItem(goods);
        r->SetRefreshnum(Int(shop, "refreshnum"));
        r->SetCoin(ItemCount(me, 1));
        return r;
    }
    if (name == "getcirclelottery") {
        auto r = std::make_shared<st::getcirclelottery::response>();
        r->SetErrno(0);
        r->SetItem(Items(Section(shop, "circle")));
        r->SetFreechance(Int(shop, "freechance"));
        r->SetCoolingtime(Int(shop, "coolingtime"));
        return r;
    }
    if (name == "circlelottery") {
        auto r = std::make_shared<st::circlelottery::response>();
        r->SetErrno(0);
        auto all = Items(Section(shop, "circle"));
        auto won = NewList<st::Item>();
        // The first entry of the wheel wins every time, which keeps the result predictable. An
        // empty wheel gives an empty list.
        if (!all->empty())
            won->push_back(all->front());
        r->SetItem(won);
        r->SetCoin(ItemCount(me, 1));
        r->SetDiamond(ItemCount(me, 2));
        return r;
    }
    if (name == "recvrankbonus") {
        const json& season = Section(doc, "season");
        auto r = std::make_shared<st::recvrankbonus::response>();
        r->SetErrno(0);
        r->SetRank(Int(season, "rank"));
        r->SetRankstar(Int(season, "rankstar"));
        r->SetRankdiamond(Int(season, "rankdiamond"));
        r->SetRanking(Int(season, "ranking"));
        r->SetRankingitem(Items(Section(season, "rankingitem")));
        // Only the crediting depends on the flag. A repeated request still gets the season's
        // figures, but adds nothing. With rankdiamond 50, the first request raises item 2 by 50
        // and the next by 0.
        if (seasonPending) {
            AddItem(me, 2, Int(season, "rankdiamond"));
            for (const auto& pair : Section(season, "rankingitem"))
                if (pair.is_array() && pair.size() == 2)
                    AddItem(me, pair[0].get<std::int64_t>(), pair[1].get<std::int64_t>());
        }
        return r;
    }
    if (name == "order") {
        auto r = std::make_shared<st::order::response>();
        r->SetErrno(0);
        r->SetData(Text(shop, "order"));
        // The payment counts as made at once: the payresult push is queued along with the reply to
        // the order.
        auto paid = std::make_shared<st::payresult::request>();
        paid->SetErrno(0);
        pushes.push_back({Protocol::payresult::Tag, paid});
        return r;
    }
    if (name == "tencentrecharge") {
        auto r = std::make_shared<st::tencentrecharge::response>();
        r->SetErrno(0);
        r->SetBalance(Int(shop, "balance"));
        return r;
    }
    if (name == "recvcollectioneventgift") {
        auto r = std::make_shared<st::recvcollectioneventgift::response>();
        r->SetErrno(0);
        // The gift is a single pair, wrapped in an array so that Items can read it: [7,3] becomes
        // [[7,3]]. Without a gift the list is empty and the item stays unset.
        auto gift = Items(json::array({Section(shop, "gift")}));
        if (!gift->empty())
            r->SetItem(gift->front());
        return r;
    }
    if (name == "share") {
        auto r = std::make_shared<st::share::response>();
        r->SetErrno(0);
        const json& share = Section(me, "share");
        // One more than the stored canrecv, or 1 when there is no valid share triple. With [2,1,0]
        // the answer is 2. The stored triple is not changed here.
        r->SetCanrecv(share.is_array() && share.size() == 3 ? share[1].get<std::int64_t>() + 1 : 1);
        return r;
    }
    if (name == "getfollow") {
        auto r = std::make_shared<st::getfollow::response>();
        r->SetErrno(0);
        auto list = NewList<st::Follow>();
        // This request is not paged, so the range covers the whole list.
        for (const json* p : Page(doc, "follows", 0, INT64_MAX)) {
            auto f = std::make_shared<st::Follow>();
            FillPerson(*f, *p);
            f->SetGrade(Int(*p, "rank"));
            list->push_back(f);
        }
        r->SetFollow(list);
        return r;
    }
    if (name == "getfollower") {
        const auto* q = As<st::getfollower::request>(request);
        auto r = std::make_shared<st::getfollower::response>();
        r->SetErrno(0);
        auto list = NewList<st::Follow>();
        // Both ends count, so the default of 0 to 19 is a page of twenty.
        for (const json* p : Page(doc, "fans", q ? q->first() : 0, q ? q->last() : 19)) {
            auto f = std::make_shared<st::Follow>();
            FillPerson(*f, *p);
            list->push_back(f);
        }
        r->SetFollower(list);
        return r;
    }
    if (name == "getrival") {
        const auto* q = As<st::getrival::request>(request);
        auto r = std::make_shared<st::getrival::response>();
        r->SetErrno(0);
        auto list = NewList<st::Rival>();
        for (const json* p : Page(doc, "rivals", q ? q->first() : 0, q ? q->last() : 19)) {
            auto f = std::make_shared<st::Rival>();
            FillPerson(*f, *p);
            f->SetKillnum(Int(*p, "killnum"));
            list->push_back(f);
        }
        r->SetRival(list);
        return r;
    }
    if (name == "getavatar") {
        const auto* q = As<st::getavatar::request>(request);
        const json* p = PlayerOf(doc, q ? q->uid() : 0);
        auto r = std::make_shared<st::getavatar::response>();
        r->SetErrno(0);
        // For an unknown uid the reply still has errno 0, with the other fields left unset.
        if (p) {
            r->SetSignature(Text(*p, "signature"));
            // On a player record "fans" is a number. The top-level "fans" section is a list of
            // uids, which getfollower pages.
            r->SetFollowernum(Int(*p, "fans"));
            r->SetLikenum(Int(*p, "likes"));
            r->SetRank(Int(*p, "rank"));
            r->SetRankstar(Int(*p, "rankstar"));
            r->SetMaxscore(Int(*p, "score"));
            r->SetKillcnt(Int(*p, "killnum"));
        }
        return r;
    }
    if (name == "setavatar") {
        if (const auto* q = As<st::setavatar::request>(request)) {
            me["sex"] = q->sex();
            me["signature"] = q->signature();
        }
        auto r = std::make_shared<st::setavatar::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "like") {
        auto r = std::make_shared<st::like::response>();
        r->SetErrno(0);
        AddItem(me, 1, 10);  // a like earns the liker 10 coins
        r->SetCoin(ItemCount(me, 1));
        return r;
    }
    if (name == "getlikerranking") {
        auto r = std::make_shared<st::getlikerranking::response>();
        r->SetErrno(0);
        auto list = NewList<st::Liker>();
        for (const json* p : AllPlayers(doc, 0, INT64_MAX)) {
            // Players without likes are left out, so the list can be shorter than "players".
            if (Int(*p, "likes") == 0)
                continue;
            auto l = std::make_shared<st::Liker>();
            FillPerson(*l, *p);
            l->SetLikenum(Int(*p, "likes"));
            list->push_back(l);
        }
        r->SetLiker(list);
        return r;
    }
    if (name == "getsocialinfo") {
        auto r = std::make_shared<st::getsocialinfo::response>();
        r->SetErrno(0);
        // These are the plain list lengths. A uid with no player record is counted here but left
        // out by Page, so a count can exceed the entries the list request returns.
        r->SetFollownum(static_cast<std::int64_t>(Section(doc, "follows").size()));
        r->SetFollowernum(static_cast<std::int64_t>(Section(doc, "fans").size()));
        r->SetRivalnum(static_cast<std::int64_t>(Section(doc, "rivals").size()));
        return r;
    }
    if (name == "searchuser") {
        const auto* q = As<st::searchuser::request>(request);
        auto r = std::make_shared<st::searchuser::response>();
        r->SetErrno(0);
        if (const json* p = PlayerOf(doc, q ? q->uid() : 0)) {
            r->SetIcon(Int(*p, "icon"));
            r->SetSex(Bool(*p, "sex"));
            r->SetName(Text(*p, "name"));
            r->SetRank(Int(*p, "rank"));
            // Compares the uid with the whole follow list, as the player record itself does not
            // tell whether the caller follows it.
            bool followed = false;
            for (const auto& f : Section(doc, "follows"))
                followed = followed || f.get<std::int64_t>() == Int(*p, "uid");
            r->SetIsfollow(followed);
        }
        return r;
    }
    if (name == "chatmsg") {
        // The other player answers at once.
        if (const auto* q = As<st::chatmsg::request>(request)) {
            // The addressee has to be in "players". "hi" brings back a notice "re: hi" from that
            // player, while an unknown uid gets no notice but still errno 0.
            if (const json* p = PlayerOf(doc, q->uid())) {
                auto notice = std::make_shared<st::chatmsgnotice::request>();
                notice->SetRole(RoleOf(*p));
                notice->SetMsg("re: " + q->msg());
                pushes.push_back({Protocol::chatmsgnotice::Tag, notice});
            }
        }
        auto r = std::make_shared<st::chatmsg::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "worldchat") {
        // Everyone hears it, the sender too.
        if (const auto* q = As<st::worldchat::request>(request)) {
            auto notice = std::make_shared<st::worldchatnotice::request>();
            // Made from the caller's own record, so a rename or seticon shows in the next line of
            // world chat.
            auto role = RoleOf(me);
            notice->SetRole(role);
            notice->SetMsg(q->msg());
            pushes.push_back({Protocol::worldchatnotice::Tag, notice});
        }
        auto r = std::make_shared<st::worldchat::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "getofflinechat") {
        auto r = std::make_shared<st::getofflinechat::response>();
        r->SetErrno(0);
        auto list = NewList<st::UserChat>();
        for (const auto& c : Section(doc, "offlinechat")) {
            const json* p = PlayerOf(doc, Int(c, "uid"));
            // A message from a uid with no player record is dropped, because there is no role to
            // show for it.
            if (!p)
                continue;
            auto chat = std::make_shared<st::UserChat>();
            chat->SetRole(RoleOf(*p));
            // Each stored message becomes an entry with one line. Two messages from one player
            // give two entries, and reading them does not remove them from the world.
            auto lines = NewList<st::Chat>();
            auto line = std::make_shared<st::Chat>();
            line->SetMsg(Text(c, "msg"));
            line->SetTime(Int(c, "time"));
            lines->push_back(line);
            chat->SetChat(lines);
            list->push_back(chat);
        }
        r->SetUserchat(list);
        return r;
    }
    if (name == "getrankranking") {
        const auto* q = As<st::getrankranking::request>(request);
        auto r = std::make_shared<st::getrankranking::response>();
        r->SetErrno(0);
        auto list = NewList<st::RankRanking>();
        for (const json* p : AllPlayers(doc, q ? q->first() : 0, q ? q->last() : 19)) {
            auto e = std::make_shared<st::RankRanking>();
            e->SetRole(RoleOf(*p));
            e->SetRank(Int(*p, "rank"));
            e->SetStar(Int(*p, "rankstar"));
            list->push_back(e);
        }
        r->SetRankranking(list);
        // Places the caller right after everyone in "players", whatever page was asked for: with
        // 30 players the answer is 31.
        r->SetSelfranking(static_cast<std::int64_t>(Section(doc, "players").size()) + 1);
        r->SetSelfrank(Int(me, "rank"));
        r->SetSelfstar(Int(me, "rankstar"));
        return r;
    }
    if (name == "getfollowerrank") {
        const auto* q = As<st::getfollowerrank::request>(request);
        auto r = std::make_shared<st::getfollowerrank::response>();
        r->SetErrno(0);
        auto list = NewList<st::FollowerRank>();
        for (const json* p : AllPlayers(doc, q ? q->first() : 0, q ? q->last() : 19)) {
            auto e = std::make_shared<st::FollowerRank>();
            FillPerson(*e, *p);
            e->SetTotal(Int(*p, "fans"));
            list->push_back(e);
        }
        r->SetFollowerrank(list);
        r->SetSelfranking(static_cast<std::int64_t>(Section(doc, "players").size()) + 1);
        // The caller's total is the length of the uid list, while the others' totals above are
        // numbers on their records.
        r->SetSelftotal(static_cast<std::int64_t>(Section(doc, "fans").size()));
        return r;
    }
    if (name == "getscorerank") {
        const auto* q = As<st::getscorerank::request>(request);
        auto r = std::make_shared<st::getscorerank::response>();
        r->SetErrno(0);
        auto list = NewList<st::ScoreRank>();
        for (const json* p : AllPlayers(doc, q ? q->first() : 0, q ? q->last() : 19)) {
            auto e = std::make_shared<st::ScoreRank>();
            FillPerson(*e, *p);
            e->SetScore(Int(*p, "score"));
            list->push_back(e);
        }
        r->SetScorerank(list);
        r->SetSelfranking(static_cast<std::int64_t>(Section(doc, "players").size()) + 1);
        r->SetSelfscore(0);
        return r;
    }
    if (name == "getmailtitle") {
        auto r = std::make_shared<st::getmailtitle::response>();
        r->SetErrno(0);
        r->SetMailtitle(MailTitles(doc));
        return r;
    }
    if (name == "readmail") {
        const auto* q = As<st::readmail::request>(request);
        auto r = std::make_shared<st::readmail::response>();
        r->SetErrno(0);
        // Iterates by reference, so that the read mark lands in the document. The attached items
        // are only shown here and stay in the mail until recvmail or recvonekey takes them.
        for (auto& m : doc["mail"]) {
            if (q && Int(m, "id") == q->mailid()) {
                m["isread"] = true;
                r->SetContext(Text(m, "context"));
                r->SetItem(Items(Section(m, "items")));
            }
        }
        return r;
    }
    if (name == "recvmail") {
        const auto* q = As<st::recvmail::request>(request);
        for (auto& m : doc["mail"]) {
            if (q && Int(m, "id") == q->mailid()) {
                const auto items = Items(Section(m, "items"));
                for (const auto& item : *items)
                    AddItem(me, item->id(), item->num());
                // Emptied once the items are credited, so a second request for the same mail adds
                // nothing. The read mark is left alone.
                m["items"] = json::array();
            }
        }
        auto r = std::make_shared<st::recvmail::response>();
        r->SetErrno(0);
        return r;
    }
    if (name == "recvonekey") {
        auto r = std::make_shared<st::recvonekey::response>();
        r->SetErrno(0);
        auto all = NewList<st::Item>();
        for (auto& m : doc["mail"]) {
            const auto items = Items(Section(m, "items"));
            for (const auto& item : *items) {
                AddItem(me, item->id(), item->num());
                // Items are listed mail by mail and not summed: two mails with 5 coins each give
                // two entries of 5, while the balance rises by 10.
                all->push_back(item);
            }
            m["items"] = json::array();
            m["isread"] = true;
        }
        r->SetItems(all);
        // Built after the loop, so the titles already show every mail as read.
        r->SetMailtitle(MailTitles(doc));
        return r;
    }
    if (name == "removemail") {
        // Keeps the unread mails in a new array and then swaps it in, so nothing is erased during
        // the walk. A read mail goes even if items are still attached to it.
        json kept = json::array();
        for (const auto& m : Section(doc, "mail"))
            if (!Bool(m, "isread"))
                kept.push_back(m);
        doc["mail"] = kept;
        auto r = std::make_shared<st::removemail::response>();
        r->SetErrno(0);
        r->SetMailtitle(MailTitles(doc));
        return r;
    }
    // No handler knows the name. The caller must expect a null and must not read an errno from it.
    return nullptr;
}

}  // namespace testserver
