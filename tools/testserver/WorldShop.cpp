/*
 * Answers shop and payment messages by moving item counts in the player's record. Currencies are
 * ordinary items: id 1 is reported as coins and id 2 as diamonds, so a charge is a negative Add
 * and a grant a positive one. StoreReply and PayReply share this pattern: find the entry in the
 * section's tables, compare the balance from Count with the price, then change the document and
 * build the reply with Answer. The balance check has to come first, since Add does not stop at
 * zero. Both return null while their section is off or the message name is not theirs.
 */
#include "WorldShop.h"

#include <cmath>
#include <string>

#include "World.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;
namespace st = SprotoType;

namespace {

// Items are [id, count] pairs. The first pair with the id decides, and an item the player never
// had counts as 0.
std::int64_t Count(const json& player, std::int64_t id) {
    if (auto it = player.find("items"); it != player.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_array() && p.size() >= 2 && p[0].get<std::int64_t>() == id)
                return p[1].get<std::int64_t>();
    return 0;
}

// Changes the same pair that Count reads, or appends a new one. A pair that drops to 0 stays in
// the list. num may be negative, and the caller must have checked the balance.
void Add(json& player, std::int64_t id, std::int64_t num) {
    json& items = player["items"];
    for (auto& p : items)
        if (p.is_array() && p.size() >= 2 && p[0].get<std::int64_t>() == id) {
            p[1] = p[1].get<std::int64_t>() + num;
            return;
        }
    items.push_back(json::array({id, num}));
}

template <class Req>
const Req* As(const SprotoTypeBase* request) {
    // A null request or one of another type gives null, so callers test the pointer instead of the
    // type.
    return dynamic_cast<const Req*>(request);
}

template <class Reply>
std::shared_ptr<Reply> Answer(std::int64_t error = 0) {
    auto r = std::make_shared<Reply>();
    r->SetErrno(error);
    return r;
}

// Each good is [item id, stock, currency id, base price]. Goods with no stock left stay in the
// list, because buyflashsale addresses a good by its position in it.
std::shared_ptr<RecordList<st::Goods>> SaleList(const json& store) {
    auto list = std::make_shared<RecordList<st::Goods>>();
    if (auto it = store.find("flashsale"); it != store.end() && it->is_array())
        for (const auto& g : *it) {
            auto good = std::make_shared<st::Goods>();
            good->SetItemid(g.at(0).get<std::int64_t>());
            good->SetNum(g.at(1).get<std::int64_t>());
            good->SetMoneyid(g.at(2).get<std::int64_t>());
            good->SetMoney(g.at(3).get<std::int64_t>());
            list->push_back(good);
        }
    return list;
}

}  // namespace

std::int64_t FlashSalePrice(std::int64_t stock, std::int64_t money, std::int64_t num) {
    std::int64_t total = 0;
    // With stock 4, money 10 and num 3, j runs over 0, 1, 2 and the units cost 5, 10 and 15, 30 in
    // total. Buying one unit three times comes to the same sum, because each purchase lowers the
    // stock and moves the start up by one.
    for (std::int64_t j = 4 - stock; j < 4 - stock + num; ++j) {
        // Under the default rounding mode a half goes to the even neighbour: money 5 at j = 0
        // gives 2.5 and costs 2.
        const float unit =
            std::nearbyint((static_cast<float>(j - 1) * 0.5f + 1.0f) * static_cast<float>(money));
        // Units far below the start of the scale come out at zero or less and add nothing. With
        // stock 6 and money 10 the first two units are -5 and 0, so both are free.
        if (unit > 0.0f)
            total += static_cast<std::int64_t>(unit);
    }
    return total;
}

std::shared_ptr<SprotoTypeBase> StoreReply(json& doc, std::string_view name, const SprotoTypeBase* request) {
    auto section = doc.find("store");
    // The type is tested before "enabled" is read, because value() throws on anything but an
    // object.
    if (section == doc.end() || !section->is_object() || !section->value("enabled", false))
        return nullptr;
    json& store = *section;
    json& me = doc["player"];

    if (name == "buyitem") {
        const auto* q = As<st::buyitem::request>(request);
        const std::string id = std::to_string(q != nullptr ? q->itemid() : 0);
        const json& prices = store["prices"];
        if (!prices.contains(id))
            return Answer<st::buyitem::response>(kStoreNotForSale);
        // A price entry is [currency id, price], so goods can be sold for different currencies.
        const std::int64_t currency = prices[id].at(0).get<std::int64_t>();
        const std::int64_t price = prices[id].at(1).get<std::int64_t>();
        if (Count(me, currency) < price)
            return Answer<st::buyitem::response>(kStoreTooPoor);
        Add(me, currency, -price);
        Add(me, q->itemid(), 1);
        return Answer<st::buyitem::response>();
    }
    if (name == "getflashsale") {
        const auto* q = As<st::getflashsale::request>(request);
        // The number of refreshes paid so far, which is also the index of the next price in
        // "refreshprice". Without the refresh flag the current list is answered free of charge.
        std::int64_t made = store.value("refreshnum", std::int64_t{0});
        if (q != nullptr && q->refresh()) {
            const json& steps = store["refreshprice"];
            // Refreshing ends after ten times or at the end of the price list, whichever comes
            // first.
            if (made >= 10 || !steps.is_array() || static_cast<std::size_t>(made) >= steps.size())
                return Answer<st::getflashsale::response>(kStoreNoRefreshLeft);
            const std::int64_t price = steps[static_cast<std::size_t>(made)].get<std::int64_t>();
            if (Count(me, 2) < price)
                return Answer<st::getflashsale::response>(kStoreTooPoor);
            Add(me, 2, -price);
            store["refreshnum"] = ++made;
            // A new list: the goods turn round by one.
            json& sale = store["flashsale"];
            // [A, B, C] becomes [B, C, A]. Each good keeps its stock and price on the move;
            // nothing is restocked. The first good is copied before the erase destroys it.
            if (sale.is_array() && sale.size() > 1) {
                json first = sale[0];
                sale.erase(sale.begin());
                sale.push_back(first);
            }
        }
        auto r = Answer<st::getflashsale::response>();
        r->SetItem(SaleList(store));
        r->SetRefreshnum(made);
        r->SetCoin(Count(me, 1));
        return r;
    }
    if (name == "buyflashsale") {
        const auto* q = As<st::buyflashsale::request>(request);
        json& sale = store["flashsale"];
        if (q == nullptr || !sale.is_array() || q->index() < 0 ||
            static_cast<std::size_t>(q->index()) >= sale.size())
            return Answer<st::buyflashsale::response>(kStoreNoSuchGood);
        json& good = sale[static_cast<std::size_t>(q->index())];
        // Position and item id must agree. A refresh shifts the positions, so an index from an
        // older list could otherwise buy a different good.
        if (good.at(0).get<std::int64_t>() != q->itemid())
            return Answer<st::buyflashsale::response>(kStoreNoSuchGood);
        const std::int64_t stock = good.at(1).get<std::int64_t>();
        // Keeps num between 1 and the stock, so the stock written back below cannot fall under 0.
        if (q->num() < 1 || q->num() > stock)
            return Answer<st::buyflashsale::response>(kStoreStockShort);
        const std::int64_t currency = good.at(2).get<std::int64_t>();
        // Priced from the stock before this purchase; the stock is reduced only after the charge,
        // since the unit prices depend on it.
        const std::int64_t price = FlashSalePrice(stock, good.at(3).get<std::int64_t>(), q->num());
        if (Count(me, currency) < price)
            return Answer<st::buyflashsale::response>(kStoreTooPoor);
        Add(me, currency, -price);
        Add(me, q->itemid(), q->num());
        good[1] = stock - q->num();
        return Answer<st::buyflashsale::response>();
    }
    if (name == "redeemcoin") {
        const auto* q = As<st::redeemcoin::request>(request);
        const std::string id = std::to_string(q != nullptr ? q->id() : 0);
        const json& packs = store["coinpacks"];
        if (!packs.contains(id))
            return Answer<st::redeemcoin::response>(kStoreNotForSale);
        // A coin pack is [item id, count, price in diamonds].
        const std::int64_t item = packs[id].at(0).get<std::int64_t>();
        const std::int64_t num = packs[id].at(1).get<std::int64_t>();
        const std::int64_t diamonds = packs[id].at(2).get<std::int64_t>();
        if (Count(me, 2) < diamonds)
            return Answer<st::redeemcoin::response>(kStoreTooPoor);
        Add(me, 2, -diamonds);
        Add(me, item, num);
        auto r = Answer<st::redeemcoin::response>();
        r->SetCoin(Count(me, 1));
        r->SetDiamond(Count(me, 2));
        return r;
    }
    return nullptr;
}

std::shared_ptr<SprotoTypeBase> PayReply(json& doc, std::string_view name, const SprotoTypeBase* request,
                                         std::vector<Push>& pushes) {
    auto section = doc.find("pay");
    if (section == doc.end() || !section->is_object() || !section->value("enabled", false))
        return nullptr;
    json& pay = *section;
    json& me = doc["player"];

    if (name == "order") {
        const auto* q = As<st::order::request>(request);
        const std::string id = std::to_string(q != nullptr ? q->goodsid() : 0);
        const json& products = pay["products"];
        if (!products.contains(id))
            return Answer<st::order::response>(kPayNoSuchProduct);
        // The price the client names must equal the listed one exactly; a mismatch is refused
        // before an order number is used up.
        if (products[id].at(0).get<std::int64_t>() != q->money())
            return Answer<st::order::response>(kPayWrongPrice);
        // The counter is kept in the document, so accepted orders are numbered 1, 2, 3 without
        // gaps from refused ones.
        const std::int64_t serial = pay.value("serial", std::int64_t{0}) + 1;
        pay["serial"] = serial;
        const std::string n = std::to_string(serial);
        pay["orders"].push_back(json::array({q->goodsid(), q->money()}));
        auto r = Answer<st::order::response>();
        r->SetData("PAY" + n + ",TOKEN" + n + ",SIGN" + n);
        // Counts as true when the member is missing. When it is false the order is still recorded
        // and answered, but nothing is credited and no pay result is pushed.
        if (pay.value("pushresult", true)) {
            Add(me, 2, products[id].at(1).get<std::int64_t>());
            // A pack offer's product also brings its skins.
            if (products[id].size() > 2 && products[id][2].is_array())
                for (const auto& skin : products[id][2])
                    if (skin.is_number_integer())
                        Add(me, skin.get<std::int64_t>(), 1);
            me["hastopup"] = true;
            auto paid = std::make_shared<st::payresult::request>();
            paid->SetErrno(0);
            pushes.push_back({Protocol::payresult::Tag, paid});
        }
        return r;
    }
    if (name == "tencentrecharge") {
        auto r = Answer<st::tencentrecharge::response>();
        r->SetBalance(Count(me, 2));
        return r;
    }
    if (name == "buypackitem") {
        const auto* q = As<st::buypackitem::request>(request);
        const std::string id = std::to_string(q != nullptr ? q->packid() : 0);
        const json& packs = pay["packs"];
        if (!packs.contains(id))
            return Answer<st::buypackitem::response>(kStoreNotForSale);
        const std::int64_t price = packs[id].at(0).get<std::int64_t>();
        if (Count(me, 2) < price)
            return Answer<st::buypackitem::response>(kStoreTooPoor);
        Add(me, 2, -price);
        // Each skin in the pack is granted as one item; the balance was checked against the price
        // of the whole pack.
        for (const auto& skin : packs[id].at(1))
            Add(me, skin.get<std::int64_t>(), 1);
        return Answer<st::buypackitem::response>();
    }
    if (name == "recvcollectioneventgift") {
        const json& gift = pay["collectiongift"];
        auto r = Answer<st::recvcollectioneventgift::response>();
        // Without a proper [item id, count] pair the reply still reports success, but carries no
        // item and grants nothing.
        if (gift.is_array() && gift.size() == 2) {
            auto item = std::make_shared<st::Item>();
            item->SetId(gift[0].get<std::int64_t>());
            item->SetNum(gift[1].get<std::int64_t>());
            Add(me, item->id(), item->num());
            r->SetItem(item);
        }
        return r;
    }
    return nullptr;
}

}  // namespace testserver
