// The social part of the loopback world: the players of the "social" section of the world file and
// the answers about them (profiles, follows, fans, rivals, likes, search and the three rank lists).
// See WorldSocial.h and README.md ("The social section").
#include "WorldSocial.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "WorldJson.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;
namespace st = SprotoType;

namespace {

using worldjson::Bool;
using worldjson::Int;
using worldjson::NewList;
using worldjson::Text;

// A uid list: an array of uids, or {"first": uid, "count": n} for n consecutive uids.
std::vector<std::int64_t> Uids(const json& social, const char* key) {
    // A missing key gives an empty list, and array entries that are no integers are skipped.
    // {"first": 500, "count": 3} gives 500, 501, 502. The count is capped at 10000, and a negative
    // one gives nothing because the loop never starts.
    std::vector<std::int64_t> out;
    auto it = social.find(key);
    if (it == social.end())
        return out;
    if (it->is_array()) {
        for (const auto& uid : *it)
            if (uid.is_number_integer())
                out.push_back(uid.get<std::int64_t>());
    } else if (it->is_object()) {
        const std::int64_t first = Int(*it, "first"),
                           count = std::min<std::int64_t>(Int(*it, "count"), 10000);
        for (std::int64_t i = 0; i < count; ++i)
            out.push_back(first + i);
    }
    return out;
}

bool Holds(const std::vector<std::int64_t>& uids, std::int64_t uid) {
    return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

// The crowd: {"first": uid, "count": n} players made from their position i (0-based).
json CrowdPlayer(std::int64_t first, std::int64_t i) {
    // Everything follows from the position by integer arithmetic, so the same crowd comes out on
    // each call and nothing has to be stored.
    const std::int64_t uid = first + i;
    // At i = 13 the rank is 11 - (156 / 60) % 12 = 9, the stars are 91 % 13 = 0, the score is 9000
    // - 1261 = 7739 and killnum is 65 % 41 = 24. The rank drops by one every five positions and
    // starts again at 11 after sixty. Score and fans fall steadily, so those two orders have no
    // ties within the crowd.
    return json{{"uid", uid},
                {"name", "玩家" + std::to_string(uid % 10000)},
                {"icon", i % 8},
                {"sex", i % 2 == 0},
                {"rank", 11 - (i * 12 / 60) % 12},
                {"rankstar", (i * 7) % 13},
                {"score", 9000 - 97 * i},
                {"killnum", (i * 5) % 41},
                {"likes", (i * 3) % 17},
                {"fans", 1200 - 13 * i},
                {"addnum", (i % 7) - 3},
                {"online", i % 3 == 0},
                {"follownum", (i * 11) % 50},
                {"signature", ""}};
}

// Read access to the players and uid lists of one document. It holds references into doc and
// caches nothing: lists and players are built anew on each call, so a change to the section shows
// in the next read. The document must outlive it, and "social" must be an object, since value()
// throws on other types.
class SocialWorld {
public:
    explicit SocialWorld(json& doc) : m_Doc(doc), m_Social(doc["social"]) {}

    // Every player the world knows: the social section's own, its crowd, then the world's others.
    std::vector<json> Players() const {
        // The result holds copies, so callers may sort or cut it without touching the document.
        // The order matters twice: Player returns the first match, and the stable sort in Ranked
        // keeps it between equal keys.
        std::vector<json> out;
        for (const auto& p : m_Social.value("players", json::array()))
            out.push_back(p);
        if (auto crowd = m_Social.find("crowd"); crowd != m_Social.end()) {
            // The crowd is capped at 1000 players, because the whole list is rebuilt for each
            // lookup by uid that is not the logged-in player's.
            const std::int64_t first = Int(*crowd, "first"),
                               count = std::min<std::int64_t>(Int(*crowd, "count"), 1000);
            for (std::int64_t i = 0; i < count; ++i)
                out.push_back(CrowdPlayer(first, i));
        }
        for (const auto& p : m_Doc.value("players", json::array())) {
            const std::int64_t uid = Int(p, "uid");
            // An entry without a uid reads as 0, so at most one of those gets in from the world's
            // list.
            if (std::none_of(out.begin(), out.end(), [uid](const json& q) { return Int(q, "uid") == uid; }))
                out.push_back(p);  // the section's own entry of a player wins
        }
        return out;
    }
    std::optional<json> Player(std::int64_t uid) const {
        // The logged-in player has its own place in the document and need not be in any list, so
        // it is tested first. This also spares building the list.
        if (uid == Int(m_Doc["player"], "uid"))
            return m_Doc["player"];
        for (json& p : Players())
            if (Int(p, "uid") == uid)
                return p;
        // A uid that nobody has gives nullopt, and the callers leave that row out or send the
        // reply without its details.
        return std::nullopt;
    }
    std::vector<std::int64_t> List(const char* key) const { return Uids(m_Social, key); }
    // The live section, for replies that change it; the other accessors hand out copies.
    json& Social() { return m_Social; }

    // The players of a uid list, first..last (both included; negative first counts from 0).
    std::vector<json> Page(const char* key, std::int64_t first, std::int64_t last) const {
        // Positions count the uids of the list, not the players found. For the uids 5, 6, 7 and
        // the range 1..9 the result is players 6 and 7; if 6 is unknown, it is 7 alone. A page can
        // therefore be shorter than its range.
        std::vector<json> out;
        const std::vector<std::int64_t> uids = List(key);
        for (std::int64_t i = std::max<std::int64_t>(first, 0);
             i <= last && i < static_cast<std::int64_t>(uids.size()); ++i)
            if (auto p = Player(uids[static_cast<std::size_t>(i)]))
                out.push_back(*p);
        return out;
    }

private:
    json& m_Doc;
    json& m_Social;
};

// A template because Follow, Rival, Liker, FollowerRank and ScoreRank are separate record types
// that share these four setter names. Missing fields become 0, false or an empty name.
template <class T>
void FillPerson(T& rec, const json& p) {
    rec.SetId(Int(p, "uid"));
    rec.SetIcon(Int(p, "icon"));
    rec.SetSex(Bool(p, "sex"));
    rec.SetName(Text(p, "name"));
}

// The follower count comes from the number "fans" in the player's record, not from a uid list.
std::shared_ptr<st::Follow> FollowOf(const json& p) {
    auto f = std::make_shared<st::Follow>();
    FillPerson(*f, p);
    f->SetGrade(Int(p, "rank"));
    f->SetFollownum(Int(p, "follownum"));
    f->SetFollowernum(Int(p, "fans"));
    f->SetOnline(Bool(p, "online"));
    return f;
}

// A rank list: the players sorted by key (higher first), first..last of it (both included).
std::vector<json> Ranked(const SocialWorld& world, const std::function<std::int64_t(const json&)>& key,
                         std::int64_t first, std::int64_t last, std::int64_t me, std::int64_t* myPlace) {
    // The logged-in player is appended last, and the stable sort keeps equal keys in order, so it
    // lands below the others with the same value.
    std::vector<json> all = world.Players();
    if (auto self = world.Player(me))
        all.push_back(*self);
    std::stable_sort(all.begin(), all.end(), [&](const json& a, const json& b) { return key(a) > key(b); });
    // The list ends at 100 before the place is looked up, so a player further down gets place 0,
    // which means unranked. Places count from 1.
    if (all.size() > 100)
        all.resize(100);
    *myPlace = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Int(all[i], "uid") == me)
            *myPlace = static_cast<std::int64_t>(i) + 1;
    std::vector<json> out;
    // Paging comes after the place is known, so the place does not depend on which page was asked
    // for. A negative first starts at 0, and a range past the end gives fewer rows or none.
    for (std::int64_t i = std::max<std::int64_t>(first, 0);
         i <= last && i < static_cast<std::int64_t>(all.size()); ++i)
        out.push_back(all[static_cast<std::size_t>(i)]);
    return out;
}

// Role names its id setter SetUid where the other records have SetId, so FillPerson does not fit
// it.
std::shared_ptr<st::Role> RoleOf(const json& p) {
    auto role = std::make_shared<st::Role>();
    role->SetUid(Int(p, "uid"));
    role->SetSex(Bool(p, "sex"));
    role->SetName(Text(p, "name"));
    role->SetIcon(Int(p, "icon"));
    return role;
}

template <class Req>
const Req* As(const SprotoTypeBase* request) {
    // Null for a null request as well as for one of another type; the replies below then use their
    // defaults.
    return dynamic_cast<const Req*>(request);
}

}  // namespace

std::shared_ptr<SprotoTypeBase> SocialReply(json& doc, std::string_view name, const SprotoTypeBase* request) {
    // contains() comes first because indexing a missing key of a mutable document would insert it.
    // The type test has to precede value(), which throws on a non-object.
    if (!doc.contains("social") || !doc["social"].is_object() || !doc["social"].value("enabled", false))
        return nullptr;
    SocialWorld world(doc);
    json& social = world.Social();
    const std::int64_t me = Int(doc["player"], "uid");

    if (name == "getsocialinfo") {
        auto r = std::make_shared<st::getsocialinfo::response>();
        r->SetErrno(0);
        // The counts are the lengths of the expanded lists, so a range with a count above 10000 is
        // reported as 10000.
        r->SetFollownum(static_cast<std::int64_t>(world.List("follows").size()));
        r->SetFollowernum(static_cast<std::int64_t>(world.List("fans").size()));
        r->SetRivalnum(static_cast<std::int64_t>(world.List("rivals").size()));
        return r;
    }
    if (name == "getfollow") {
        const auto* q = As<st::getfollow::request>(request);
        // A mutual request keeps only those followed players whose uid is also in the fans list.
        const bool mutual = q && q->ismutual();
        const std::vector<std::int64_t> fans = world.List("fans");
        auto r = std::make_shared<st::getfollow::response>();
        r->SetErrno(0);
        auto list = NewList<st::Follow>();
        // INT64_MAX asks for the whole list; the loop in Page ends at the size of the list.
        for (const json& p : world.Page("follows", 0, INT64_MAX))
            if (!mutual || Holds(fans, Int(p, "uid")))
                list->push_back(FollowOf(p));
        r->SetFollow(list);
        return r;
    }
    // Both messages page through a uid list in the same way and differ in the list and the record
    // type. The name picks the list, while the cast that succeeds supplies the range.
    if (name == "getfollower" || name == "getrival") {
        const bool fans = name == "getfollower";
        // Both ends are included, so a request that cannot be read gets the first twenty rows.
        std::int64_t first = 0, last = 19;
        if (const auto* q = As<st::getfollower::request>(request)) {
            first = q->first();
            last = q->last();
        } else if (const auto* g = As<st::getrival::request>(request)) {
            first = g->first();
            last = g->last();
        }
        const std::vector<json> page = world.Page(fans ? "fans" : "rivals", first, last);
        if (fans) {
            auto r = std::make_shared<st::getfollower::response>();
            r->SetErrno(0);
            auto list = NewList<st::Follow>();
            for (const json& p : page)
                list->push_back(FollowOf(p));
            r->SetFollower(list);
            return r;
        }
        auto r = std::make_shared<st::getrival::response>();
        r->SetErrno(0);
        auto list = NewList<st::Rival>();
        for (const json& p : page) {
            auto rival = std::make_shared<st::Rival>();
            FillPerson(*rival, p);
            rival->SetKillnum(Int(p, "killnum"));
            rival->SetOnline(Bool(p, "online"));
            list->push_back(rival);
        }
        r->SetRival(list);
        return r;
    }
    if (name == "follow") {
        const auto* q = As<st::follow::request>(request);
        auto r = std::make_shared<st::follow::response>();
        // Tested before the flag is looked at, so for a player in "refuse" taking a follow back is
        // answered with 1003 too, and the list stays as it is.
        if (q && Holds(world.List("refuse"), q->uid())) {
            r->SetErrno(1003);  // this player takes no followers
            return r;
        }
        r->SetErrno(0);
        if (q) {
            json& follows = social["follows"];
            if (!follows.is_array())
                follows = json::array();
            std::vector<std::int64_t> now = world.List("follows");
            // Following somebody twice leaves one entry, which keeps the count in getsocialinfo to
            // one per player and lets a single removal undo the follow.
            if (q->flag() && !Holds(now, q->uid()))
                follows.push_back(q->uid());
            if (!q->flag())
                for (auto it = follows.begin(); it != follows.end(); ++it)
                    if (it->is_number_integer() && it->get<std::int64_t>() == q->uid()) {
                        follows.erase(it);
                        // The erase invalidates the iterator, so the loop has to end here.
                        break;
                    }
        }
        return r;
    }
    if (name == "getavatar") {
        const auto* q = As<st::getavatar::request>(request);
        const std::int64_t uid = q ? q->uid() : 0;
        auto r = std::make_shared<st::getavatar::response>();
        r->SetErrno(0);
        // For an unknown uid the reply is still a success, with none of the profile fields set.
        if (auto p = world.Player(uid)) {
            // The logged-in player's counts are those of its own lists (its record holds none).
            const std::vector<std::int64_t> likedBy =
                Uids(social.value("likers", json::object()), std::to_string(uid).c_str());
            const bool own = uid == me;
            r->SetSignature(Text(*p, "signature"));
            // The length of the list is used only when the record has no number of its own, and
            // only for the logged-in player; for anybody else a missing number reads as 0.
            r->SetFollownum(
                Int(*p, "follownum", own ? static_cast<std::int64_t>(world.List("follows").size()) : 0));
            r->SetFollowernum(
                Int(*p, "fans", own ? static_cast<std::int64_t>(world.List("fans").size()) : 0));
            r->SetIsfollow(Holds(world.List("follows"), uid));
            r->SetLikenum(Int(*p, "likes", own ? static_cast<std::int64_t>(likedBy.size()) : 0));
            r->SetTodaylike(social.value("todaylike", json::object()).value(std::to_string(uid), 0));
            r->SetRank(Int(*p, "rank"));
            r->SetRankstar(Int(*p, "rankstar"));
            // Best values missing from a record fall back to the current ones, so a best rank is
            // never left at 0 beside a real rank.
            r->SetMaxrank(Int(*p, "maxrank", Int(*p, "rank")));
            r->SetMaxrankstar(Int(*p, "maxrankstar", Int(*p, "rankstar")));
            // Missing match counts are derived from killnum, which gives generated players a full
            // profile. With killnum 24 they come to 64 matches, 8 championships, 6 MVPs and a
            // combo of 4.
            r->SetArenacnt(Int(*p, "arenacnt", 40 + Int(*p, "killnum")));
            r->SetChampioncnt(Int(*p, "championcnt", Int(*p, "killnum") / 3));
            r->SetMvpcnt(Int(*p, "mvpcnt", Int(*p, "killnum") / 4));
            r->SetKillcnt(Int(*p, "killnum"));
            r->SetKillcombo(Int(*p, "killcombo", Int(*p, "killnum") / 5));
            r->SetMaxscore(Int(*p, "score"));
            auto likers = NewList<st::Liker>();
            for (std::int64_t likerUid :
                 Uids(social.value("likers", json::object()), std::to_string(uid).c_str()))
                if (auto l = world.Player(likerUid)) {
                    auto liker = std::make_shared<st::Liker>();
                    FillPerson(*liker, *l);
                    liker->SetLikenum(Int(*l, "likes"));
                    likers->push_back(liker);
                }
            r->SetLiker(likers);
        }
        return r;
    }
    if (name == "getlikerranking") {
        const auto* q = As<st::getlikerranking::request>(request);
        auto r = std::make_shared<st::getlikerranking::response>();
        r->SetErrno(0);
        auto likers = NewList<st::Liker>();
        // Likers come in the order of their stored list; nothing is sorted or paged here. Without
        // a readable request uid 0 is looked up.
        for (std::int64_t likerUid :
             Uids(social.value("likers", json::object()), std::to_string(q ? q->uid() : 0).c_str()))
            if (auto l = world.Player(likerUid)) {
                auto liker = std::make_shared<st::Liker>();
                FillPerson(*liker, *l);
                liker->SetLikenum(Int(*l, "likes"));
                likers->push_back(liker);
            }
        r->SetLiker(likers);
        return r;
    }
    if (name == "like") {
        const auto* q = As<st::like::request>(request);
        // Maps a uid in decimal to the flowers given to that player, so each player has its own
        // price steps. getavatar reports the same number.
        json& todaylike = social["todaylike"];
        if (!todaylike.is_object())
            todaylike = json::object();
        const std::string key = std::to_string(q ? q->uid() : 0);
        const std::int64_t given = todaylike.value(key, 0);
        // The first flower of the day is free, later ones cost the price of their tier.
        static constexpr std::int64_t kPrices[] = {0, 0, 10, 10, 50, 50};
        // The index is the number already given. Flowers one and two cost 0, three and four 10,
        // five and six 50, and from the seventh on each costs 1000, which also keeps the index
        // inside the table.
        const std::int64_t price = given < 6 ? kPrices[given] : 1000;
        json& items = doc["player"]["items"];
        std::int64_t coins = 0;
        // Item 1 holds the coins. The balance is read back after the charge for the reply; without
        // such an item the reply says 0.
        for (auto& item : items)
            if (item.is_array() && item.size() >= 2 && item[0] == 1) {
                item[1] = item[1].get<std::int64_t>() - price;
                coins = item[1].get<std::int64_t>();
            }
        todaylike[key] = given + 1;
        auto r = std::make_shared<st::like::response>();
        r->SetErrno(0);
        r->SetCoin(coins);
        return r;
    }
    if (name == "searchuser") {
        const auto* q = As<st::searchuser::request>(request);
        auto r = std::make_shared<st::searchuser::response>();
        r->SetErrno(0);
        // An unknown uid leaves the reply a success with its fields unset, as in getavatar.
        if (auto p = world.Player(q ? q->uid() : 0)) {
            r->SetIcon(Int(*p, "icon"));
            r->SetSex(Bool(*p, "sex"));
            r->SetName(Text(*p, "name"));
            r->SetRank(Int(*p, "rank"));
            r->SetIsfollow(Holds(world.List("follows"), Int(*p, "uid")));
        }
        return r;
    }
    // From here on the messages are rank lists, which share this default range of twenty rows and
    // the place filled in by Ranked.
    std::int64_t first = 0, last = 19;
    // Generic because each rank request is its own type with the same two fields. A null pointer
    // leaves the default range in place.
    auto readPage = [&](auto* q) {
        if (q) {
            first = q->first();
            last = q->last();
        }
    };
    std::int64_t place = 0;
    if (name == "getrankranking") {
        readPage(As<st::getrankranking::request>(request));
        // Rank and stars are packed into one number so that the rank decides first: rank 9 with 0
        // stars gives 900 and beats rank 8 with 12 stars at 812. This holds as long as the stars
        // stay below 100.
        const auto rows = Ranked(
            world, [](const json& p) { return Int(p, "rank") * 100 + Int(p, "rankstar"); }, first, last, me,
            &place);
        auto r = std::make_shared<st::getrankranking::response>();
        r->SetErrno(0);
        auto list = NewList<st::RankRanking>();
        for (const json& p : rows) {
            auto e = std::make_shared<st::RankRanking>();
            e->SetRole(RoleOf(p));
            e->SetRank(Int(p, "rank"));
            e->SetStar(Int(p, "rankstar"));
            list->push_back(e);
        }
        r->SetRankranking(list);
        // The player's own place, rank and stars are sent apart from the rows, so they are right
        // even when the player is not on the requested page.
        r->SetSelfranking(place);
        r->SetSelfrank(Int(doc["player"], "rank"));
        r->SetSelfstar(Int(doc["player"], "rankstar"));
        return r;
    }
    if (name == "getfollowerrank") {
        readPage(As<st::getfollowerrank::request>(request));
        const auto rows = Ranked(
            world, [](const json& p) { return Int(p, "fans"); }, first, last, me, &place);
        auto r = std::make_shared<st::getfollowerrank::response>();
        r->SetErrno(0);
        auto list = NewList<st::FollowerRank>();
        for (const json& p : rows) {
            auto e = std::make_shared<st::FollowerRank>();
            FillPerson(*e, p);
            e->SetAddnum(Int(p, "addnum"));
            e->SetTotal(Int(p, "fans"));
            list->push_back(e);
        }
        r->SetFollowerrank(list);
        r->SetSelfranking(place);
        r->SetSelfaddnum(0);
        // The player's own total is the length of its fans list, while each row shows the number
        // "fans" from that player's record.
        r->SetSelftotal(static_cast<std::int64_t>(world.List("fans").size()));
        return r;
    }
    if (name == "getscorerank") {
        readPage(As<st::getscorerank::request>(request));
        const auto rows = Ranked(
            world, [](const json& p) { return Int(p, "score"); }, first, last, me, &place);
        auto r = std::make_shared<st::getscorerank::response>();
        r->SetErrno(0);
        auto list = NewList<st::ScoreRank>();
        for (const json& p : rows) {
            auto e = std::make_shared<st::ScoreRank>();
            FillPerson(*e, p);
            e->SetScore(Int(p, "score"));
            list->push_back(e);
        }
        r->SetScorerank(list);
        r->SetSelfranking(place);
        // Taken from the player's record, so the score is sent even when the place is 0.
        r->SetSelfscore(Int(doc["player"], "score"));
        return r;
    }
    // No message of this section matched, and nothing in the document was changed on the way here.
    return nullptr;
}

}  // namespace testserver
