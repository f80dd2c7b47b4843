// The store section of the loopback world ("store" in the world file; README.md describes it): a
// shop that charges its prices. It sells the goods of its price list (`buyitem`), runs a flash sale
// with limited stock, rising unit prices and up to ten paid refreshes (`getflashsale`,
// `buyflashsale`), and exchanges coin packs for diamonds (`redeemcoin`). Every charge is checked
// against the player's balance: a refusal answers an errno above 1000 (a data error to the client)
// and changes nothing.
//
// World::Reply asks it after the scripted errors; while the section is missing or not "enabled" it
// answers nothing and the world's plain shop answers stand (the default world ships it switched
// off, so the suites that pin the plain answers keep them; the shop's tests switch it on).
//
// Thread: as World (the server's lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sproto/SprotoTypeBase.h"

namespace testserver {

// The errnos of a refusal.
inline constexpr std::int64_t kStoreNotForSale = 1101;
inline constexpr std::int64_t kStoreTooPoor = 1102;
inline constexpr std::int64_t kStoreNoRefreshLeft = 1103;
inline constexpr std::int64_t kStoreNoSuchGood = 1104;
inline constexpr std::int64_t kStoreStockShort = 1105;

// The total price of num units of a flash-sale good with `stock` left and base price money: the
// unit j (from 4 - stock on) costs (j - 1) x 0.5 + 1 times money, rounded half to even, never below 0.
std::int64_t FlashSalePrice(std::int64_t stock, std::int64_t money, std::int64_t num);

struct Push;

// The errnos of a refused payment message.
inline constexpr std::int64_t kPayNoSuchProduct = 1201;
inline constexpr std::int64_t kPayWrongPrice = 1202;

// The store's side of real-money payments ("pay" in the world file, answering while "enabled"):
// `order` {platform, goodsid, money} is checked against the price list ("products": goodsid ->
// [fen, diamonds]) and answered with a fresh order "PAY<n>,TOKEN<n>,SIGN<n>" (n counts the
// orders); while "pushresult" holds, the pay result (`payresult` errno 0) follows at once and the
// product's diamonds are credited to the player, who then has a top-up. `tencentrecharge` answers
// the player's diamonds; `buypackitem` charges a pack of "packs" (packid -> [diamonds, [skins]])
// and grants its skins; `recvcollectioneventgift` grants "collectiongift" [item, count].
// Null when the section does not answer the message.
std::shared_ptr<platform::sproto::SprotoTypeBase> PayReply(nlohmann::json& doc, std::string_view name,
                                                           const platform::sproto::SprotoTypeBase* request,
                                                           std::vector<Push>& pushes);

// The reply to a store request, or null when the section does not answer this message. The
// document changes as requests arrive (balances, items, stock, refreshes).
std::shared_ptr<platform::sproto::SprotoTypeBase> StoreReply(nlohmann::json& doc, std::string_view name,
                                                             const platform::sproto::SprotoTypeBase* request);

}  // namespace testserver
