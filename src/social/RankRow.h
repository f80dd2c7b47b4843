// RankRow: a small leaderboard row view driven only through its setters (a row template or a patch
// script may use it; the rank screen uses RankItemController): place with a medal for the first
// three, portrait, sex, name, tier badge and name with stars, and the weekly follower change.
// A picture that arrives missing changes nothing. Its star row drops stale arrivals (generation
// token), so a second setDanStar leaves only its own stars.
//
// Thread: main thread only. Lifetime: owned by its object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/HotFixBehaviour.h"
#include "social/ProfileHelpers.h"

class RankRow : public HotFixBehaviour {
public:
    static constexpr std::array<const char*, 3> rankImg{
        "Textures/ui/end/gold.png", "Textures/ui/end/silver.png", "Textures/ui/end/copper.png"};

    RankRow() : HotFixBehaviour("RankRow") {}

    int index() const { return m_index; }
    void Setindex(int value) { m_index = value; }
    std::int64_t id() const { return m_id; }
    void Setid(std::int64_t value) { m_id = value; }
    bool sex() const { return m_sex; }
    void Setsex(bool value) { m_sex = value; }

    // The place in decimal; "榜外" for 0 and above 100.
    void setRankNum(std::int64_t num);
    // The medal of places 1 to 3 (opaque white); other places leave the medal active but invisible.
    void setRankImg(std::int64_t m_id);
    void setHead(const std::string& hPath);
    void setSex(bool male);
    void setName(const std::string& name);
    void setImgDan(const std::string& imgPath);
    // Font size 24 (isDan) or 20, white, then the text.
    void setDanName(const std::string& strName, bool isDan);
    // Stars by the find-result rule (0 to 9 as stars; 10 or more: one and the number under "超神",
    // nine under any other tier); the number label is shown exactly when isDans.
    void setDanStar(std::int64_t danStar, bool isDans);
    void setStarNum(std::int64_t starNum);
    // Hidden unless isFans; above 0 "+n" in green bold, below 0 "-n" in red bold, 0 as it is.
    void setWeekFans(std::int64_t weekFans, bool isFans);
    void onRemoveStar();

protected:
    void Awake() override { Init(); }

private:
    int m_index = 0;
    std::int64_t m_id = 0;
    bool m_sex = false;
    std::shared_ptr<ArrivalToken> m_StarToken = std::make_shared<ArrivalToken>();
};
