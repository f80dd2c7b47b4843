/*
 * Settles one received entry at a time against the player model and reports what happened as a
 * Booking, which ShowConversion later turns into a popup. Book works through its cases in a fixed
 * order: zero count, currency, plain bag item, then a fragment under its rule. BookAll runs Book
 * over a reply's list and sets the server's balances last, because amounts credited after them
 * would be counted twice. Tables and fragment prices come from the FragmentExchange in use.
 */
#include "shop/ItemBooking.h"

#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/FileUtils.h"
#include "net/protocol/SprotoType.h"
#include "shop/FragmentExchange.h"
#include "ui/UIManager.h"

namespace {

// Saturates rather than letting the cast wrap: 3000000000 becomes 2147483647 and -3000000000
// becomes -2147483648. The item id serves the warning only.
std::int32_t Clamp32(std::int64_t itemId, std::int64_t num) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (num < lo || num > hi) {
        engine::Log::Warning(fmt::format("booking: item {} count {} clamped to 32 bits", itemId, num));
        return static_cast<std::int32_t>(num < lo ? lo : hi);
    }
    return static_cast<std::int32_t>(num);
}

// A fragment whose surplus rule can be applied: its debris row, its item's shop row, its item row.
bool HasFragmentRows(const GameConfigManager& tables, std::int32_t pieceId) {
    // The debris row is tested first because its Item_id leads to the shop row.
    const DebrisData* debris = tables.GetDebrisDataByID(pieceId);
    return debris != nullptr && tables.GetItemDataByID(pieceId) != nullptr &&
           tables.GetShopDataByItemID(debris->Item_id()) != nullptr;
}

}  // namespace

Booking ItemBooking::Book(std::int64_t itemId, std::int64_t num, FragmentRule rule,
                          FragmentExchange* exchange, UserData* user) {
    FragmentExchange& fx = exchange != nullptr ? *exchange : FragmentExchange::GetInstance();
    UserData& player = user != nullptr ? *user : fx.User();
    Booking booking;
    booking.itemId = itemId;
    booking.num = num;
    if (num == 0)
        return booking;
    // Currency leaves before the clamp below, so its amount keeps all 64 bits, and the rule has no
    // say in it.
    if (itemId == 1 || itemId == 2) {
        FragmentExchange::Credit(player, static_cast<std::int32_t>(itemId), num);
        return booking;
    }
    const std::int32_t count = Clamp32(itemId, num);
    // The table lookups take 32-bit ids. Cut down, 4294967297 would become 1 and could hit a
    // foreign row, so such an id goes to the bag path uncut.
    const bool id32 = itemId >= std::numeric_limits<std::int32_t>::min() &&
                      itemId <= std::numeric_limits<std::int32_t>::max();
    const auto piece = static_cast<std::int32_t>(itemId);
    const GameConfigManager& tables = fx.Tables();
    if (rule == FragmentRule::Keep || !id32 || !HasFragmentRows(tables, piece)) {
        player.AddItem(itemId, count);
        return booking;
    }
    booking.fragment = true;
    const std::int32_t target = fx.onFragmentToPropsId(piece);
    const bool owned = player.IsItemExits(target);
    if (rule == FragmentRule::ConvertAll) {
        // The test runs before anything is added, so the batch that reaches the price still enters
        // the bag whole: 8 held at a price of 10 plus 5 received leaves 13.
        if (!owned && !fx.isFragmentEnough(target)) {
            player.AddItem(itemId, count);
            return booking;
        }
        booking.exchanged = true;
        booking.converted = count;
    } else {
        player.AddItem(itemId, count);
        // Runs after AddItem, so the new pieces count. The surplus below reads m_propsNum and
        // m_propsCount right after this check, so keep other calls on fx out from between: 13 held
        // at a price of 10 converts 3.
        if (!owned && !fx.isFragmentEnough(target))
            return booking;
        booking.exchanged = true;
        // Owned: every piece received is surplus; else the pieces held above the price.
        booking.converted = owned ? count : static_cast<std::int64_t>(fx.m_propsNum) - fx.m_propsCount;
        if (booking.converted < 0)
            booking.converted = 0;
        player.ItemAddValue(itemId, Clamp32(itemId, -booking.converted));
    }
    booking.currency = fx.ExchangeCurrency(piece);
    booking.credited = fx.onFragmentExchange(piece, booking.converted);
    engine::Log::Info(fmt::format("booking: {} pieces of fragment {} became {} of currency {}",
                                  booking.converted, itemId, booking.credited, booking.currency));
    return booking;
}

std::vector<Booking> ItemBooking::BookAll(const std::shared_ptr<ItemList>& items, FragmentRule rule,
                                          const ServerBalances& balances, FragmentExchange* exchange,
                                          UserData* user) {
    std::vector<Booking> booked;
    if (items) {
        for (const auto& item : *items) {
            // A null entry leaves no Booking, so the result can be shorter than the list.
            if (item)
                booked.push_back(Book(item->id(), item->num(), rule, exchange, user));
        }
    }
    ApplyBalances(balances, user);
    return booked;
}

void ItemBooking::ApplyBalances(const ServerBalances& balances, UserData* user) {
    UserData& player = user != nullptr ? *user : UserData::GetInstance();
    // Credit adds an amount, so the difference is passed: 120 held locally and 100 from the server
    // credits -20. A given balance of 0 still counts, as only presence is tested.
    if (balances.coin)
        FragmentExchange::Credit(player, 1, *balances.coin - player.Coin());
    if (balances.diamond)
        FragmentExchange::Credit(player, 2, *balances.diamond - player.Diamond());
}

std::string ItemBooking::ConversionText(std::int64_t credited, std::int32_t currency) {
    if (currency == 1)
        return fmt::format("该碎片已集满或已兑换过商品，将自动兑换成金币: {} 枚金币", credited);
    return fmt::format("该碎片已集满或已兑换过商品，将自动兑换成钻石: {} 颗钻石", credited);
}

void ItemBooking::ShowConversion(const Booking& booking, engine::Transform* parent,
                                 std::function<void()> action) {
    if (!booking.exchanged)
        return;
    const auto piece = static_cast<std::int32_t>(booking.itemId);
    std::string picture = FileUtils::GetItemTexturePath(static_cast<std::int32_t>(ItemType::FRAGMENT), piece)
                              .value_or(std::string());
    // The popup's number is an int and is clamped, while the text is formatted from the full
    // 64-bit amount.
    UIManager::GetInstance().ShowFullTips(static_cast<int>(Clamp32(booking.itemId, booking.credited)),
                                          std::move(picture), parent, std::move(action),
                                          ConversionText(booking.credited, booking.currency));
}
