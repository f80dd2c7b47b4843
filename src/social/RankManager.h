// RankManager: the rows of the three rank lists that the rank screen has fetched, one list per
// RankType, in arrival order, numbered by place.
//
// The parsers take the row list of one reply (null when the reply had none) and append one RankData
// per record with ranking = startId + the record's position in the reply, so a record that is
// skipped (a tier-list record without its role, or a null record; each logged) leaves its place
// empty instead of moving the rows after it up.
//
// Thread: main thread only; no lock. Lifetime: the table lives from the first GetRankDataByType
// until ClearAll; a list handed out stays valid for its holder after ClearAll but is no longer the
// store's.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/protocol/SprotoTypeFwd.h"
#include "social/RankData.h"

enum class RankType : std::int32_t;

class RankManager {
public:
    RankManager() = delete;

    using RankList = std::vector<RankData>;
    template <class T>
    using Records = std::shared_ptr<std::vector<std::shared_ptr<T>>>;

    // The list of the type (made empty when missing); the same list until ClearAll.
    static std::shared_ptr<RankList> GetRankDataByType(RankType type);
    // Appends the rows of one reply to the list of the type (made when missing). obj holds the
    // reply's row list of that type: Records<RankRanking> for Dans, Records<FollowerRank> for Fans,
    // Records<ScoreRank> for Scores; anything else is logged and appends nothing.
    static void ParseData(RankType type, std::int64_t startId, const std::any& obj);
    static void ParseDan(const Records<SprotoType::RankRanking>& obj, std::int64_t startId,
                         RankList& datalist);
    static void ParseFans(const Records<SprotoType::FollowerRank>& obj, std::int64_t startId,
                          RankList& datalist);
    static void ParseScore(const Records<SprotoType::ScoreRank>& obj, std::int64_t startId,
                           RankList& datalist);
    // Drops every list; nothing happens while the table was never made.
    static void ClearAll();

    static void onAddDansData(const RankList& list);
    static void onAddFansData(const RankList& list);
    static void onAddScoresData(const RankList& list);
};
