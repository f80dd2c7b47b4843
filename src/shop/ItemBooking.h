// ItemBooking: books what a purchase, draw or reward gave into the player model, by item id, in one
// place for every screen that receives items:
//
// - item 1 adds to the coins, item 2 to the diamonds (the entry is appended when the player holds
//   none);
// - a fragment that has its rows (a "debris" row naming its item, that item's shop row, and its own
//   item row) follows the surplus rule of the FragmentRule given: while the player neither owns its
//   item nor holds the item's price in pieces the pieces go into the bag; otherwise surplus pieces
//   are turned into currency at once (FragmentExchange::onFragmentExchange);
// - anything else, a fragment without its rows included, goes into the bag (UserData::AddItem: a
//   skin or weapon is one new entry {id, 1}, anything else adds to its entry).
//
// Where the server's reply carries the player's balances, pass them: they replace the local
// balances after the entries are booked, so the server's figures win over local arithmetic.
//
// Thread: main thread only. Lifetime: plain functions over FragmentExchange and UserData given (the
// one instances by default).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sproto/Encoder.h"

#include "net/protocol/SprotoTypeFwd.h"

namespace engine {
class Transform;
}

class FragmentExchange;
class UserData;

// When surplus fragments become currency.
enum class FragmentRule {
    // The pieces always go into the bag.
    Keep,
    // Owned item or price already held: all pieces received become currency and none enters the
    // bag; otherwise all go into the bag (draws and sign-in gifts).
    ConvertAll,
    // The pieces go into the bag first; then, owned item: all pieces received are taken back out as
    // currency; price reached: the pieces above the price are (purchases and prizes).
    ConvertSurplus,
};

// What booking one entry did.
struct Booking {
    std::int64_t itemId = 0;
    std::int64_t num = 0;        // as received
    bool fragment = false;       // a fragment with its rows
    bool exchanged = false;      // the surplus rule applied (the conversion is shown, also for 0 pieces)
    std::int64_t converted = 0;  // pieces turned into currency (not in the bag)
    std::int64_t credited = 0;   // the currency the conversion credited
    std::int32_t currency = 0;   // that currency: 1 coins, 2 diamonds, 0 none
};

// The balances a reply carries; each one given replaces the local one.
struct ServerBalances {
    std::optional<std::int64_t> coin;
    std::optional<std::int64_t> diamond;
};

class ItemBooking {
public:
    ItemBooking() = delete;

    using ItemList = ::platform::sproto::RecordList<::SprotoType::Item>;

    // Books num of itemId. A count outside 32 bits is clamped (logged); num 0 books nothing.
    static Booking Book(std::int64_t itemId, std::int64_t num,
                        FragmentRule rule = FragmentRule::ConvertSurplus,
                        FragmentExchange* exchange = nullptr, UserData* user = nullptr);
    // Books every entry of the list in order (none: nothing), then applies the balances.
    static std::vector<Booking> BookAll(const std::shared_ptr<ItemList>& items, FragmentRule rule,
                                        const ServerBalances& balances = {},
                                        FragmentExchange* exchange = nullptr, UserData* user = nullptr);
    // Replaces the local balances by those given (an entry is appended when the player holds none).
    static void ApplyBalances(const ServerBalances& balances, UserData* user = nullptr);

    // The text of the conversion popup for what a booking credited, naming its currency.
    static std::string ConversionText(std::int64_t credited, std::int32_t currency);
    // Shows the conversion popup under parent for a booking whose surplus rule applied, with the
    // piece's picture and the currency it credited; action runs on its confirm button. Does nothing
    // (and does not run action) for a booking without an exchange.
    static void ShowConversion(const Booking& booking, engine::Transform* parent,
                               std::function<void()> action = nullptr);
};
