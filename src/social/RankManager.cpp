/*
 * Keeps the fetched rank rows in one process-wide table of shared lists and turns server records
 * into RankData rows. ParseData chooses a parser by rank type after checking what the std::any
 * holds; the parser hands a field-copying lambda to ParseRows, which numbers, skips and appends.
 * ParseData and the onAdd functions reach the table through GetRankDataByType, so lists are
 * created in one place.
 */
#include "social/RankManager.h"

#include <map>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"

namespace {

using Table = std::map<RankType, std::shared_ptr<RankManager::RankList>>;

// The optional tells a table not yet made from one that ClearAll has emptied.
std::optional<Table>& TypeDataDic() {
    static std::optional<Table> m_TypeDataDic;
    return m_TypeDataDic;
}

// Keeps the ranking values the rows already carry. The list passed in must not be the stored one,
// since a vector may not insert a range of itself.
void Append(RankType type, const RankManager::RankList& list) {
    auto target = RankManager::GetRankDataByType(type);
    target->insert(target->end(), list.begin(), list.end());
}

// fill copies one record into row and returns false to reject it; a rejected row is dropped with
// whatever was already written to it. A null obj ends quietly, without the warning a null record
// gets.
template <class T, class F>
void ParseRows(const RankManager::Records<T>& obj, std::int64_t startId, RankManager::RankList& datalist,
               const char* listName, F fill) {
    if (obj == nullptr) {
        return;
    }
    std::int64_t place = startId;
    for (const auto& record : *obj) {
        RankData row;
        row.SetRanking(place);
        if (record != nullptr && fill(*record, row)) {
            datalist.push_back(std::move(row));
        } else {
            engine::Log::Warning(fmt::format("{} rank row {} has no player; skipped", listName, place));
        }
        // Counts skipped records too: with startId 21 and a null second record of three, the rows
        // kept get places 21 and 23.
        ++place;
    }
}

}  // namespace

RankData& RankData::GetInstance() {
    static RankData instance;
    return instance;
}

std::shared_ptr<RankManager::RankList> RankManager::GetRankDataByType(RankType type) {
    auto& table = TypeDataDic();
    if (!table) {
        table.emplace();
    }
    // Indexing a missing type inserts a null pointer, which the test below replaces with an empty
    // list.
    auto& list = (*table)[type];
    if (list == nullptr) {
        list = std::make_shared<RankList>();
    }
    return list;
}

void RankManager::ParseData(RankType type, std::int64_t startId, const std::any& obj) {
    // The reference outlives the temporary shared_ptr because the table holds the list too;
    // clearing the table during parsing would leave it dangling.
    RankList& list = *GetRankDataByType(type);
    switch (type) {
        case RankType::Dans:
            // The pointer form of any_cast gives null on a mismatch instead of throwing, and needs
            // the exact type. A null Records pointer still matches and simply adds no rows.
            if (const auto* rows = std::any_cast<Records<SprotoType::RankRanking>>(&obj)) {
                ParseDan(*rows, startId, list);
                return;
            }
            break;
        case RankType::Fans:
            if (const auto* rows = std::any_cast<Records<SprotoType::FollowerRank>>(&obj)) {
                ParseFans(*rows, startId, list);
                return;
            }
            break;
        case RankType::Scores:
            if (const auto* rows = std::any_cast<Records<SprotoType::ScoreRank>>(&obj)) {
                ParseScore(*rows, startId, list);
                return;
            }
            break;
    }
    engine::Log::Error(fmt::format("RankManager: rows for rank type {} are of another kind; nothing added",
                                   static_cast<std::int32_t>(type)));
}

void RankManager::ParseDan(const Records<SprotoType::RankRanking>& obj, std::int64_t startId,
                           RankList& datalist) {
    ParseRows(obj, startId, datalist, "tier", [](const SprotoType::RankRanking& record, RankData& row) {
        const auto& role = record.role();
        // The identity sits in the nested role while tier and stars sit on the record, so without
        // a role there is no player to show.
        if (role == nullptr) {
            return false;
        }
        row.SetId(role->uid());
        row.SetIcon(role->icon());
        row.SetSex(role->sex());
        row.SetName(role->name());
        row.SetRank(record.rank());
        row.SetStarnum(record.star());
        return true;
    });
}

void RankManager::ParseFans(const Records<SprotoType::FollowerRank>& obj, std::int64_t startId,
                            RankList& datalist) {
    ParseRows(obj, startId, datalist, "followers", [](const SprotoType::FollowerRank& record, RankData& row) {
        row.SetId(record.id());
        row.SetSex(record.sex());
        row.SetIcon(record.icon());
        row.SetName(record.name());
        row.SetAddnum(record.addnum());
        row.SetTotal(record.total());
        return true;
    });
}

void RankManager::ParseScore(const Records<SprotoType::ScoreRank>& obj, std::int64_t startId,
                             RankList& datalist) {
    ParseRows(obj, startId, datalist, "score", [](const SprotoType::ScoreRank& record, RankData& row) {
        row.SetId(record.id());
        row.SetIcon(record.icon());
        row.SetSex(record.sex());
        row.SetName(record.name());
        row.SetScore(record.score());
        return true;
    });
}

void RankManager::ClearAll() {
    auto& table = TypeDataDic();
    if (table) {
        table->clear();
    }
}

void RankManager::onAddDansData(const RankList& list) {
    Append(RankType::Dans, list);
}

void RankManager::onAddFansData(const RankList& list) {
    Append(RankType::Fans, list);
}

void RankManager::onAddScoresData(const RankList& list) {
    Append(RankType::Scores, list);
}
