// The lobby facade: session, account, shop, rewards and the room messages of the battle session.
#include "net/RequestManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/stats/Statistics.h"

#include "data/UserData.h"
#include "foundation/ErrorCodeManager.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenService.h"
#include "net/NetWorkManager.h"
#include "net/RequestSend.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"

using namespace request_detail;

namespace {

// The protocol carries integers as 64 bits while much of the client state holds 32. The cast keeps
// the low 32 bits and does no range check: 613 stays 613, but 4294967297 (2^32 + 1) becomes 1.
std::int32_t Low32(std::int64_t value) {
    return static_cast<std::int32_t>(value);
}

// The usage-statistics buy and use events of the shop.
void StatsEvent(std::string_view event, std::int64_t item, std::int64_t price) {
    // The amount is fixed at 1 in the text, so one call stands for one item. BuyItem(12) records
    // "item=12 amount=1 price=1", and Equip(12) records "item=12 amount=1 price=0".
    platform::stats::Statistics::Record(event, fmt::format("item={} amount=1 price={}", item, price));
}

}  // namespace

namespace {
// Tells EnsureRegistered that the error and disconnect callbacks are already in place. It is a
// plain bool without a lock, so TcpConnect must stay on one thread.
bool g_Registered = false;
}  // namespace

// Clears the flag and nothing else. Callbacks already added to UserHelper are not removed here,
// and the next TcpConnect adds them again.
void RequestManager::ResetForTests() {
    g_Registered = false;
}

// TcpConnect runs this on each call, reconnections included. The flag makes every call after the
// first return early, so one failure is not handed to the same handler several times.
void RequestManager::EnsureRegistered() {
    if (g_Registered)
        return;
    g_Registered = true;
    auto& helper = UserHelper::GetInstance();
    helper.AddCallBack(
        EmitType::ERRORCODE,
        [](std::any code) { ErrorCodeManager::GetInstance().DealErrorCode(std::move(code)); }, false);
    // A lost connection and a socket error end the same way, with the prompt to log in again. The
    // payload, such as the error text, is not used.
    helper.AddCallBack(
        EmitType::DISCONNET, [](std::any) { GlobalManager::ShowReLoginTips(); }, false);
    helper.AddCallBack(
        EmitType::ERROR, [](std::any) { GlobalManager::ShowReLoginTips(); }, false);
}

// --- session and account ---

void RequestManager::TcpConnect(Done callback) {
    // Registered before the connect starts, so that a failure during the very first attempt
    // already finds its handlers.
    EnsureRegistered();
    engine::Log::Info("tcp连接");
    ScreenService::Get().ShowBusyingUI(true, {});
    UserHelper::GetInstance().Connect([callback = std::move(callback)](std::any) {
        ScreenService::Get().ShowBusyingUI(false, {});
        engine::Log::Info("tcp连接成功");
        // The connect callback belongs to this one attempt. It is taken off before the caller's
        // callback runs, so that a further connect started from there does not lose its own entry
        // to this removal.
        UserHelper::GetInstance().RemoveCallBack(EmitType::CONNET);
        Call(callback);
    });
}

// Chains two requests: the user info request is sent from the login reply, and the callback runs
// after the second reply. The three payment strings wait inside the closure. The lambda is not
// mutable, so its captures are const and are copied, not moved, into UserInfoRequest.
void RequestManager::LoginAndUserInfo(std::int32_t platform, std::string accountId, std::string accesstoken,
                                      std::string pf, std::string pfkey, std::string paytonken,
                                      Done callback) {
    LoginRequest(platform, std::move(accountId), std::move(accesstoken),
                 [pf = std::move(pf), pfkey = std::move(pfkey), paytonken = std::move(paytonken),
                  callback = std::move(callback)] { UserInfoRequest(pf, pfkey, paytonken, callback); });
}

void RequestManager::LoginRequest(std::int64_t platformId, std::string accountId, std::string accessToken,
                                  Done callback) {
    engine::Log::Info("登录");
    auto body = std::make_shared<SprotoType::login::request>();
    body->SetPlatform(platformId);
    // Copied, because the reply handler below needs the account again. The access token is used
    // once and can be moved.
    body->SetAccount(accountId);
    body->SetAccesstoken(std::move(accessToken));
    Send<Protocol::login>(
        body,
        [accountId, callback = std::move(callback)](std::shared_ptr<SprotoType::login::response> reply) {
            GlobalManager::SetGameStatus(GameStatus::Login);
            engine::Log::Info("登录成功");
            auto& user = UserData::GetInstance();
            // Two different ids are kept: the login id is what the caller passed in, while the
            // platform user id is the account the server returned.
            user.SetLoginId(accountId);
            user.SetPlatformUserId(reply->account());
            // The lobby heartbeat starts here rather than at connect, so none is sent for a
            // connection that has not logged in. It is on before the callback sends its next
            // request.
            NetWorkManager::GetInstance().SetTcpHeartBeat(true);
            Call(callback);
        },
        true);
}

// Fills UserData from one reply. The callback comes after the last setter, so it can read the
// complete user state. Fields added here belong before that call.
void RequestManager::UserInfoRequest(std::string pf, std::string pfkey, std::string paytoken, Done callback) {
    engine::Log::Info("获取用户信息");
    auto body = std::make_shared<SprotoType::getuser::request>();
    body->SetPf(std::move(pf));
    body->SetPfkey(std::move(pfkey));
    body->SetPaytoken(std::move(paytoken));
    Send<Protocol::getuser>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getuser::response> reply) {
            engine::Log::Info("获取用户信息成功");
            engine::Log::Info(fmt::format("responseType:{}", Protocol::getuser::Name));
            auto& user = UserData::GetInstance();
            user.SetUid(reply->id());
            // Absent (a new account: the nickname panel opens) differs from empty (a name).
            user.SetName(reply->HasName() ? std::optional<std::string>(reply->name()) : std::nullopt);
            user.SetIcon(Low32(reply->icon()));
            user.SetSex(reply->sex());
            user.SetUserItem(reply->item());
            // Zero means that the server has no choice stored, so the default skin 613 and, on the
            // next line, the default weapon 701 are used. Any other value is taken over: skin 620
            // stays 620.
            user.SetSkinId(reply->skin() == 0 ? 613 : Low32(reply->skin()));
            user.SetBulletId(reply->weapon() == 0 ? 701 : Low32(reply->weapon()));
            user.SetShadow(Low32(reply->shadow()));
            user.SetRank(Low32(reply->rank()));
            user.SetRankstar(Low32(reply->rankstar()));
            user.SetRankBouns(reply->rankbonus());
            user.SetDaytask(reply->daytask());
            user.SetTotaldaytask(Low32(reply->totaldaytask()));
            user.SetSignin(Low32(reply->sign()));
            user.SetTotalsignin(Low32(reply->totalsign()));
            user.SetHasNewChat(reply->newchat());
            user.SetIsNewMail(reply->newmail());
            user.SetHastopup(reply->hastopup());
            // The share block is optional in the reply. Without it all three counters become 0,
            // which also clears values left from an earlier login.
            const auto& share = reply->shareinfo();
            user.SetShareNum(share ? share->sharenum() : 0);
            // The names cross over: ShareRecvNum holds what can still be received (canrecv), and
            // ShareCurRecvNum holds what has been received (hasrecv). ShareSuccess later refreshes
            // the first of them.
            user.SetShareRecvNum(share ? share->canrecv() : 0);
            user.SetShareCurRecvNum(share ? share->hasrecv() : 0);
            Call(callback);
        },
        true);
}

// Hands on both server stamps, receive time first and send time second. They have the same type,
// so a caller that swaps them still compiles.
void RequestManager::GetServerTimeRequest(std::function<void(std::int64_t, std::int64_t)> callback) {
    Send<Protocol::getservertime>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getservertime::response> reply) {
            // Calling an empty std::function throws std::bad_function_call, so callbacks that take
            // arguments are tested before use here and in the methods below.
            if (callback)
                callback(reply->recvtime(), reply->sendtime());
        },
        false);
}

// The new name reaches UserData when the reply arrives, and it is the name that was sent, since
// the reply body is not read. The string is therefore copied into the request and captured as
// well.
void RequestManager::ReNameRequest(std::string newname, bool isLogin) {
    engine::Log::Info("改名");
    auto body = std::make_shared<SprotoType::rename::request>();
    body->SetName(newname);
    Send<Protocol::rename>(
        body,
        [newname, isLogin](std::shared_ptr<SprotoType::rename::response>) {
            engine::Log::Info("改名成功");
            UserData::GetInstance().SetName(newname);
            // A rename outside the login flow ends here; the rest is the last part of a new
            // account's login.
            if (!isLogin)
                return;
            // Each step waits for the one before: main screen, server time, then the notice and
            // the removal of the login screen. The login screen thus stays up until the server
            // clock has been set.
            GlobalManager::ShowMain([] {
                GetServerTimeRequest([](std::int64_t, std::int64_t sendtime) {
                    // Milliseconds since 1970, as the server sends them.
                    GlobalData::SetServerTime(sendtime);
                    ScreenService::Get().ShowNoticeUI();
                    ScreenService::Get().HideUI(ScreenTypes::login);
                });
            });
        },
        true);
}

// The icon is stored locally once the server has answered, taken from the captured argument
// because the reply is not read.
void RequestManager::SetHeadIconRequest(std::int32_t iconId, Done callback) {
    auto body = std::make_shared<SprotoType::seticon::request>();
    body->SetIcon(iconId);
    Send<Protocol::seticon>(
        body,
        [iconId, callback = std::move(callback)](std::shared_ptr<SprotoType::seticon::response>) {
            UserData::GetInstance().SetIcon(iconId);
            Call(callback);
        },
        true);
}

void RequestManager::SetKcpConv(Done callback) {
    engine::Log::Info("aaaaaaaaaaaaaa==set kcp conv");
    Send<Protocol::setkcpconv>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::setkcpconv::response> reply) {
            engine::Log::Info("kcp conv设置成功");
            // The low 16 bits of the server's number become the conversation id: 70000 & 65535
            // gives 4464. KcpInit must come before the callback, because battle requests queued
            // while that session is down are dropped silently.
            NetWorkManager::GetInstance().KcpInit(static_cast<std::uint16_t>(reply->conv() & 0xFFFF));
            Call(callback);
        },
        false);
}

// --- battle session ---

void RequestManager::KcpConnect(Done callback) {
    // Needs the battle session that SetKcpConv opens; without it the request is dropped and the
    // callback does not run. The battle heartbeat is switched on after the server's answer, and
    // after the callback.
    engine::Log::Info("kcp连接");
    KcpSend<UdpProtocol::connectkcp>(
        nullptr, [callback = std::move(callback)](std::shared_ptr<UdpSprotoType::connectkcp::response>) {
            engine::Log::Info("kcp连接成功");
            Call(callback);
            NetWorkManager::GetInstance().SetKcpHeartBeat(true);
        });
}

void RequestManager::EnterRoomRequest(
    GameType type, std::function<void(std::shared_ptr<UdpSprotoType::enterarena::response>)> callback) {
    engine::Log::Info("enter room");
    auto body = std::make_shared<UdpSprotoType::enterarena::request>();
    // The server learns no more of the game type than this flag: true for TimeMode, false for
    // every other value.
    body->SetTimelimit(type == GameType::TimeMode);
    KcpSend<UdpProtocol::enterarena>(
        body, [callback = std::move(callback)](std::shared_ptr<UdpSprotoType::enterarena::response> reply) {
            engine::Log::Info("进入房间成功");
            if (callback)
                callback(std::move(reply));
        });
}

void RequestManager::LeaveRoomRequest(Done callback) {
    engine::Log::Info("离开房间");
    KcpSend<UdpProtocol::leavearena>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<UdpSprotoType::leavearena::response> reply) {
            engine::Log::Info("离开房间成功");
            auto& user = UserData::GetInstance();
            user.SetIsGameMode(false);
            // The reply carries the coins earned, so they are added to the balance: 500 held and
            // 20 earned give 520. BuyCoin and GetFlashSale receive the new balance instead and
            // overwrite it.
            user.SetCoin(user.Coin() + reply->coin());
            // The session is closed from the reply and not right after sending, because
            // KcpDisConnect empties the battle send queue and the reply handlers, which would
            // discard the leave request itself. When the callback runs, battle requests are
            // already being dropped.
            NetWorkManager::GetInstance().KcpDisConnect();
            Call(callback);
        });
}

// Sends the uid that UserInfoRequest stored, so it must run after that reply. This message goes
// through UserHelper by its protocol name, and no handler is given for an answer.
void RequestManager::UdpConnect() {
    engine::Log::Info("udp连接");
    auto body = std::make_shared<UdpSprotoType::connectudp::request>();
    body->SetUid(UserData::GetInstance().Uid());
    UserHelper::GetInstance().UdpSend(body, UdpProtocol::connectudp::Name, nullptr);
}

// --- shop and rewards ---

void RequestManager::BuyItem(std::int64_t itemID, Done callback) {
    auto body = std::make_shared<SprotoType::buyitem::request>();
    body->SetItemid(itemID);
    Send<Protocol::buyitem>(
        body,
        [itemID, callback = std::move(callback)](std::shared_ptr<SprotoType::buyitem::response>) {
            // The reply body is not read, so the client adds the one bought item itself. This
            // happens before the callback, which may redraw from UserData.
            UserData::GetInstance().AddItem(itemID, 1);
            Call(callback);
            StatsEvent("buy", itemID, 1);
        },
        true);
}

// UserData is left unchanged here. A caller that shows or stores the equipped item must do so in
// its callback.
void RequestManager::Equip(std::int64_t itemID, Done callback) {
    auto body = std::make_shared<SprotoType::equip::request>();
    body->SetItemid(itemID);
    Send<Protocol::equip>(
        body,
        [itemID, callback = std::move(callback)](std::shared_ptr<SprotoType::equip::response>) {
            Call(callback);
            StatsEvent("use", itemID, 0);
        },
        true);
}

void RequestManager::BuyCoin(std::int64_t coinID, Done callback) {
    auto body = std::make_shared<SprotoType::redeemcoin::request>();
    body->SetId(coinID);
    Send<Protocol::redeemcoin>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::redeemcoin::response> reply) {
            auto& user = UserData::GetInstance();
            // Both values are the balances after the exchange, so they replace the local ones;
            // adding them would count the old balance twice.
            user.SetDiamond(reply->diamond());
            user.SetCoin(reply->coin());
            Call(callback);
        },
        true);
}

void RequestManager::GetLottery(std::int32_t axeId) {
    auto body = std::make_shared<SprotoType::lottery::request>();
    body->SetContainer(axeId);
    Send<Protocol::lottery>(
        body,
        [](std::shared_ptr<SprotoType::lottery::response> reply) {
            engine::Log::Info(fmt::format("lottery: item {} x {}", reply->itemid(), reply->itemnum()));
            // The result goes out as an event instead of through a callback. Both arguments are
            // std::any values holding std::int32_t, and listeners must cast to exactly that type:
            // an any_cast to std::int64_t fails.
            EventsDispatcher::TriggerEvent(NormalEvent::ObtainedLottery, std::any(Low32(reply->itemid())),
                                           std::any(Low32(reply->itemnum())));
        },
        true);
}

// Fetches the goods list, with isReresh telling the server whether to refresh it. The list and the
// coin balance are replaced before the callback, which receives nothing but the refresh count and
// reads the rest from UserData.
void RequestManager::GetFlashSale(bool isReresh, std::function<void(std::int32_t)> callback) {
    auto body = std::make_shared<SprotoType::getflashsale::request>();
    body->SetRefresh(isReresh);
    Send<Protocol::getflashsale>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getflashsale::response> reply) {
            auto& user = UserData::GetInstance();
            user.SetGoodsList(reply->item());
            user.SetCoin(reply->coin());
            if (callback)
                callback(Low32(reply->refreshnum()));
        },
        true);
}

// The coin argument is not sent to the server; it serves as the price in the statistics event.
// Neither items nor coins are updated in UserData here, so that is left to the callback.
void RequestManager::BuyRefreshSale(std::int32_t index, std::int32_t itemId, std::int32_t num,
                                    std::int32_t coin, Done callback) {
    auto body = std::make_shared<SprotoType::buyflashsale::request>();
    body->SetIndex(index);
    body->SetItemid(itemId);
    body->SetNum(num);
    Send<Protocol::buyflashsale>(
        body,
        [itemId, coin, callback = std::move(callback)](std::shared_ptr<SprotoType::buyflashsale::response>) {
            Call(callback);
            StatsEvent("buy", itemId, coin);
        },
        true);
}

void RequestManager::PayForFirstSale(std::int32_t packId, Done callback) {
    auto body = std::make_shared<SprotoType::buypackitem::request>();
    body->SetPackid(packId);
    Send<Protocol::buypackitem>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::buypackitem::response>) {
            Call(callback);
        },
        true);
}

// The reward is identified by type and subtype together. The reply's content is not passed on, so
// the callback learns of the success and nothing more.
void RequestManager::SignInGiftRequest(std::int32_t type, std::int32_t subtype, Done callback) {
    auto body = std::make_shared<SprotoType::recveventgift::request>();
    body->SetType(type);
    body->SetSubtype(subtype);
    Send<Protocol::recveventgift>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::recveventgift::response>) {
            engine::Log::Info("\n=== 签到/任务 领取奖励请求 成功! === ");
            Call(callback);
        },
        true);
}

void RequestManager::GetTreasureInfo(
    std::function<void(std::shared_ptr<SprotoType::getcirclelottery::response>)> callback) {
    Send<Protocol::getcirclelottery>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getcirclelottery::response> reply) {
            // The reply is not needed here afterwards, so ownership moves to the callback, which
            // may keep the pointer after it returns.
            if (callback)
                callback(std::move(reply));
        },
        true);
}

void RequestManager::GetTreasure(
    std::int32_t type, std::function<void(std::shared_ptr<SprotoType::circlelottery::response>)> callback) {
    auto body = std::make_shared<SprotoType::circlelottery::request>();
    body->SetType(type);
    Send<Protocol::circlelottery>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::circlelottery::response> reply) {
            if (callback)
                callback(std::move(reply));
        },
        true);
}

void RequestManager::GetDansReward(std::function<void(const DansReward&)> callback) {
    Send<Protocol::recvrankbonus>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::recvrankbonus::response> reply) {
            DansReward reward;
            // These strings are the keys by which the callback finds the values, so renaming one
            // breaks its readers without a compile error. All four values are narrowed to 32 bits.
            reward.values = {{"dans", Low32(reply->rank())},
                             {"stars", Low32(reply->rankstar())},
                             {"dansReward", Low32(reply->rankdiamond())},
                             {"ranking", Low32(reply->ranking())}};
            reward.rankingReward = reply->rankingitem();
            if (callback)
                callback(reward);
        },
        true);
}

void RequestManager::GetOrder(std::int32_t goodsID, std::int32_t money, std::int32_t platform,
                              std::function<void(const std::string&)> callback) {
    if (platform < 0)
        engine::Log::Error("The platform inexistence");
    auto body = std::make_shared<SprotoType::order::request>();
    body->SetPlatform(platform);
    body->SetGoodsid(goodsID);
    body->SetMoney(money);
    Send<Protocol::order>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::order::response> reply) {
            // The string parameter is a reference that need not outlive the call, so a callback
            // that starts a payment for later completion must copy the order data.
            if (callback)
                callback(reply->data());
        },
        true);
}

void RequestManager::TencentPay(std::function<void(std::int64_t)> callback) {
    Send<Protocol::tencentrecharge>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::tencentrecharge::response> reply) {
            if (callback)
                callback(reply->balance());
        },
        true);
}

void RequestManager::onGetPresentGift(std::function<void(std::shared_ptr<SprotoType::Item>)> callback) {
    Send<Protocol::recvcollectioneventgift>(
        nullptr,
        [callback =
             std::move(callback)](std::shared_ptr<SprotoType::recvcollectioneventgift::response> reply) {
            // The item pointer is passed on as the reply holds it, so the callback has to cope
            // with an empty one.
            if (callback)
                callback(reply->item());
        },
        true);
}

void RequestManager::ShareSuccess(Done callback) {
    Send<Protocol::share>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::share::response> reply) {
            // The server's count replaces the local one instead of raising it by one, so a
            // repeated share cannot make the two drift apart.
            UserData::GetInstance().SetShareRecvNum(reply->canrecv());
            Call(callback);
        },
        true);
}

// No share counter changes here. A caller that displays them must update them itself or request
// the user info again.
void RequestManager::GetShareBonus(Done callback) {
    Send<Protocol::recvsharebonus>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::recvsharebonus::response>) {
            Call(callback);
        },
        true);
}
