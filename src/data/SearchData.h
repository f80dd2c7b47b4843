// SearchData: the result of the last player search.
//
// One record for the run (GetInstance, made with every field 0, false or empty), overwritten by
// every search reply. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class SearchData {
public:
    static SearchData& GetInstance();

    // the uid searched for
    std::int64_t uid() const { return m_uid; }
    void SetUid(std::int64_t value) { m_uid = value; }
    // head icon id
    std::int64_t iconId() const { return m_iconId; }
    void SetIconId(std::int64_t value) { m_iconId = value; }
    // true = male
    bool sex() const { return m_sex; }
    void SetSex(bool value) { m_sex = value; }
    // nickname; empty when the server found nobody
    const std::string& name() const { return m_name; }
    void SetName(std::string value) { m_name = std::move(value); }
    // rank tier index
    std::int64_t rank() const { return m_rank; }
    void SetRank(std::int64_t value) { m_rank = value; }
    // the logged-in player follows this player
    bool isFocus() const { return m_isFocus; }
    void SetIsFocus(bool value) { m_isFocus = value; }

private:
    std::int64_t m_uid = 0;
    std::int64_t m_iconId = 0;
    bool m_sex = false;
    std::string m_name;
    std::int64_t m_rank = 0;
    bool m_isFocus = false;
};
