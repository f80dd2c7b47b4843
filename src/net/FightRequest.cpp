/*
 * Carries the battle's actions to the server and brings two pushes back into the battle. Going
 * out, a method builds a message body, converts positions through ToWire and hands the body to
 * UserHelper's battle session. Coming in, RegisterEvent puts TimeOver and UpdateSyncPlayerActions
 * into their push slots; both unwrap the std::any payload with PushBody and pass the typed message
 * on, to the installed time-over handler or to the frame-sync service. The handler lives in a
 * function-local static, so it outlasts a single fight until it is replaced.
 */
#include "net/FightRequest.h"

#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/UserData.h"
#include "foundation/SoundManager.h"
#include "net/FrameSyncService.h"
#include "net/UserHelper.h"
#include "net/protocol/UdpProtocol.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

using UdpSprotoType::FrameActions;

// The static is built on first use and handed out by reference, so SetTimeOverHandler and TimeOver
// work on the same object. It holds an empty function until a handler is installed.
FightRequest::TimeOverAction& TimeOverHandler() {
    static FightRequest::TimeOverAction handler;
    return handler;
}

UserHelper& Helper() {
    return UserHelper::GetInstance();
}

}  // namespace

std::int64_t FightRequest::ToWire(float value) {
    // Single precision as the battle computes it; the cast truncates toward zero.
    const float scaled = value * 100.0f;
    // Truncation treats both signs alike: 1.257 gives 125 and -1.257 gives -125, where rounding
    // down would give -126. The value must be finite and fit the integer type once scaled, because
    // the cast is undefined otherwise.
    return static_cast<std::int64_t>(scaled);
}

std::shared_ptr<UdpSprotoType::Pos> FightRequest::Pos(engine::Vector2 p) {
    auto pos = std::make_shared<UdpSprotoType::Pos>();
    pos->SetX(ToWire(p.x));
    pos->SetY(ToWire(p.y));
    return pos;
}

void FightRequest::GameStartRequest(engine::Vector2 pos, std::function<void()> action) {
    auto body = std::make_shared<UdpSprotoType::gamestart::request>();
    body->SetPos(Pos(pos));
    // The action is moved into the reply callback, which keeps it alive until the reply comes. The
    // reply's payload is ignored, and an empty action is allowed, since calling an empty
    // std::function would throw.
    Helper().KcpSend<UdpProtocol::gamestart>(body, [action = std::move(action)](std::any) {
        if (action)
            action();
    });
}

void FightRequest::SendNewDir(std::int32_t dir, engine::Vector2 pos, bool isground) {
    auto body = std::make_shared<UdpSprotoType::newdir::request>();
    // The direction is widened before the multiplication, so the product is computed in 64 bits;
    // -1 becomes -100.
    body->SetDir(std::int64_t{dir} * 100);
    body->SetTag(Pos(pos));
    body->SetIsground(isground);
    Helper().KcpSend<UdpProtocol::newdir>(body);
}

void FightRequest::SendNewJump(engine::Vector2 pos) {
    // The sound plays before the send and does not depend on it, so the player hears the jump even
    // when the battle session is down.
    SoundManager::GetInstance().PlayFightSound("jump");
    auto body = std::make_shared<UdpSprotoType::newjump::request>();
    body->SetTag(Pos(pos));
    Helper().KcpSend<UdpProtocol::newjump>(body);
}

void FightRequest::SendNewAttack(engine::Vector2 pos, bool isground) {
    SoundManager::GetInstance().PlayFightSound("attack");
    auto body = std::make_shared<UdpSprotoType::newattack::request>();
    body->SetTag(Pos(pos));
    body->SetIsground(isground);
    Helper().KcpSend<UdpProtocol::newattack>(body);
}

void FightRequest::UseSkillRequest(engine::Vector2 pos) {
    auto body = std::make_shared<UdpSprotoType::useitem::request>();
    body->SetTag(Pos(pos));
    Helper().KcpSend<UdpProtocol::useitem>(body);
}

void FightRequest::CommitPos(engine::Vector2 pos, std::int32_t displacement) {
    auto body = std::make_shared<UdpSprotoType::commitpos::request>();
    body->SetTag(Pos(pos));
    if (displacement != 0)
        body->SetDisplacement(displacement);
    Helper().KcpSend<UdpProtocol::commitpos>(body);
}

void FightRequest::PickUpRequest(std::int32_t id, engine::Vector2 pos) {
    auto body = std::make_shared<UdpSprotoType::pickupitem::request>();
    body->SetId(id);
    // This message carries its position as an ActionTag, not a Pos, so the Pos helper does not
    // fit; the coordinates still go through ToWire to keep the same units.
    auto tag = std::make_shared<UdpSprotoType::ActionTag>();
    tag->SetX(ToWire(pos.x));
    tag->SetY(ToWire(pos.y));
    body->SetTag(tag);
    Helper().KcpSend<UdpProtocol::pickupitem>(body);
}

void FightRequest::AddPointRequest(std::int32_t type) {
    auto body = std::make_shared<UdpSprotoType::upgradeability::request>();
    body->SetAbility(type);
    Helper().KcpSendWithoutType<UdpProtocol::upgradeability>(body);
}

void FightRequest::RebornRequest(bool bCharge) {
    auto body = std::make_shared<UdpSprotoType::reborn::request>();
    body->SetCharge(bCharge);
    Helper().KcpSendWithoutType<UdpProtocol::reborn>(body);
}

void FightRequest::SendHit(AttackType type,
                           std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> uposs,
                           std::int32_t skillid, std::int32_t trapid) {
    auto body = std::make_shared<UdpSprotoType::Hit>();
    body->SetType(static_cast<std::int64_t>(type));
    body->SetUpos(std::move(uposs));
    if (skillid != 0)
        body->SetSkillid(skillid);
    if (trapid != 0)
        body->SetTrapdynamicid(trapid);
    Helper().KcpSendWithoutType<UdpProtocol::hit>(body);
}

void FightRequest::SendTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions) {
    auto body = std::make_shared<UdpSprotoType::addtrap::request>();
    body->SetSkillid(skillid);
    auto list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Pos>>();
    // One allocation covers the whole list. Entries keep the order of `positions`, and an empty
    // vector still sends an empty list rather than leaving the field unset.
    list->reserve(positions.size());
    for (const auto& p : positions)
        list->push_back(Pos(p));
    body->SetPos(list);
    Helper().KcpSend<UdpProtocol::addtrap>(body);
}

void FightRequest::UploadRobots(
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::RobotAction>> actions,
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::RobotStatus>> status,
    std::shared_ptr<platform::sproto::IntegerList> leaves) {
    auto body = std::make_shared<UdpSprotoType::uploadrobotaction::request>();
    body->SetActions(std::move(actions));
    body->SetLeaverobots(std::move(leaves));
    body->SetNewrobots(std::move(status));
    Helper().KcpSendWithoutType<UdpProtocol::uploadrobotaction>(body);
}

void FightRequest::RegisterEvent() {
    Helper().AddCallBack(EmitType::SYNC_TIMEUP, &FightRequest::TimeOver, false);
    Helper().AddCallBack(EmitType::SYNC_PLAYERACTIONS, &FightRequest::UpdateSyncPlayerActions, false);
}

void FightRequest::UnRegisterEvent() {
    Helper().RemoveCallBack(EmitType::SYNC_TIMEUP);
    Helper().RemoveCallBack(EmitType::SYNC_PLAYERACTIONS);
}

namespace {

// The body of a push payload as T, or null (logged) when the payload is something else.
template <class T>
std::shared_ptr<T> PushBody(const std::any& payload, const char* slot) {
    // The pointer form of any_cast gives null on a mismatch instead of throwing. It matches the
    // exact stored type, so the payload must hold a UserHelper::Body; the dynamic cast then
    // rejects a null body and other message classes, and both failures end in the same log line.
    const auto* body = std::any_cast<UserHelper::Body>(&payload);
    auto typed = body ? std::dynamic_pointer_cast<T>(*body) : nullptr;
    if (!typed)
        engine::Log::Error(fmt::format("{}: the payload is not the expected message body; ignored", slot));
    return typed;
}

}  // namespace

void FightRequest::UpdateSyncPlayerActions(std::any payload) {
    // A null result ends here, which keeps the service's rule that it is given a non-null frame.
    if (auto frame = PushBody<FrameActions>(payload, "SYNC_PLAYERACTIONS"))
        ParseFrameAction(frame);
}

void FightRequest::ParseFrameAction(const std::shared_ptr<FrameActions>& frame) {
    // The frame goes on unchecked, so a direct caller has to make sure that it is not null.
    FrameSyncService::Get().ParseFrameAction(frame);
}

namespace {

class NoFrameSync final : public IFrameSyncService {
public:
    void ParseFrameAction(const std::shared_ptr<FrameActions>&) override {
        static bool logged = false;
        if (!logged) {
            logged = true;
            engine::Log::Info("frame sync: nothing installed, key frames are dropped");
        }
    }
};

}  // namespace

IFrameSyncService& IFrameSyncService::Fallback() {
    static NoFrameSync fallback;
    return fallback;
}

void FightRequest::TimeOver(std::any payload) {
    auto body = PushBody<UdpSprotoType::timeup::request>(payload, "SYNC_TIMEUP");
    if (!body)
        return;
    const std::int64_t uid = UserData::GetInstance().Uid();
    // The list may be missing from the push. An empty one takes its place below, so the loop and
    // the handler need no null check.
    auto roommates = body->roommate();
    if (!roommates)
        roommates = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Roommate>>();
    // Counted up to the player's entry; a list without the player places the player last.
    std::int32_t place = 0;
    // With uids 7, 9, 4 and player 9 the place is 2; without the player it is 3, and an empty list
    // gives 0. A null entry still counts as a place, and the first match wins if a uid appears
    // twice.
    for (const auto& mate : *roommates) {
        ++place;
        if (mate && mate->uid() == uid)
            break;
    }
    // The handler is tested first because calling an empty std::function throws. A push that
    // arrives before a handler is installed ends in the warning.
    if (TimeOverHandler())
        TimeOverHandler()(place, roommates);
    else
        engine::Log::Warning(fmt::format("time up at place {}: no battle to end", place));
}

void FightRequest::SetTimeOverHandler(TimeOverAction handler) {
    // Replaces the earlier handler; an empty function uninstalls it.
    TimeOverHandler() = std::move(handler);
}
