/*
 * Answers the equip, draw and wheel messages by changing the player's items directly in the
 * world's JSON. Items are [id, num] pairs, and coins and diamonds are held the same way under ids
 * 1 and 2, so paying and winning go through the same two helpers. Prizes are not random: each list
 * is walked in order by a counter stored beside it, which makes a run repeatable. Each handler
 * checks first and answers a refusal before it takes anything from the player.
 */
#include "WorldBag.h"

#include <string>

#include "WorldJson.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;
using namespace worldjson;
namespace st = SprotoType;

namespace {

constexpr std::int64_t kRefused = 1201;

bool Enabled(const json& doc) {
    return Bool(Section(doc, "bag"), "enabled");
}

// The first pair with the id decides, as in Add, so a repeated id further down the list is ignored
// by both.
std::int64_t Count(const json& player, std::int64_t id) {
    if (auto it = player.find("items"); it != player.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_array() && p.size() >= 2 && p[0].is_number_integer() && p[0].get<std::int64_t>() == id)
                return p[1].get<std::int64_t>();
    return 0;
}

// A negative num spends. Nothing here stops a count from going below zero, so callers compare with
// Count first. A pair that reaches 0 stays in the list.
void Add(json& player, std::int64_t id, std::int64_t num) {
    json& items = player["items"];
    if (!items.is_array())
        items = json::array();
    for (auto& p : items)
        if (p.is_array() && p.size() >= 2 && p[0].is_number_integer() && p[0].get<std::int64_t>() == id) {
            p[1] = p[1].get<std::int64_t>() + num;
            return;
        }
    items.push_back(json::array({id, num}));
}

// An [id, num] pair of the world file as an Item (none when it is not a pair of integers).
std::shared_ptr<st::Item> ItemOf(const json& pair) {
    if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer())
        return nullptr;
    auto item = std::make_shared<st::Item>();
    item->SetId(pair[0].get<std::int64_t>());
    item->SetNum(pair[1].get<std::int64_t>());
    return item;
}

// The next entry of the list at section[key] in turn (the turn counter kept in the section), or a
// null json when the list is missing or empty.
const json& Next(json& section, const std::string& key) {
    static const json none;
    auto it = section.find(key);
    if (it == section.end() || !it->is_array() || it->empty())
        return none;
    // The key "next" is taken by the counters, so it cannot name a prize list in the same section.
    // Adding it leaves the iterator found above valid, because the library's default object type
    // is a std::map.
    json& turns = section["next"];
    if (!turns.is_object())
        turns = json::object();
    // The counter keeps growing and only the index wraps: with 3 prizes, counter 4 gives index 1
    // and is stored as 5.
    const std::int64_t at = Int(turns, key.c_str());
    turns[key] = at + 1;
    return (*it)[static_cast<std::size_t>(at % static_cast<std::int64_t>(it->size()))];
}

template <class Reply>
std::shared_ptr<Reply> Answer(std::int64_t error = 0) {
    auto r = std::make_shared<Reply>();
    r->SetErrno(error);
    return r;
}

// "weapon", "skin" or "flare" by the id ranges of "kinds"; empty when none holds the id.
std::string KindOf(const json& bag, std::int64_t id) {
    const json& kinds = Section(bag, "kinds");
    // Both ends of a range belong to it, and where ranges overlap the first kind in this order
    // wins.
    for (const char* kind : {"weapon", "flare", "skin"}) {
        const json& range = Section(kinds, kind);
        if (range.is_array() && range.size() == 2 && range[0].is_number_integer() &&
            range[1].is_number_integer() && id >= range[0].get<std::int64_t>() &&
            id <= range[1].get<std::int64_t>())
            return kind;
    }
    return {};
}

std::shared_ptr<SprotoTypeBase> Equip(json& bag, json& me, const st::equip::request* q) {
    const std::int64_t refused = Int(bag, "refused", kRefused);
    const std::int64_t id = q ? q->itemid() : 0;
    // A missing request counts as item 0 too, and so takes the flare off.
    if (id == 0) {
        me["shadow"] = 0;
        return Answer<st::equip::response>();
    }
    const std::string kind = KindOf(bag, id);
    if (kind.empty() || Count(me, id) <= 0)
        return Answer<st::equip::response>(refused);
    // The equipped flare is kept under "shadow", the same field that item 0 clears; the other two
    // kinds use their own name as the key.
    me[kind == "flare" ? "shadow" : kind] = id;
    return Answer<st::equip::response>();
}

std::shared_ptr<SprotoTypeBase> Lottery(json& bag, json& me, const st::lottery::request* q) {
    const std::int64_t container = q ? q->container() : 0;
    json& draws = bag["lottery"];
    if (!draws.is_object())
        return Answer<st::lottery::response>(Int(bag, "refused", kRefused));
    // The prize is looked up before the axe is spent, so a container without a usable prize costs
    // the player nothing.
    auto prize = ItemOf(Next(draws, std::to_string(container)));
    if (!prize)
        return Answer<st::lottery::response>(Int(bag, "refused", kRefused));
    // Container 1 uses item 730, container 2 item 731. Holding no axe does not stop the draw; the
    // check only keeps the count from going negative.
    const std::int64_t axe = 729 + container;
    if (Count(me, axe) > 0)
        Add(me, axe, -1);
    Add(me, prize->id(), prize->num());
    auto r = Answer<st::lottery::response>();
    r->SetItemid(prize->id());
    r->SetItemnum(prize->num());
    return r;
}

std::shared_ptr<SprotoTypeBase> WheelInfo(json& bag) {
    const json& wheel = Section(bag, "wheel");
    auto r = Answer<st::getcirclelottery::response>();
    auto slots = NewList<st::Item>();
    for (const auto& pair : Section(wheel, "slots"))
        if (auto item = ItemOf(pair))
            slots->push_back(item);
    r->SetItem(slots);
    r->SetFreechance(Int(wheel, "freechance"));
    r->SetCoolingtime(Int(wheel, "coolingtime"));
    return r;
}

std::shared_ptr<SprotoTypeBase> WheelTurn(json& bag, json& me, const st::circlelottery::request* q) {
    const std::int64_t refused = Int(bag, "refused", kRefused);
    json& wheel = bag["wheel"];
    if (!wheel.is_object())
        return Answer<st::circlelottery::response>(refused);
    const std::int64_t type = q ? q->type() : 0;
    if (type == 1) {
        const std::int64_t free = Int(wheel, "freechance");
        if (free <= 0 || Int(wheel, "coolingtime") > 0)
            return Answer<st::circlelottery::response>(refused);
        // With 2 free turns and no cool-down, this turn leaves 1 and sets the cool-down, 3600
        // unless the section gives another. The last free turn sets none, as there is no further
        // one to hold back.
        wheel["freechance"] = free - 1;
        if (free - 1 > 0)
            wheel["coolingtime"] = Int(wheel, "cooldown", 3600);
    } else if (type == 2 || type == 3) {
        // Type 2 pays with item 1 and type 3 with item 2. The defaults of 300 and 99 apply when
        // the section names no price.
        const std::int64_t currency = type == 2 ? 1 : 2;
        const std::int64_t price = Int(wheel, type == 2 ? "coin" : "diamond", type == 2 ? 300 : 99);
        if (Count(me, currency) < price)
            return Answer<st::circlelottery::response>(refused);
        Add(me, currency, -price);
    } else {
        return Answer<st::circlelottery::response>(refused);
    }
    json& turns = wheel["turns"];
    if (!turns.is_object())
        turns = json::object();
    // A turn can win several items: each entry of the type's list is itself a list of pairs. The
    // counters sit inside "turns", so they run apart from those of the lottery.
    const json& prizes = Next(turns, std::to_string(type));
    auto won = NewList<st::Item>();
    if (prizes.is_array())
        for (const auto& pair : prizes)
            if (auto item = ItemOf(pair)) {
                Add(me, item->id(), item->num());
                won->push_back(item);
            }
    auto r = Answer<st::circlelottery::response>();
    r->SetItem(won);
    // Read after both the price and the prizes are booked: 350 coins, a price of 300 and a prize
    // of [1, 100] answer 150.
    r->SetCoin(Count(me, 1));
    r->SetDiamond(Count(me, 2));
    return r;
}

}  // namespace

std::shared_ptr<SprotoTypeBase> BagReply(json& doc, std::string_view name, const SprotoTypeBase* request) {
    // This test comes before the lookups below because operator[] would add an empty "bag" to a
    // world that has none.
    if (!Enabled(doc))
        return nullptr;
    json& bag = doc["bag"];
    json& me = doc["player"];
    if (name == "equip")
        return Equip(bag, me, dynamic_cast<const st::equip::request*>(request));
    if (name == "lottery")
        return Lottery(bag, me, dynamic_cast<const st::lottery::request*>(request));
    if (name == "getcirclelottery")
        return WheelInfo(bag);
    if (name == "circlelottery")
        return WheelTurn(bag, me, dynamic_cast<const st::circlelottery::request*>(request));
    return nullptr;
}

int BagDelayMs(const json& doc, std::string_view name) {
    if (!Enabled(doc))
        return 0;
    return static_cast<int>(Int(Section(Section(doc, "bag"), "late"), std::string(name).c_str()));
}

}  // namespace testserver
