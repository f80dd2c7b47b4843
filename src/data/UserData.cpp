/*
 * Keeps the player's state consistent as replies and local actions change it. Currencies, item
 * counts and the axe badge are all derived from the one item list by id, with no separate totals.
 * Rank moves, task targets and item kinds are decided by rows from the table holder. Sign-in state
 * lives in two bit sets, and the reward test also depends on a day count that onSignRecord(false)
 * refreshes, so that call has to come before onGetTotalIsRecv once the bits change.
 */
#include "data/UserData.h"

#include <array>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "net/protocol/SprotoType.h"

namespace {

constexpr std::int64_t kCoinId = 1;
constexpr std::int64_t kDiamondId = 2;
constexpr std::array<std::int64_t, 3> kAxeIds = {730, 731, 732};
// Entry i belongs to bit i of m_totalsignin, so the order here is part of the stored format.
constexpr std::array<std::int32_t, 3> kTotalSignThresholds = {3, 5, 7};

// Two's-complement addition: counts from the server may sit anywhere in their range.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    // The sum is taken unsigned because signed overflow is undefined behaviour; here it wraps, so
    // the largest value plus 1 becomes the smallest.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int32_t WrapAdd32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool Bit(std::int32_t set, int index) {
    // The shift binds tighter than the mask, so the wanted bit is moved to position 0 first. The
    // index must be 0 to 31.
    return (static_cast<std::uint32_t>(set) >> index & 1u) != 0;
}

}  // namespace

UserData& UserData::GetInstance() {
    static UserData instance;
    return instance;
}

UserData::UserData(const GameConfigManager* tables) : m_Tables(tables) {}

const GameConfigManager& UserData::Tables() const {
    // The shared holder is looked up at each use, not at construction, so building a UserData does
    // not touch it.
    return m_Tables != nullptr ? *m_Tables : GameConfigManager::GetInstance();
}

// ---- currencies and items ----

::SprotoType::Item* UserData::FirstItem(std::int64_t id) const {
    // The list pointer is never null because its setter replaces null with an empty list, but
    // single entries may be null and are skipped. The returned pointer is still owned by the list.
    for (const auto& item : *m_UserItem) {
        if (item != nullptr && item->id() == id) {
            return item.get();
        }
    }
    return nullptr;
}

void UserData::SetAllItems(std::int64_t id, std::int64_t value) {
    for (const auto& item : *m_UserItem) {
        if (item != nullptr && item->id() == id) {
            item->SetNum(value);
        }
    }
}

std::int64_t UserData::Coin() const {
    const auto* item = FirstItem(kCoinId);
    return item != nullptr ? item->num() : 0;
}

void UserData::SetCoin(std::int64_t value) {
    SetAllItems(kCoinId, value);
}

std::int64_t UserData::Diamond() const {
    const auto* item = FirstItem(kDiamondId);
    return item != nullptr ? item->num() : 0;
}

void UserData::SetDiamond(std::int64_t value) {
    SetAllItems(kDiamondId, value);
}

bool UserData::IsItemExits(std::int64_t id) const {
    return FirstItem(id) != nullptr;
}

std::int32_t UserData::GetItemCountByID(std::int64_t id) const {
    const auto* item = FirstItem(id);
    // A count of 4294967297 therefore reads as 1.
    return item != nullptr ? static_cast<std::int32_t>(item->num()) : 0;
}

void UserData::AddItem(std::int64_t id, std::int32_t num) {
    // The kind is looked up by the low 32 bits of the id, while the stored entry keeps the full
    // 64-bit id.
    ItemType kind = Tables().getItemTypeByID(static_cast<std::int32_t>(id));
    auto append = [this, id](std::int64_t count) {
        auto item = std::make_shared<::SprotoType::Item>();
        item->SetId(id);
        item->SetNum(count);
        m_UserItem->push_back(std::move(item));
    };
    // This test comes before the ownership test, so a second copy of a skin gets its own entry
    // instead of raising a count. The num argument plays no part in this branch.
    if (kind == ItemType::SKIN || kind == ItemType::WEAPON) {
        // Owned skins and weapons are counted by entries: one per item received.
        append(1);
    } else if (IsItemExits(id)) {
        ItemAddValue(id, num);
    } else {
        append(num);
    }
}

void UserData::ItemAddValue(std::int64_t id, std::int32_t val) {
    for (const auto& item : *m_UserItem) {
        if (item != nullptr && item->id() == id) {
            item->SetNum(WrapAdd(item->num(), val));
        }
    }
}

std::int64_t UserData::GetAxeValue(std::int32_t id, std::int32_t num) {
    auto* item = FirstItem(id);
    if (item == nullptr) {
        return num;
    }
    item->SetNum(WrapAdd(item->num(), num));
    return item->num();
}

std::int64_t UserData::FragmentValue(std::int32_t id, std::int32_t num) {
    return GetAxeValue(id, num);
}

bool UserData::SetAxeRedPoint() const {
    for (std::int64_t id : kAxeIds) {
        if (GetItemCountByID(id) > 0) {
            return true;
        }
    }
    return false;
}

// ---- social ----

void UserData::AddFollow(std::shared_ptr<::SprotoType::Follow> follow) {
    m_UserFollow->push_back(std::move(follow));
    // The counter moves by one and is not recomputed from the list, because SetFollownum can set
    // it independently of the list's length.
    m_Follownum = WrapAdd32(m_Follownum, 1);
}

void UserData::RemoveFollowByID(std::int64_t id) {
    for (auto it = m_UserFollow->begin(); it != m_UserFollow->end(); ++it) {
        if (*it != nullptr && (*it)->id() == id) {
            m_UserFollow->erase(it);
            m_Follownum = WrapAdd32(m_Follownum, -1);
            // Leaving at once avoids advancing an iterator that erase has invalidated, and keeps
            // later entries with the same id.
            return;
        }
    }
}

// ---- rank ----

void UserData::UpdateRankStar(std::int32_t rank) {
    const RData* row = Tables().GetRankDataByRank(m_Rank);
    if (row == nullptr) {
        return;
    }
    // Smaller placings are better. With Increased_ranking 3 and Decreased_ranking 8, places 1 to 3
    // gain a star, 4 to 7 change nothing and 8 onwards lose one. The gain test runs first, so it
    // wins if the two ranges overlap.
    if (rank <= row->Increased_ranking()) {
        m_Rankstar = WrapAdd32(m_Rankstar, 1);
        // At the highest tier (no next row) the stars keep counting.
        if (m_Rankstar >= row->Levelup_stars() &&
            Tables().GetRankDataByRank(WrapAdd32(m_Rank, 1)) != nullptr) {
            // With Levelup_stars 3, a player on 2 stars reaches 3 and moves to the next tier with
            // 0.
            m_Rank = WrapAdd32(m_Rank, 1);
            m_Rankstar = 0;
        }
    } else if (rank >= row->Decreased_ranking()) {
        if (m_Rankstar > 0) {
            m_Rankstar -= 1;
        } else if (m_Rank > 0) {
            // A drop in tier needs 0 stars and a tier above 0, so a player at tier 0 without stars
            // stays there.
            m_Rank -= 1;
            // The player lands on the top star of the tier below (0 stars when that row is missing).
            const RData* below = Tables().GetRankDataByRank(m_Rank);
            // If the lower tier needs 4 stars, the player lands on 3, and a single gain leads back
            // up.
            m_Rankstar = below != nullptr ? WrapAdd32(below->Levelup_stars(), -1) : 0;
        }
    }
}

// ---- tasks ----

std::int32_t UserData::onGetEventCount(std::int32_t typeId, bool isTask, bool isTotal) const {
    // The same typeId is looked up among task rows or sign-in rows depending on isTask.
    const EventData* row = isTask ? Tables().GetEventDataByTaskType(typeId, isTotal)
                                  : Tables().GetEventDataBySignType(typeId, isTotal);
    return row != nullptr ? row->Count() : 0;
}

bool UserData::onReadTaskEvent() const {
    bool ready = false;
    for (const auto& task : *m_daytask) {
        if (task != nullptr && !task->recv() &&
            task->num() == onGetEventCount(static_cast<std::int32_t>(task->id()), true, false)) {
            ready = true;
        }
    }
    return ready;
}

void UserData::onUpdataTaskList(std::shared_ptr<::SprotoType::DayTask> task) {
    if (task == nullptr) {
        return;
    }
    if (m_daytask->empty()) {
        // The empty list is replaced, not filled, so a list pointer taken earlier no longer refers
        // to the model's list.
        m_daytask = std::make_shared<DayTaskList>(DayTaskList{task});
    } else {
        bool found = false;
        for (const auto& entry : *m_daytask) {
            if (entry != nullptr && entry->id() == task->id()) {
                found = true;
                // Both flags are combined before the entry is written, so a late update with recv
                // false cannot undo a claim.
                bool claimed = entry->recv() || task->recv();
                entry->SetId(task->id());
                entry->SetNum(task->num());
                entry->SetRecv(claimed);
            }
        }
        if (!found) {
            // The caller's record itself is stored here and stays shared, whereas a matching entry
            // above only has its fields copied.
            m_daytask->push_back(task);
        }
    }
    m_isUpdateTask = true;
}

void UserData::onAddFinishTask(std::int32_t typeId) {
    bool listed = false;
    for (const auto& entry : *m_daytask) {
        listed = listed || (entry != nullptr && entry->id() == typeId);
    }
    if (!listed) {
        auto task = std::make_shared<::SprotoType::DayTask>();
        task->SetId(typeId);
        // Starting at the target count, unclaimed, makes onReadTaskEvent report the task as ready.
        // A task already listed keeps its own progress.
        task->SetNum(onGetEventCount(typeId, true, false));
        task->SetRecv(false);
        m_daytask->push_back(std::move(task));
    }
    m_isUpdateTask = true;
}

// ---- sign-in ----

std::vector<std::int32_t> UserData::onSignRecord(bool isTotal) {
    engine::Log::Info(fmt::format("signin = {}", m_signin));
    if (isTotal) {
        std::vector<std::int32_t> collected;
        for (int i = 0; i < 3; ++i) {
            collected.push_back(Bit(m_totalsignin, i) ? 1 : 0);
        }
        return collected;
    }
    // Monday (bit 1) to Saturday (bit 6), then Sunday (bit 0).
    std::vector<std::int32_t> days;
    for (int k = 0; k < 6; ++k) {
        days.push_back(Bit(m_signin, k + 1) ? 1 : 0);
    }
    days.push_back(Bit(m_signin, 0) ? 1 : 0);
    // Only the weekly view recounts; the cumulative view returns earlier and leaves the count
    // alone. For example, m_signin 3 has bits 0 and 1 set, which gives {1, 0, 0, 0, 0, 0, 1} and a
    // count of 2.
    m_signinCount = 0;
    for (std::int32_t day : days) {
        m_signinCount += day;
    }
    return days;
}

void UserData::onModifySignRecord(std::int32_t index, bool isTotalSign) {
    // Masking keeps the shift within 0 to 31, since a larger one is undefined: index 32 selects
    // bit 0 and -1 selects bit 31.
    std::uint32_t bit = 1u << (static_cast<std::uint32_t>(index) & 31u);
    std::int32_t& set = isTotalSign ? m_totalsignin : m_signin;
    // Bits are only ever added here, so repeating a call changes nothing. m_signinCount is not
    // updated.
    set = static_cast<std::int32_t>(static_cast<std::uint32_t>(set) | bit);
    engine::Log::Info(fmt::format("{} = {}", isTotalSign ? "totalsignin" : "signin", set));
}

bool UserData::onGetTotalIsRecv() const {
    for (int i = 0; i < 3; ++i) {
        // With 5 signed days and only bit 0 set, the 5-day reward is still open and the answer is
        // true; with bits 0 and 1 set it is false, as 7 is not reached.
        if (m_signinCount >= kTotalSignThresholds[static_cast<std::size_t>(i)] && !Bit(m_totalsignin, i)) {
            return true;
        }
    }
    return false;
}
