// The lobby facade: profile, follows, fans and rivals, likes, search, rank lists, chat and mail.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/SearchData.h"
#include "data/UserData.h"
#include "data/UserDetailInfo.h"
#include "net/RequestManager.h"
#include "net/RequestSend.h"
#include "net/protocol/Protocol.h"

using namespace request_detail;

namespace {

// Keeps the low 32 bits of a 64-bit protocol number for the model's 32-bit fields: 5 stays 5, but
// 4294967301 (2^32 + 5) also becomes 5.
std::int32_t Low32(std::int64_t value) {
    return static_cast<std::int32_t>(value);
}

// Appends a reply page to a stored list, up to RequestManager::kMaxListEntries entries.
template <class T>
std::shared_ptr<platform::sproto::RecordList<T>> Extended(
    const std::shared_ptr<platform::sproto::RecordList<T>>& stored,
    const std::shared_ptr<platform::sproto::RecordList<T>>& page, std::string_view what) {
    // A stored list is extended in place, so whoever else holds this pointer sees the new entries
    // too. Without one a new list is made, so the result is never null, even for a null page.
    auto list = stored ? stored : std::make_shared<platform::sproto::RecordList<T>>();
    if (!page)
        return list;
    // The min keeps the unsigned subtraction from wrapping when the list is already at or over the
    // limit: room is then 0. With 990 entries stored and a page of 20, room is 10, the first 10
    // entries are appended and 10 are reported as dropped.
    const std::size_t room =
        RequestManager::kMaxListEntries - std::min(list->size(), RequestManager::kMaxListEntries);
    const std::size_t taken = std::min(room, page->size());
    list->insert(list->end(), page->begin(), page->begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken < page->size())
        engine::Log::Warning(fmt::format("{}: the list holds {} entries; {} more dropped", what, list->size(),
                                         page->size() - taken));
    return list;
}

}  // namespace

// Sends the profile and copies it into the player model only once the server has accepted it;
// after a refusal the model keeps its old values.
void RequestManager::SetInfoRequest(bool sex, std::string signature) {
    engine::Log::Info("设置用户信息");
    engine::Log::Info(fmt::format("=====  SetInfoRequest =====: {},signature:{}", sex, signature));
    auto body = std::make_shared<SprotoType::setavatar::request>();
    body->SetSex(sex);
    body->SetSignature(signature);
    // The caller supplies no province or city, so both are sent as 0.
    body->SetProvince(0);
    body->SetCity(0);
    // The handler keeps its own copies of sex and signature because it takes no values from the
    // reply.
    Send<Protocol::setavatar>(
        body,
        [sex, signature](std::shared_ptr<SprotoType::setavatar::response>) {
            engine::Log::Info("设置用户信息成功");
            auto& user = UserData::GetInstance();
            user.SetSex(sex);
            user.SetSignature(signature);
        },
        true);
}

// Builds a new UserDetailInfo from two sources: uid, icon, name and sex are the caller's
// arguments, handed through unchanged, and the rest comes from the reply. The player model is not
// touched; the callback receives the object and decides how long it lives.
void RequestManager::GetUserDetailInfo(std::int64_t uid, std::int64_t iconId, std::string name, bool sex,
                                       std::function<void(std::shared_ptr<UserDetailInfo>)> callback) {
    auto body = std::make_shared<SprotoType::getavatar::request>();
    body->SetUid(uid);
    Send<Protocol::getavatar>(
        body,
        [uid, iconId, name, sex,
         callback = std::move(callback)](std::shared_ptr<SprotoType::getavatar::response> r) {
            auto info = std::make_shared<UserDetailInfo>();
            info->SetUid(uid);
            info->SetIconId(iconId);
            info->SetName(name);
            info->SetSex(sex);
            info->SetProvince(Low32(r->province()));
            info->SetCity(Low32(r->city()));
            info->SetSignature(r->signature());
            info->SetFollownum(Low32(r->follownum()));
            info->SetFansnum(Low32(r->followernum()));
            info->SetIsfollow(r->isfollow());
            info->SetLikenum(Low32(r->likenum()));
            // The liker list can be absent from the reply; testing it first avoids dereferencing
            // null and leaves the new object's own initial list in place.
            info->SetTodaylike(Low32(r->todaylike()));
            if (r->liker())
                info->SetLiker(*r->liker());
            // Several reply fields change name on the way into the record: rank becomes Dan,
            // rankstar becomes Danstar, and killcombo below becomes Doublehit.
            info->SetDan(Low32(r->rank()));
            info->SetDanstar(Low32(r->rankstar()));
            info->SetMaxdan(Low32(r->maxrank()));
            info->SetMaxdanstar(Low32(r->maxrankstar()));
            info->SetArenacnt(Low32(r->arenacnt()));
            info->SetChampioncnt(Low32(r->championcnt()));
            info->SetMvpcnt(Low32(r->mvpcnt()));
            info->SetKillcnt(Low32(r->killcnt()));
            info->SetDoublehit(Low32(r->killcombo()));
            info->SetMaxscore(Low32(r->maxscore()));
            if (callback)
                callback(std::move(info));
        },
        true);
}

// Edits the local follow list at once and then tells the server, so code that reads FollowList()
// right after this call already sees the change. The callback still waits for the reply.
void RequestManager::FollowRequest(std::int64_t uid, bool isfollow, Done callback) {
    auto& follows = UserData::GetInstance().FollowList();
    if (isfollow) {
        // The test against end() is needed because erasing end() is undefined. An unfollow of a
        // uid that is not in the list changes nothing locally, but the request below is still
        // sent.
        follows.push_back(uid);
    } else if (auto it = std::find(follows.begin(), follows.end(), uid); it != follows.end()) {
        follows.erase(it);
    }
    auto body = std::make_shared<SprotoType::follow::request>();
    body->SetUid(uid);
    body->SetFlag(isfollow);
    Send<Protocol::follow>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::follow::response>) { Call(callback); },
        false);
}

void RequestManager::LikeRequest(std::int64_t uid, Done callback) {
    auto body = std::make_shared<SprotoType::like::request>();
    body->SetUid(uid);
    Send<Protocol::like>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::like::response> reply) {
            // The reply's coin value replaces the stored balance instead of being subtracted from
            // it. It is stored before the callback runs, so a callback that refreshes the screen
            // reads the new amount.
            UserData::GetInstance().SetCoin(reply->coin());
            Call(callback);
        },
        true);
}

// Nothing is stored: the reply's list goes straight to the callback without a null test, so the
// callback has to allow for an absent list.
void RequestManager::GetLikeManList(std::int64_t uid, std::function<void(List<SprotoType::Liker>)> callback) {
    auto body = std::make_shared<SprotoType::getlikerranking::request>();
    body->SetUid(uid);
    Send<Protocol::getlikerranking>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getlikerranking::response> reply) {
            engine::Log::Info("\n=== 获取点赞人请求成功! === ");
            if (callback)
                callback(reply->liker());
        },
        true);
}

void RequestManager::GetFollow(bool bMutual, Done callback) {
    auto body = std::make_shared<SprotoType::getfollow::request>();
    body->SetIsmutual(bMutual);
    Send<Protocol::getfollow>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getfollow::response> reply) {
            // Replaces the stored list with the reply's, whichever kind was asked for: after a
            // call with bMutual true it holds that answer until the next GetFollow reply.
            UserData::GetInstance().SetUserFollow(reply->follow());
            Call(callback);
        },
        true);
}

// Stores the page in the player model first, then hands the callback only this page, not the
// accumulated list. Pages are appended in the order their replies arrive, not sorted by first, so
// callers should ask for them in sequence.
void RequestManager::GetFans(std::int32_t first, std::int32_t last,
                             std::function<void(List<SprotoType::Follow>)> callback) {
    auto body = std::make_shared<SprotoType::getfollower::request>();
    body->SetFirst(first);
    body->SetLast(last);
    Send<Protocol::getfollower>(
        body,
        [first, last,
         callback = std::move(callback)](std::shared_ptr<SprotoType::getfollower::response> reply) {
            auto& user = UserData::GetInstance();
            // Only the exact range 0 to 19 starts the list afresh; 20 to 39 is then appended,
            // giving 40 entries if both pages are full. Passing null as the stored list makes
            // Extended copy the page into a new list, separate from the reply's list that the
            // callback gets. The template argument is written out because it cannot be deduced
            // from nullptr.
            if (first == 0 && last == 19)
                user.SetUserFans(Extended<SprotoType::Follow>(nullptr, reply->follower(), "UserFans"));
            else
                user.SetUserFans(Extended(user.UserFans(), reply->follower(), "UserFans"));
            if (callback)
                callback(reply->follower());
        },
        true);
}

void RequestManager::GetRival(std::int32_t first, std::int32_t last,
                              std::function<void(List<SprotoType::Rival>)> callback) {
    auto body = std::make_shared<SprotoType::getrival::request>();
    body->SetFirst(first);
    body->SetLast(last);
    Send<Protocol::getrival>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getrival::response> reply) {
            auto& user = UserData::GetInstance();
            // Unlike GetFans, no range replaces the list here: a reply for 0 to 19 is appended
            // like the others. The callback again receives just the page.
            user.SetUserRival(Extended(user.UserRival(), reply->rival(), "UserRival"));
            if (callback)
                callback(reply->rival());
        },
        true);
}

// Stores the three counters in the player model before the callback, which takes no arguments and
// is expected to read them from there.
void RequestManager::GetSocialInfo(Done callback) {
    Send<Protocol::getsocialinfo>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getsocialinfo::response> reply) {
            auto& user = UserData::GetInstance();
            user.SetFollownum(Low32(reply->follownum()));
            user.SetFansnum(Low32(reply->followernum()));
            user.SetRivalnum(Low32(reply->rivalnum()));
            // The log line is written only when there is a callback, so a silent refresh of the
            // counters leaves no trace in the log.
            if (callback) {
                engine::Log::Info(fmt::format("social: follows {}, fans {}, rivals {}", user.Follownum(),
                                              user.Fansnum(), user.Rivalnum()));
                callback();
            }
        },
        true);
}

// Fills the one shared SearchData record and passes it by reference. The next search reply
// overwrites the same record, so a callback that needs the result for longer must copy it.
void RequestManager::SearchUserRequest(std::int64_t uid, std::function<void(SearchData&)> callback) {
    auto body = std::make_shared<SprotoType::searchuser::request>();
    body->SetUid(uid);
    Send<Protocol::searchuser>(
        body,
        [uid, callback = std::move(callback)](std::shared_ptr<SprotoType::searchuser::response> reply) {
            auto& search = SearchData::GetInstance();
            // The uid is the one searched for, captured from the call; the remaining fields set
            // here come from the reply.
            search.SetUid(uid);
            search.SetIconId(reply->icon());
            search.SetSex(reply->sex());
            search.SetName(reply->name());
            search.SetRank(reply->rank());
            search.SetIsFocus(reply->isfollow());
            if (callback)
                callback(search);
        },
        true);
}

// Picks the protocol by uid: 0 sends worldchat, which carries only the text, and other values send
// chatmsg with the addressee. The sent text is not added to a local chat record here; a caller
// that shows it does so itself.
void RequestManager::SendMessageRequest(std::string strMsg, std::int64_t uid, Done callback) {
    if (uid != 0) {
        auto body = std::make_shared<SprotoType::chatmsg::request>();
        body->SetUid(uid);
        body->SetMsg(std::move(strMsg));
        Send<Protocol::chatmsg>(
            body,
            [callback = std::move(callback)](std::shared_ptr<SprotoType::chatmsg::response>) {
                Call(callback);
            },
            false);
        // Without this return a private message would go on to the world chat request below, and
        // with a string that has already been moved from.
        return;
    }
    auto body = std::make_shared<SprotoType::worldchat::request>();
    body->SetMsg(std::move(strMsg));
    Send<Protocol::worldchat>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::worldchat::response>) {
            Call(callback);
        },
        false);
}

// Passes the waiting messages to the callback and keeps no copy, so without a callback the reply's
// messages are dropped here.
void RequestManager::GetOffLineChat(std::function<void(List<SprotoType::UserChat>)> callback) {
    Send<Protocol::getofflinechat>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getofflinechat::response> reply) {
            if (callback)
                callback(reply->userchat());
        },
        false);
}

// Sends the request that matches type and uses only that type's callback; the other two are
// ignored. If the matching callback is empty, the request still goes out and its reply is only
// logged.
void RequestManager::RankRequest(RankType type, std::int32_t first, std::int32_t last,
                                 RankCallback<SprotoType::RankRanking> dans,
                                 RankCallback<SprotoType::FollowerRank> fans,
                                 RankCallback<SprotoType::ScoreRank> scores) {
    engine::Log::Info("获取排行榜");
    // Each case returns after sending, so only a value that matches no enumerator, such as 3 cast
    // to RankType, reaches the warning at the end.
    switch (type) {
        case RankType::Dans: {
            auto body = std::make_shared<SprotoType::getrankranking::request>();
            body->SetFirst(first);
            body->SetLast(last);
            Send<Protocol::getrankranking>(
                body,
                [first, dans = std::move(dans)](std::shared_ptr<SprotoType::getrankranking::response> r) {
                    engine::Log::Info("获取段位排行榜成功");
                    if (!dans)
                        return;
                    // The own-standing table lives only while this handler runs. The callback gets
                    // a plain pointer to it and must copy what it wants to keep.
                    const std::map<std::string, std::int32_t> self{{"rank", Low32(r->selfrank())},
                                                                   {"starnum", Low32(r->selfstar())},
                                                                   {"ranking", Low32(r->selfranking())}};
                    // first == 0 marks the first page, whatever last is; a page starting at 20
                    // gets null, so the callback must test the pointer before reading it.
                    dans(r->rankranking(), first == 0 ? &self : nullptr);
                },
                true);
            return;
        }
        case RankType::Fans: {
            auto body = std::make_shared<SprotoType::getfollowerrank::request>();
            body->SetFirst(first);
            body->SetLast(last);
            Send<Protocol::getfollowerrank>(
                body,
                [first, fans = std::move(fans)](std::shared_ptr<SprotoType::getfollowerrank::response> r) {
                    engine::Log::Info("获取粉丝排行榜成功");
                    if (!fans)
                        return;
                    // The keys differ by rank type: this table has "addnum" and "total" where the
                    // Dans one has "rank" and "starnum". Only "ranking" occurs in all three.
                    const std::map<std::string, std::int32_t> self{{"ranking", Low32(r->selfranking())},
                                                                   {"addnum", Low32(r->selfaddnum())},
                                                                   {"total", Low32(r->selftotal())}};
                    fans(r->followerrank(), first == 0 ? &self : nullptr);
                },
                true);
            return;
        }
        case RankType::Scores: {
            auto body = std::make_shared<SprotoType::getscorerank::request>();
            body->SetFirst(first);
            body->SetLast(last);
            Send<Protocol::getscorerank>(
                body,
                [first, scores = std::move(scores)](std::shared_ptr<SprotoType::getscorerank::response> r) {
                    engine::Log::Info("获取分数排行榜成功");
                    if (!scores)
                        return;
                    // Only two keys here; looking up "total" or "rank" with at() would throw.
                    const std::map<std::string, std::int32_t> self{{"ranking", Low32(r->selfranking())},
                                                                   {"score", Low32(r->selfscore())}};
                    scores(r->scorerank(), first == 0 ? &self : nullptr);
                },
                true);
            return;
        }
    }
    // No handler is registered on this path, so none of the callbacks will run.
    engine::Log::Warning(
        fmt::format("rank type {} is unknown; nothing sent", static_cast<std::int32_t>(type)));
}

// The titles are not cached in this class; each call asks the server again and hands over what it
// returns.
void RequestManager::GetMailTitle(std::function<void(List<SprotoType::MailTitle>)> callback) {
    engine::Log::Info("获取邮箱列表");
    Send<Protocol::getmailtitle>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::getmailtitle::response> reply) {
            engine::Log::Info("获取邮箱列表成功");
            if (callback)
                callback(reply->mailtitle());
        },
        true);
}

void RequestManager::ReadEmail(std::int64_t id,
                               std::function<void(const std::string&, List<SprotoType::Item>)> callback) {
    engine::Log::Info(fmt::format("读取邮件详情，id={}", id));
    auto body = std::make_shared<SprotoType::readmail::request>();
    body->SetMailid(id);
    Send<Protocol::readmail>(
        body,
        [id, callback = std::move(callback)](std::shared_ptr<SprotoType::readmail::response> reply) {
            engine::Log::Info(fmt::format("读取邮件详情成功，id={}", id));
            // The text is passed by reference and is only sure to be valid during the callback, so
            // it must be copied to be kept. The item list is a shared pointer and can be held on
            // to.
            if (callback)
                callback(reply->context(), reply->item());
        },
        true);
}

// The reply's contents are not read and the player model is not changed here. A caller that shows
// the attachments or the mail state has to update them in its callback.
void RequestManager::RecieveMail(std::int64_t id, Done callback) {
    engine::Log::Info("领取邮件附件");
    auto body = std::make_shared<SprotoType::recvmail::request>();
    body->SetMailid(id);
    Send<Protocol::recvmail>(
        body,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::recvmail::response>) {
            engine::Log::Info("领取邮件附件成功");
            Call(callback);
        },
        true);
}

// Takes no mail ids: the server chooses what to remove and answers with a title list, which goes
// to the callback.
void RequestManager::DeleteMails(std::function<void(List<SprotoType::MailTitle>)> callback) {
    engine::Log::Info("删除已阅");
    Send<Protocol::removemail>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::removemail::response> reply) {
            // A reply without a list counts as 0 in the log; the callback then receives the null
            // list itself, not an empty one.
            engine::Log::Info(
                fmt::format("删除已阅成功,count={}", reply->mailtitle() ? reply->mailtitle()->size() : 0));
            if (callback)
                callback(reply->mailtitle());
        },
        true);
}

// One request without ids claims for the whole mailbox. The callback gets the items and the title
// list from the same reply, so it can show both without a second request.
void RequestManager::ReceiveOneKey(
    std::function<void(List<SprotoType::Item>, List<SprotoType::MailTitle>)> callback) {
    engine::Log::Info("一键领取");
    Send<Protocol::recvonekey>(
        nullptr,
        [callback = std::move(callback)](std::shared_ptr<SprotoType::recvonekey::response> reply) {
            engine::Log::Info(fmt::format("一键领取邮件成功，count={}",
                                          reply->mailtitle() ? reply->mailtitle()->size() : 0));
            // Both lists are passed on untested, and the items are not added to the player model
            // here.
            if (callback)
                callback(reply->items(), reply->mailtitle());
        },
        true);
}
