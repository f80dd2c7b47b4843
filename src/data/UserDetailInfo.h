// UserDetailInfo: the profile of a player as the profile screen shows it.
//
// A plain record: a new one is made for every profile reply and handed to the caller, which keeps
// it while it shows the profile; two records never share state (the liker list is a list of its
// own; its entries are the reply's records). Made with every field 0, false or empty. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/sproto/Encoder.h"

#include "net/protocol/SprotoTypeFwd.h"

class UserDetailInfo {
public:
    using LikerList = ::platform::sproto::RecordList<::SprotoType::Liker>;

    // the player shown
    std::int64_t uid() const { return m_uid; }
    void SetUid(std::int64_t value) { m_uid = value; }
    // head icon id
    std::int64_t iconId() const { return m_iconId; }
    void SetIconId(std::int64_t value) { m_iconId = value; }
    // nickname
    const std::string& name() const { return m_name; }
    void SetName(std::string value) { m_name = std::move(value); }
    // true = male
    bool sex() const { return m_sex; }
    void SetSex(bool value) { m_sex = value; }
    // home province code
    std::int32_t province() const { return m_province; }
    void SetProvince(std::int32_t value) { m_province = value; }
    // home city code
    std::int32_t city() const { return m_city; }
    void SetCity(std::int32_t value) { m_city = value; }
    // signature text
    const std::string& signature() const { return m_signature; }
    void SetSignature(std::string value) { m_signature = std::move(value); }
    // players this player follows
    std::int32_t follownum() const { return m_follownum; }
    void SetFollownum(std::int32_t value) { m_follownum = value; }
    // this player's followers
    std::int32_t fansnum() const { return m_fansnum; }
    void SetFansnum(std::int32_t value) { m_fansnum = value; }
    // the logged-in player follows this player
    bool isfollow() const { return m_isfollow; }
    void SetIsfollow(bool value) { m_isfollow = value; }
    // likes received in total
    std::int32_t likenum() const { return m_likenum; }
    void SetLikenum(std::int32_t value) { m_likenum = value; }
    // likes the logged-in player gave this player today (0: the next like is free)
    std::int32_t todaylike() const { return m_todaylike; }
    void SetTodaylike(std::int32_t value) { m_todaylike = value; }
    // rank tier index
    std::int32_t dan() const { return m_dan; }
    void SetDan(std::int32_t value) { m_dan = value; }
    // stars in the tier
    std::int32_t danstar() const { return m_danstar; }
    void SetDanstar(std::int32_t value) { m_danstar = value; }
    // best tier reached
    std::int32_t maxdan() const { return m_maxdan; }
    void SetMaxdan(std::int32_t value) { m_maxdan = value; }
    // stars at the best tier
    std::int32_t maxdanstar() const { return m_maxdanstar; }
    void SetMaxdanstar(std::int32_t value) { m_maxdanstar = value; }
    // battles played
    std::int32_t arenacnt() const { return m_arenacnt; }
    void SetArenacnt(std::int32_t value) { m_arenacnt = value; }
    // battles won (first place)
    std::int32_t championcnt() const { return m_championcnt; }
    void SetChampioncnt(std::int32_t value) { m_championcnt = value; }
    // times best player of a battle
    std::int32_t mvpcnt() const { return m_mvpcnt; }
    void SetMvpcnt(std::int32_t value) { m_mvpcnt = value; }
    // kills
    std::int32_t killcnt() const { return m_killcnt; }
    void SetKillcnt(std::int32_t value) { m_killcnt = value; }
    // the kill-combo figure of the battle statistics
    std::int32_t doublehit() const { return m_doublehit; }
    void SetDoublehit(std::int32_t value) { m_doublehit = value; }
    // best score
    std::int32_t maxscore() const { return m_maxscore; }
    void SetMaxscore(std::int32_t value) { m_maxscore = value; }
    // players who liked this player, as the reply listed them
    const LikerList& liker() const { return m_liker; }
    void SetLiker(LikerList value) { m_liker = std::move(value); }

private:
    std::int64_t m_uid = 0;
    std::int64_t m_iconId = 0;
    std::string m_name;
    bool m_sex = false;
    std::int32_t m_province = 0;
    std::int32_t m_city = 0;
    std::string m_signature;
    std::int32_t m_follownum = 0;
    std::int32_t m_fansnum = 0;
    bool m_isfollow = false;
    std::int32_t m_likenum = 0;
    std::int32_t m_todaylike = 0;
    std::int32_t m_dan = 0;
    std::int32_t m_danstar = 0;
    std::int32_t m_maxdan = 0;
    std::int32_t m_maxdanstar = 0;
    std::int32_t m_arenacnt = 0;
    std::int32_t m_championcnt = 0;
    std::int32_t m_mvpcnt = 0;
    std::int32_t m_killcnt = 0;
    std::int32_t m_doublehit = 0;
    std::int32_t m_maxscore = 0;
    LikerList m_liker;
};
