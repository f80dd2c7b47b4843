/*
 * Answers shop questions about fragments and item quality from the config tables and the player's
 * balances, and passes item purchases on to RequestManager. Each query goes through Tables() and
 * User(), so it reads the current state; only isFragmentEnough keeps its figures in members.
 * onFragmentExchange asks ExchangeCurrency which currency pays, then hands the amount to Credit,
 * which changes the balance.
 */
#include "shop/FragmentExchange.h"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"

FragmentExchange& FragmentExchange::GetInstance() {
    static FragmentExchange instance;
    return instance;
}

FragmentExchange::FragmentExchange(const GameConfigManager* tables, UserData* user)
    : m_Tables(tables), m_User(user) {}

// The null test runs on each call, so the default instance reaches for the shared tables when
// first asked and not while it is constructed.
const GameConfigManager& FragmentExchange::Tables() const {
    return m_Tables != nullptr ? *m_Tables : GameConfigManager::GetInstance();
}

UserData& FragmentExchange::User() const {
    return m_User != nullptr ? *m_User : UserData::GetInstance();
}

std::int32_t FragmentExchange::onFragmentToPropsId(std::int32_t pieceId) const {
    const DebrisData* row = Tables().GetDebrisDataByID(pieceId);
    return row != nullptr ? row->Item_id() : 0;
}

bool FragmentExchange::isFragmentEnough(std::int32_t itemId) {
    const ShopData* row = Tables().GetShopDataByItemID(itemId);
    if (row == nullptr) {
        m_propsNum = 0;
        m_propsCount = 0;
        engine::Log::Warning(
            fmt::format("fragment exchange: item {} has no shop row, so it is never enough", itemId));
        return false;
    }
    m_propsCount = row->Money();
    m_propsNum = User().GetItemCountByID(row->Money_id());
    engine::Log::Info(
        fmt::format("\n ====== 兑换道具所需碎片数量: {}, 当前碎片数量: {}", m_propsCount, m_propsNum));
    // Holding exactly the price is enough: for a price of 30, 30 held gives true and 29 gives
    // false.
    return m_propsNum >= m_propsCount;
}

std::int32_t FragmentExchange::ExchangeCurrency(std::int32_t pieceId) const {
    const ItemData* row = Tables().GetItemDataByID(pieceId);
    if (row == nullptr || (row->Money_id() != 1 && row->Money_id() != 2))
        return 0;
    return row->Money_id();
}

std::int64_t FragmentExchange::onFragmentExchange(std::int32_t pieceId, std::int64_t num) {
    const ItemData* row = Tables().GetItemDataByID(pieceId);
    if (row == nullptr)
        return 0;
    const std::int32_t currency = ExchangeCurrency(pieceId);
    if (currency == 0)
        return 0;
    // Five pieces of an item whose Money() is 20 credit 100.
    const std::int64_t value = num * static_cast<std::int64_t>(row->Money());
    Credit(User(), currency, value);
    return value;
}

void FragmentExchange::Credit(UserData& user, std::int32_t currency, std::int64_t amount) {
    if (currency != 1 && currency != 2)
        return;
    // A missing entry is created already holding the amount; the return keeps it from being added
    // a second time below.
    if (!user.IsItemExits(currency)) {
        auto entry = std::make_shared<SprotoType::Item>();
        entry->SetId(currency);
        entry->SetNum(amount);
        user.UserItem()->push_back(std::move(entry));
        return;
    }
    if (currency == 1)
        user.SetCoin(user.Coin() + amount);
    else
        user.SetDiamond(user.Diamond() + amount);
}

std::string FragmentExchange::onImgQuarityPath(std::int32_t itemId) const {
    const ItemData* row = Tables().GetItemDataByID(itemId);
    if (row == nullptr || row->Rare() < 2 || row->Rare() > 5)
        return {};
    // Rarity 2 maps to index 0 and rarity 5 to index 3, so the range test above keeps the index
    // inside the array.
    return img_quality[static_cast<std::size_t>(row->Rare() - 2)];
}

void FragmentExchange::onExchangeEvent(std::int32_t itemId, std::function<void()> completion) {
    engine::Log::Info("\n === 可以兑换道具 ===");
    // An empty completion is allowed; calling an empty std::function would throw
    // std::bad_function_call.
    RequestManager::BuyItem(static_cast<std::int64_t>(itemId), [completion = std::move(completion)] {
        if (completion)
            completion();
    });
}
