// RankData: one row of a rank list, the same shape for the three lists. Fields a list does not use
// stay 0. A plain value; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class RankData {
public:
    RankData() = default;
    // A row of the score list.
    RankData(std::int64_t u_id, std::int64_t u_icon, bool u_sex, std::string u_name, std::int64_t u_score)
        : m_id(u_id), m_icon(u_icon), m_sex(u_sex), m_name(std::move(u_name)), m_score(u_score) {}
    // A row of the followers list.
    RankData(std::int64_t u_id, std::int64_t u_icon, bool u_sex, std::string u_name, std::int64_t u_addnum,
             std::int64_t u_total)
        : m_id(u_id),
          m_icon(u_icon),
          m_sex(u_sex),
          m_name(std::move(u_name)),
          m_addnum(u_addnum),
          m_total(u_total) {}
    // A row of the tier list; u_null is ignored.
    RankData(std::int64_t u_id, std::int64_t u_icon, bool u_sex, std::string u_name, std::int64_t u_rank,
             std::int64_t u_star, std::int32_t /*u_null*/)
        : m_id(u_id),
          m_icon(u_icon),
          m_sex(u_sex),
          m_name(std::move(u_name)),
          m_rank(u_rank),
          m_starnum(u_star) {}

    // A shared row, made on the first call.
    static RankData& GetInstance();

    // The player's uid.
    std::int64_t id() const { return m_id; }
    void SetId(std::int64_t value) { m_id = value; }
    // Place in the list from 1; 0 = outside the list (the own row only).
    std::int64_t ranking() const { return m_ranking; }
    void SetRanking(std::int64_t value) { m_ranking = value; }
    // Portrait number.
    std::int64_t icon() const { return m_icon; }
    void SetIcon(std::int64_t value) { m_icon = value; }
    // True = male.
    bool sex() const { return m_sex; }
    void SetSex(bool value) { m_sex = value; }
    const std::string& name() const { return m_name; }
    void SetName(std::string value) { m_name = std::move(value); }
    // Score (score list).
    std::int64_t score() const { return m_score; }
    void SetScore(std::int64_t value) { m_score = value; }
    // Followers gained this week, may be negative (followers list).
    std::int64_t addnum() const { return m_addnum; }
    void SetAddnum(std::int64_t value) { m_addnum = value; }
    // Total followers (followers list).
    std::int64_t total() const { return m_total; }
    void SetTotal(std::int64_t value) { m_total = value; }
    // Rank tier as the server sent it, meant to be 0 to 11 (tier list); index the tier tables only
    // through ClampDanTier (DanTier.h).
    std::int64_t rank() const { return m_rank; }
    void SetRank(std::int64_t value) { m_rank = value; }
    // Stars within the tier (tier list).
    std::int64_t starnum() const { return m_starnum; }
    void SetStarnum(std::int64_t value) { m_starnum = value; }

private:
    std::int64_t m_id = 0;
    std::int64_t m_ranking = 0;
    std::int64_t m_icon = 0;
    bool m_sex = false;
    std::string m_name;
    std::int64_t m_score = 0;
    std::int64_t m_addnum = 0;
    std::int64_t m_total = 0;
    std::int64_t m_rank = 0;
    std::int64_t m_starnum = 0;
};
