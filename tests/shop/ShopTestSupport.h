// Shared set-up of the shop tests: the sample design tables in the one table holder (decoded once
// per test program; the tables never change afterwards) and a player model reset to a given bag.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "net/protocol/SprotoType.h"
#include "tools/tablec/TableSamples.h"

namespace shoptest {

using Entry = std::pair<std::int64_t, std::int64_t>;  // {item id, count}

// Decodes the sample tables into GameConfigManager::GetInstance(), once.
inline void LoadSampleTables() {
    static const bool loaded = [] {
        int completions = 0;
        DecodeCompiledTables(GameConfigManager::GetInstance(), completions);
        return true;
    }();
    (void)loaded;
}

inline std::shared_ptr<UserData::ItemList> Items(const std::vector<Entry>& entries) {
    auto list = std::make_shared<UserData::ItemList>();
    for (const auto& [id, num] : entries) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        list->push_back(std::move(item));
    }
    return list;
}

// The bag of the one player model becomes exactly these entries.
inline void SetBag(const std::vector<Entry>& entries) {
    UserData::GetInstance().SetUserItem(Items(entries));
}

inline std::vector<Entry> Bag() {
    std::vector<Entry> out;
    for (const auto& item : *UserData::GetInstance().UserItem())
        out.emplace_back(item->id(), item->num());
    return out;
}

// One flash-sale good.
inline std::shared_ptr<SprotoType::Goods> Good(std::int64_t item, std::int64_t num, std::int64_t moneyid,
                                               std::int64_t money) {
    auto g = std::make_shared<SprotoType::Goods>();
    g->SetItemid(item);
    g->SetNum(num);
    g->SetMoneyid(moneyid);
    g->SetMoney(money);
    return g;
}

}  // namespace shoptest
