// The lobby request facade: one operation per lobby message (and the room messages of the battle
// session). Each builds the request from its arguments, sends it through UserHelper with a reply
// handler, and the handler (main thread, only for a reply whose errno is 0) writes what the reply
// carries into the player model or the other records and then calls the caller's callback. An error
// reply goes to slot ERRORCODE instead (the error dialog); its callback never runs. There is no
// time-out here: an overdue lobby reply is the session's (GlobalManager's time-out handler).
//
// Before its first operation runs, the facade registers, once for the run and without replacing
// what is already there: ERRORCODE -> ErrorCodeManager::DealErrorCode, DISCONNET and ERROR -> the
// network-failure dialog.
//
// Secrets (access token, pay token, receipts) are sent, never logged or kept.
//
// Thread: main thread only; callbacks run on the main thread. Lifetime: static, for the run; an
// operation keeps its callback with its reply handler until the reply comes or the session forgets
// the handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sproto/Encoder.h"

#include "net/GameType.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpSprotoType.h"

class UserDetailInfo;
class SearchData;

enum class RankType : std::int32_t { Dans = 0, Fans = 1, Scores = 2 };

class RequestManager {
public:
    RequestManager() = delete;

    template <class T>
    using List = std::shared_ptr<platform::sproto::RecordList<T>>;
    using Done = std::function<void()>;
    // The season reward: "dans", "stars", "dansReward", "ranking" and the list "rankingReward".
    struct DansReward {
        std::map<std::string, std::int32_t> values;
        List<SprotoType::Item> rankingReward;
    };
    // A rank page: the reply's list and, for the first page only, the own-standing table.
    template <class T>
    using RankCallback = std::function<void(List<T>, const std::map<std::string, std::int32_t>*)>;

    // Registers the session slots once (also done by the first operation).
    static void EnsureRegistered();
    // Tests that emptied the slots: the next operation registers them again.
    static void ResetForTests();

    // --- session and account ---
    // Shows the busy indicator and opens the lobby session; callback runs once it is open.
    static void TcpConnect(Done callback);
    // login, then getuser; callback runs once the player model is filled.
    static void LoginAndUserInfo(std::int32_t platform, std::string accountId, std::string accesstoken,
                                 std::string pf, std::string pfkey, std::string paytonken, Done callback);
    static void LoginRequest(std::int64_t platformId, std::string accountId, std::string accessToken,
                             Done callback);
    static void UserInfoRequest(std::string pf, std::string pfkey, std::string paytoken, Done callback);
    // callback(recvtime, sendtime): the server's receive and send times, ms since 1970.
    static void GetServerTimeRequest(std::function<void(std::int64_t, std::int64_t)> callback);
    // isLogin: the first nickname; then the lobby opens (main screen, server time, notice screen).
    static void ReNameRequest(std::string newname, bool isLogin);
    static void SetHeadIconRequest(std::int32_t iconId, Done callback);
    // Opens the battle session with the conversation id of the reply (its low 16 bits).
    static void SetKcpConv(Done callback);

    // --- battle session (never the busy indicator) ---
    static void KcpConnect(Done callback);
    static void EnterRoomRequest(
        GameType type, std::function<void(std::shared_ptr<UdpSprotoType::enterarena::response>)> callback);
    static void LeaveRoomRequest(Done callback);
    static void UdpConnect();

    // --- shop and rewards ---
    static void BuyItem(std::int64_t itemID, Done callback);
    static void Equip(std::int64_t itemID, Done callback);
    static void BuyCoin(std::int64_t coinID, Done callback);
    // Raises "ObtainedLottery" (item id, count) with the reply.
    static void GetLottery(std::int32_t axeId);
    // callback(refreshnum)
    static void GetFlashSale(bool isReresh, std::function<void(std::int32_t)> callback);
    static void BuyRefreshSale(std::int32_t index, std::int32_t itemId, std::int32_t num, std::int32_t coin,
                               Done callback);
    static void PayForFirstSale(std::int32_t packId, Done callback);
    static void SignInGiftRequest(std::int32_t type, std::int32_t subtype, Done callback);
    static void GetTreasureInfo(
        std::function<void(std::shared_ptr<SprotoType::getcirclelottery::response>)> callback);
    static void GetTreasure(
        std::int32_t type,
        std::function<void(std::shared_ptr<SprotoType::circlelottery::response>)> callback);
    static void GetDansReward(std::function<void(const DansReward&)> callback);
    // callback(order text)
    static void GetOrder(std::int32_t goodsID, std::int32_t money, std::int32_t platform,
                         std::function<void(const std::string&)> callback);
    static void TencentPay(std::function<void(std::int64_t)> callback);
    static void onGetPresentGift(std::function<void(std::shared_ptr<SprotoType::Item>)> callback);
    static void ShareSuccess(Done callback);
    static void GetShareBonus(Done callback);

    // --- store receipt verification (HTTP, not the lobby session) ---
    // Posts the form {"uid": UserData.Uid, "receipt": strAppleOrder} to the receipt URL with a 10 s
    // time-out; callback runs on the main thread when the receipt is verified (IsReceiptVerified).
    // Any other outcome is logged once and nothing else happens; nothing is retried. Neither the
    // receipt nor the reply text is logged (the status and the reply's length are).
    static void Pay(std::string strAppleOrder, Done callback);
    // Status 200 and a body that is exactly "0" once surrounding white space is trimmed.
    static bool IsReceiptVerified(long status, std::string_view body);
    // The endpoint (default: the build setting); tests point it at their loopback server.
    static void SetReceiptUrl(std::string url);
    // The PEM file of the certificates trusted for the endpoint (default: the build setting; empty:
    // the system's). The certificate is checked unless the build switched it off.
    static void SetReceiptCaFile(std::string pemFile);

    // --- social, rank, chat and mail ---
    static void SetInfoRequest(bool sex, std::string signature);
    static void GetUserDetailInfo(std::int64_t uid, std::int64_t iconId, std::string name, bool sex,
                                  std::function<void(std::shared_ptr<UserDetailInfo>)> callback);
    // The follow list changes before sending (and stays changed when the server refuses).
    static void FollowRequest(std::int64_t uid, bool isfollow, Done callback);
    static void LikeRequest(std::int64_t uid, Done callback);
    static void GetLikeManList(std::int64_t uid, std::function<void(List<SprotoType::Liker>)> callback);
    static void GetFollow(bool bMutual, Done callback);
    // The first page (0 to 19) replaces UserFans, other pages extend it (bounded, see kMaxListEntries).
    static void GetFans(std::int32_t first, std::int32_t last,
                        std::function<void(List<SprotoType::Follow>)> callback);
    // Extends UserRival (bounded, see kMaxListEntries).
    static void GetRival(std::int32_t first, std::int32_t last,
                         std::function<void(List<SprotoType::Rival>)> callback);
    static void GetSocialInfo(Done callback);
    static void SearchUserRequest(std::int64_t uid, std::function<void(SearchData&)> callback);
    // uid 0: world chat; otherwise a private message to uid.
    static void SendMessageRequest(std::string strMsg, std::int64_t uid, Done callback);
    static void GetOffLineChat(std::function<void(List<SprotoType::UserChat>)> callback);
    // One rank callback per type; a type outside 0 to 2 sends nothing.
    static void RankRequest(RankType type, std::int32_t first, std::int32_t last,
                            RankCallback<SprotoType::RankRanking> dans,
                            RankCallback<SprotoType::FollowerRank> fans = nullptr,
                            RankCallback<SprotoType::ScoreRank> scores = nullptr);
    static void GetMailTitle(std::function<void(List<SprotoType::MailTitle>)> callback);
    static void ReadEmail(std::int64_t id,
                          std::function<void(const std::string&, List<SprotoType::Item>)> callback);
    static void RecieveMail(std::int64_t id, Done callback);
    static void DeleteMails(std::function<void(List<SprotoType::MailTitle>)> callback);
    static void ReceiveOneKey(
        std::function<void(List<SprotoType::Item>, List<SprotoType::MailTitle>)> callback);

    // The most entries a paged list of the player model (fans, rivals) keeps: later pages beyond it
    // are dropped (logged), so repeated pages cannot grow it without bound.
    static constexpr std::size_t kMaxListEntries = 1000;
};
