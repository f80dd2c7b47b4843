// UserData: the state of the logged-in player, and the rules several screens share over it.
//
// The lobby reply handlers fill it; screens read it and change it after local actions. It raises no
// events. Besides plain fields it holds:
// - the currencies: Coin and Diamond are the counts of items 1 and 2 in UserItem (the first entry is
//   read, every entry is written; a currency the player does not hold is never created);
// - adding an obtained item (AddItem): a skin or a weapon is one new entry {id, 1} per item
//   received; any other kind adds to the entries it has, or appends {id, num};
// - the tier move after a battle (UpdateRankStar), the merge of one task update (onUpdataTaskList),
//   the weekly sign-in view (onSignRecord) and the badge tests (onReadTaskEvent, onGetTotalIsRecv,
//   SetAxeRedPoint).
//
// Sign-in bits: `signin` bit d is day d of the week signed in (Sunday 0 ... Saturday 6);
// `totalsignin` bit i (0..2) is the cumulative reward for 3, 5, 7 signed days collected;
// `totaldaytask` bit i is cumulative task reward i collected.
//
// Lists: the record lists are shared (std::shared_ptr). A list handed over by a reply becomes the
// model's list, and the list a getter returns is the model's own: a screen that changes it changes
// the model. Setting a null list stores an empty one. Lookups are linear scans in list order.
//
// Thread: main thread only, no locks. Lifetime: GetInstance() lives for the run and is never reset;
// it reads the tables of GameConfigManager::GetInstance(). An instance made over a given table
// holder (tests) must not outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sproto/Encoder.h"

#include "net/protocol/SprotoTypeFwd.h"

class GameConfigManager;

class UserData {
public:
    using ItemList = ::platform::sproto::RecordList<::SprotoType::Item>;
    using DayTaskList = ::platform::sproto::RecordList<::SprotoType::DayTask>;
    using GoodsRecordList = ::platform::sproto::RecordList<::SprotoType::Goods>;
    using FollowRecordList = ::platform::sproto::RecordList<::SprotoType::Follow>;
    using RivalList = ::platform::sproto::RecordList<::SprotoType::Rival>;

    // The one instance, made on the first call with every field at its initial value.
    static UserData& GetInstance();

    // Over GameConfigManager::GetInstance() (nullptr) or over the given table holder.
    explicit UserData(const GameConfigManager* tables = nullptr);
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    // --- currencies and items -------------------------------------------------------------------

    // Count of the first item-1 entry (0 when none); setting writes every item-1 entry, none is made.
    std::int64_t Coin() const;
    void SetCoin(std::int64_t value);
    // The same for item 2.
    std::int64_t Diamond() const;
    void SetDiamond(std::int64_t value);

    bool IsItemExits(std::int64_t id) const;
    // Count of the first entry with that id, cut to its low 32 bits; 0 when none.
    std::int32_t GetItemCountByID(std::int64_t id) const;
    // Adds an obtained item (see the rule above).
    void AddItem(std::int64_t id, std::int32_t num);
    // Adds val to every entry with that id; nothing when there is none.
    void ItemAddValue(std::int64_t id, std::int32_t val);
    // Adds num to the first entry with that id and returns its new count; without one, changes
    // nothing and returns num.
    std::int64_t GetAxeValue(std::int32_t id, std::int32_t num);
    std::int64_t FragmentValue(std::int32_t id, std::int32_t num);
    // True when item 730, 731 or 732 (the lottery axes) has a count above 0.
    bool SetAxeRedPoint() const;

    // --- social ---------------------------------------------------------------------------------

    // Appends to UserFollow and adds 1 to Follownum.
    void AddFollow(std::shared_ptr<::SprotoType::Follow> follow);
    // Removes the first UserFollow entry with that id and subtracts 1 from Follownum; nothing when
    // there is none.
    void RemoveFollowByID(std::int64_t id);

    // --- rank, tasks, sign-in -------------------------------------------------------------------

    // Moves tier and stars after a battle; rank is the final placing, 1 for the winner.
    void UpdateRankStar(std::int32_t rank);
    // The target Count of the task (isTask) or sign-in event row for typeId; 0 without a row.
    std::int32_t onGetEventCount(std::int32_t typeId, bool isTask, bool isTotal) const;
    // True when an unclaimed daily task has reached its target exactly.
    bool onReadTaskEvent() const;
    // Merges one task update (a claimed task stays claimed) and sets isUpdateTask.
    void onUpdataTaskList(std::shared_ptr<::SprotoType::DayTask> task);
    // Appends the task at its target when it is not listed, and sets isUpdateTask.
    void onAddFinishTask(std::int32_t typeId);
    // isTotal false: 7 values Monday..Sunday (1 signed), and signinCount = how many are 1.
    // isTotal true: 3 values, the cumulative rewards collected. Logs `signin`.
    std::vector<std::int32_t> onSignRecord(bool isTotal);
    // Sets bit index (modulo 32) of totalsignin (isTotalSign) or signin, and logs the new value.
    void onModifySignRecord(std::int32_t index, bool isTotalSign);
    // True when some cumulative sign-in reward (3, 5, 7 days) is reached by signinCount and not
    // collected.
    bool onGetTotalIsRecv() const;

    // --- plain fields ---------------------------------------------------------------------------

    const std::string& LoginId() const { return m_LoginId; }
    void SetLoginId(std::string value) { m_LoginId = std::move(value); }
    const std::string& PlatformUserId() const { return m_PlatformUserId; }
    void SetPlatformUserId(std::string value) { m_PlatformUserId = std::move(value); }
    std::int64_t Uid() const { return m_Uid; }
    void SetUid(std::int64_t value) { m_Uid = value; }
    // None (not an empty string) marks an account without a nickname.
    const std::optional<std::string>& Name() const { return m_Name; }
    void SetName(std::optional<std::string> value) { m_Name = std::move(value); }
    std::int32_t Icon() const { return m_Icon; }
    void SetIcon(std::int32_t value) { m_Icon = value; }
    bool Sex() const { return m_Sex; }
    void SetSex(bool value) { m_Sex = value; }
    const std::string& Signature() const { return m_Signature; }
    void SetSignature(std::string value) { m_Signature = std::move(value); }
    std::int32_t SkinId() const { return m_SkinId; }
    void SetSkinId(std::int32_t value) { m_SkinId = value; }
    std::int32_t BulletId() const { return m_BulletId; }
    void SetBulletId(std::int32_t value) { m_BulletId = value; }
    std::int32_t Shadow() const { return m_Shadow; }
    void SetShadow(std::int32_t value) { m_Shadow = value; }
    const std::shared_ptr<ItemList>& UserItem() const { return m_UserItem; }
    void SetUserItem(std::shared_ptr<ItemList> value) { m_UserItem = OrEmpty(std::move(value)); }
    std::int32_t Rank() const { return m_Rank; }
    void SetRank(std::int32_t value) { m_Rank = value; }
    std::int32_t Rankstar() const { return m_Rankstar; }
    void SetRankstar(std::int32_t value) { m_Rankstar = value; }
    bool RankBouns() const { return m_RankBouns; }
    void SetRankBouns(bool value) { m_RankBouns = value; }
    const std::shared_ptr<DayTaskList>& daytask() const { return m_daytask; }
    void SetDaytask(std::shared_ptr<DayTaskList> value) { m_daytask = OrEmpty(std::move(value)); }
    std::int32_t totaldaytask() const { return m_totaldaytask; }
    void SetTotaldaytask(std::int32_t value) { m_totaldaytask = value; }
    std::int32_t signin() const { return m_signin; }
    void SetSignin(std::int32_t value) { m_signin = value; }
    std::int32_t totalsignin() const { return m_totalsignin; }
    void SetTotalsignin(std::int32_t value) { m_totalsignin = value; }
    bool HasNewChat() const { return m_HasNewChat; }
    void SetHasNewChat(bool value) { m_HasNewChat = value; }
    bool isNewMail() const { return m_isNewMail; }
    void SetIsNewMail(bool value) { m_isNewMail = value; }
    bool hastopup() const { return m_hastopup; }
    void SetHastopup(bool value) { m_hastopup = value; }
    std::int64_t ShareNum() const { return m_ShareNum; }
    void SetShareNum(std::int64_t value) { m_ShareNum = value; }
    std::int64_t ShareRecvNum() const { return m_ShareRecvNum; }
    void SetShareRecvNum(std::int64_t value) { m_ShareRecvNum = value; }
    std::int64_t ShareCurRecvNum() const { return m_ShareCurRecvNum; }
    void SetShareCurRecvNum(std::int64_t value) { m_ShareCurRecvNum = value; }
    const std::shared_ptr<FollowRecordList>& UserFollow() const { return m_UserFollow; }
    void SetUserFollow(std::shared_ptr<FollowRecordList> value) { m_UserFollow = OrEmpty(std::move(value)); }
    const std::shared_ptr<FollowRecordList>& UserFans() const { return m_UserFans; }
    void SetUserFans(std::shared_ptr<FollowRecordList> value) { m_UserFans = OrEmpty(std::move(value)); }
    const std::shared_ptr<RivalList>& UserRival() const { return m_UserRival; }
    void SetUserRival(std::shared_ptr<RivalList> value) { m_UserRival = OrEmpty(std::move(value)); }
    std::int32_t Follownum() const { return m_Follownum; }
    void SetFollownum(std::int32_t value) { m_Follownum = value; }
    std::int32_t Fansnum() const { return m_Fansnum; }
    void SetFansnum(std::int32_t value) { m_Fansnum = value; }
    std::int32_t Rivalnum() const { return m_Rivalnum; }
    void SetRivalnum(std::int32_t value) { m_Rivalnum = value; }
    // The uids followed or unfollowed from this run, as the follow request keeps them (the model's
    // own list).
    std::vector<std::int64_t>& FollowList() { return m_FollowList; }
    const std::vector<std::int64_t>& FollowList() const { return m_FollowList; }
    void SetFollowList(std::vector<std::int64_t> value) { m_FollowList = std::move(value); }
    const std::shared_ptr<GoodsRecordList>& GoodsList() const { return m_GoodsList; }
    void SetGoodsList(std::shared_ptr<GoodsRecordList> value) { m_GoodsList = OrEmpty(std::move(value)); }
    bool isGameMode() const { return m_isGameMode; }
    void SetIsGameMode(bool value) { m_isGameMode = value; }
    bool isFirstLogin() const { return m_isFirstLogin; }
    void SetIsFirstLogin(bool value) { m_isFirstLogin = value; }
    bool isNotice() const { return m_isNotice; }
    void SetIsNotice(bool value) { m_isNotice = value; }
    bool isRecvGift() const { return m_isRecvGift; }
    void SetIsRecvGift(bool value) { m_isRecvGift = value; }
    bool isUpdateTask() const { return m_isUpdateTask; }
    void SetIsUpdateTask(bool value) { m_isUpdateTask = value; }
    std::int32_t signinCount() const { return m_signinCount; }
    void SetSigninCount(std::int32_t value) { m_signinCount = value; }
    std::int32_t RebornNum() const { return m_RebornNum; }
    void SetRebornNum(std::int32_t value) { m_RebornNum = value; }
    const std::string& Avatar() const { return m_Avatar; }
    void SetAvatar(std::string value) { m_Avatar = std::move(value); }
    std::int32_t FlareId() const { return m_FlareId; }
    void SetFlareId(std::int32_t value) { m_FlareId = value; }
    std::int32_t Province() const { return m_Province; }
    void SetProvince(std::int32_t value) { m_Province = value; }
    std::int32_t City() const { return m_City; }
    void SetCity(std::int32_t value) { m_City = value; }
    std::int32_t likenum() const { return m_likenum; }
    void SetLikenum(std::int32_t value) { m_likenum = value; }

private:
    template <class List>
    static std::shared_ptr<List> OrEmpty(std::shared_ptr<List> list) {
        return list != nullptr ? std::move(list) : std::make_shared<List>();
    }
    const GameConfigManager& Tables() const;
    ::SprotoType::Item* FirstItem(std::int64_t id) const;
    void SetAllItems(std::int64_t id, std::int64_t value);

    const GameConfigManager* m_Tables;

    std::string m_LoginId;
    std::string m_PlatformUserId;
    std::int64_t m_Uid = 0;
    std::optional<std::string> m_Name;
    std::int32_t m_Icon = 0;
    bool m_Sex = false;
    std::string m_Signature;
    std::int32_t m_SkinId = 0;
    std::int32_t m_BulletId = 0;
    std::int32_t m_Shadow = 0;
    std::shared_ptr<ItemList> m_UserItem = std::make_shared<ItemList>();
    std::int32_t m_Rank = 0;
    std::int32_t m_Rankstar = 0;
    bool m_RankBouns = false;
    std::shared_ptr<DayTaskList> m_daytask = std::make_shared<DayTaskList>();
    std::int32_t m_totaldaytask = 0;
    std::int32_t m_signin = 0;
    std::int32_t m_totalsignin = 0;
    bool m_HasNewChat = false;
    bool m_isNewMail = false;
    bool m_hastopup = false;
    std::int64_t m_ShareNum = 0;
    std::int64_t m_ShareRecvNum = 0;
    std::int64_t m_ShareCurRecvNum = 0;
    std::shared_ptr<FollowRecordList> m_UserFollow = std::make_shared<FollowRecordList>();
    std::shared_ptr<FollowRecordList> m_UserFans = std::make_shared<FollowRecordList>();
    std::shared_ptr<RivalList> m_UserRival = std::make_shared<RivalList>();
    std::int32_t m_Follownum = 0;
    std::int32_t m_Fansnum = 0;
    std::int32_t m_Rivalnum = 0;
    std::vector<std::int64_t> m_FollowList;
    std::shared_ptr<GoodsRecordList> m_GoodsList = std::make_shared<GoodsRecordList>();
    bool m_isGameMode = false;
    bool m_isFirstLogin = false;
    bool m_isNotice = false;
    bool m_isRecvGift = false;
    bool m_isUpdateTask = false;
    std::int32_t m_signinCount = 0;
    std::int32_t m_RebornNum = 0;
    std::string m_Avatar;
    std::int32_t m_FlareId = 0;
    std::int32_t m_Province = 0;
    std::int32_t m_City = 0;
    std::int32_t m_likenum = 0;
};
