// FragmentExchange: what the shop, bag and reward screens ask about fragments and item quality, and
// the purchase of one shop item.
//
// - onFragmentToPropsId: the item a fragment belongs to (its "debris" row), 0 without one;
// - isFragmentEnough: whether the player holds the price of an item's shop row in the item's price
//   currency (coins, diamonds or the fragment that pays); keeps the figures of the last check in
//   m_propsNum and m_propsCount. An item without a shop row is never enough (logged);
// - onFragmentExchange: credits num surplus pieces of a fragment at the value of its item row
//   (Money_id 1 coins, 2 diamonds), computed in 64 bits, and returns the amount credited; it neither
//   adds nor removes the pieces;
// - onImgQuarityPath: the quality frame picture of an item of rarity 2 to 5, empty otherwise;
// - onExchangeEvent: the lobby purchase `buyitem` of one shop item; the completion runs after a
//   successful reply (the reply handler has added the item to the bag). It deducts no price.
//
// Crediting a currency the player holds no entry of yet appends the entry (a credit is never lost).
//
// Thread: main thread only. Lifetime: GetInstance() is made on first use and lives for the run, over
// GameConfigManager::GetInstance() and UserData::GetInstance(); an instance over given holders (tests)
// must not outlive them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class GameConfigManager;
class UserData;

class FragmentExchange {
public:
    static FragmentExchange& GetInstance();

    // Over the given holders; nullptr picks the one instance of each.
    explicit FragmentExchange(const GameConfigManager* tables = nullptr, UserData* user = nullptr);
    FragmentExchange(const FragmentExchange&) = delete;
    FragmentExchange& operator=(const FragmentExchange&) = delete;

    std::int32_t onFragmentToPropsId(std::int32_t pieceId) const;
    bool isFragmentEnough(std::int32_t itemId);
    // The amount credited (0 without an item row, for a currency other than 1 and 2, or for num 0).
    std::int64_t onFragmentExchange(std::int32_t pieceId, std::int64_t num);
    // The currency that onFragmentExchange credits for the piece: 1 coins, 2 diamonds, 0 none.
    std::int32_t ExchangeCurrency(std::int32_t pieceId) const;
    std::string onImgQuarityPath(std::int32_t itemId) const;
    void onExchangeEvent(std::int32_t itemId, std::function<void()> completion);

    // Adds amount to the balance of currency id (1 or 2), appending the entry when the player holds
    // none; other ids change nothing.
    static void Credit(UserData& user, std::int32_t currency, std::int64_t amount);

    std::int32_t m_propsNum = 0;    // held of the price currency at the last isFragmentEnough
    std::int32_t m_propsCount = 0;  // the price found by the last isFragmentEnough
    const std::array<std::string, 4> img_quality{
        "Textures/ui/common/qulity/quality_1.png", "Textures/ui/common/qulity/quality_2.png",
        "Textures/ui/common/qulity/quality_3.png", "Textures/ui/common/qulity/quality_4.png"};

    // The holders it reads and credits.
    const GameConfigManager& Tables() const;
    UserData& User() const;

private:
    const GameConfigManager* m_Tables;
    UserData* m_User;
};
