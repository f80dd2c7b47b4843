#include "Room.h"

#include <algorithm>
#include <utility>

#include "net/protocol/UdpSprotoType.h"

namespace testserver {

namespace us = UdpSprotoType;
using platform::sproto::RecordList;
using platform::sproto::SprotoTypeBase;

namespace {

// PlayerAction.actions bits.
constexpr std::int64_t kJump = 0x1, kAttack = 0x2, kSkill = 0x4, kPickUp = 0x40, kAbility = 0x80,
                       kReborn = 0x100;

template <class T>
const T* As(const SprotoTypeBase* request) {
    return dynamic_cast<const T*>(request);
}

std::shared_ptr<us::Pos> CopyPos(const std::shared_ptr<us::Pos>& pos) {
    if (!pos)
        return nullptr;
    auto copy = std::make_shared<us::Pos>();
    copy->SetX(pos->x());
    copy->SetY(pos->y());
    return copy;
}

std::shared_ptr<us::UserStatus> Status(std::int64_t uid, bool robot, std::int64_t rebornindex) {
    auto status = std::make_shared<us::UserStatus>();
    status->SetUid(uid);
    status->SetHp(100);
    status->SetLevel(1);
    status->SetName(robot ? "robot-" + std::to_string(uid - Room::kFirstRobot + 1) : "player");
    status->SetIsrobot(robot);
    status->SetRebornindex(rebornindex);
    if (robot) {  // each robot in a look of its own: skins 613-634, weapons 701-723
        const std::int64_t n = uid - Room::kFirstRobot;
        status->SetSkin(613 + n % 22);
        status->SetWeapon(701 + n % 23);
    }
    return status;
}

// A robot the main client added, as the others see it join.
std::shared_ptr<us::UserStatus> Joined(const us::RobotStatus& robot) {
    auto status = std::make_shared<us::UserStatus>();
    status->SetUid(robot.uid());
    status->SetHp(100);
    status->SetLevel(robot.level());
    status->SetExp(robot.exp());
    status->SetName(robot.name());
    status->SetSkin(robot.skin());
    status->SetWeapon(robot.weapon());
    status->SetShadow(robot.shadow());
    if (robot.pos()) {
        status->SetX(robot.pos()->x());
        status->SetY(robot.pos()->y());
    }
    status->SetIsrobot(true);
    return status;
}

}  // namespace

Room::Room(std::int64_t uid, int robots, std::int64_t coin) : m_Uid(uid), m_Robots(robots), m_Coin(coin) {}

us::PlayerAction& Room::Pending(State& state, std::int64_t uid) {
    auto& action = state.pending[uid];
    if (!action) {
        action = std::make_shared<us::PlayerAction>();
        action->SetUid(uid);
    }
    return *action;
}

void Room::Forget(std::uint32_t conv) {
    m_Rooms.erase(conv);
}

std::shared_ptr<SprotoTypeBase> Room::OnRequest(std::uint32_t conv, std::string_view name,
                                                const SprotoTypeBase* request) {
    if (name == "enterarena") {
        State& room = m_Rooms[conv] = State{};
        if (const auto* enter = As<us::enterarena::request>(request))
            room.timed = enter->timelimit();
        auto reply = std::make_shared<us::enterarena::response>();
        reply->SetErrno(0);
        auto status = std::make_shared<RecordList<us::UserStatus>>();
        status->push_back(Status(m_Uid, false, 1));
        room.actors.push_back(m_Uid);
        for (int i = 0; i < m_Robots; ++i) {
            status->push_back(Status(kFirstRobot + i, true, i + 2));
            room.actors.push_back(kFirstRobot + i);
        }
        reply->SetStatus(status);
        reply->SetRebornindex(1);
        return reply;
    }
    if (name == "leavearena") {
        m_Rooms.erase(conv);
        auto reply = std::make_shared<us::leavearena::response>();
        reply->SetErrno(0);
        reply->SetCoin(m_Coin);
        return reply;
    }
    auto it = m_Rooms.find(conv);
    if (name == "gamestart") {
        if (it == m_Rooms.end())
            it = m_Rooms.emplace(conv, State{}).first;
        it->second.started = true;
        auto reply = std::make_shared<us::gamestart::response>();
        reply->SetErrno(0);
        reply->SetFrame(0);
        return reply;
    }
    if (it == m_Rooms.end() || !it->second.started)
        return nullptr;  // inputs outside a started room are dropped
    State& state = it->second;
    auto& me = Pending(state, m_Uid);
    if (const auto* q = As<us::newdir::request>(request)) {
        me.SetDir(q->dir());
        me.SetPos(CopyPos(q->tag()));
        me.SetIsground(q->isground());
    } else if (const auto* jump = As<us::newjump::request>(request)) {
        me.SetActions(me.actions() | kJump);
        me.SetPos(CopyPos(jump->tag()));
    } else if (const auto* attack = As<us::newattack::request>(request)) {
        me.SetActions(me.actions() | kAttack);
        me.SetPos(CopyPos(attack->tag()));
        me.SetIsground(attack->isground());
    } else if (const auto* skill = As<us::useitem::request>(request)) {
        me.SetActions(me.actions() | kSkill);
        me.SetPos(CopyPos(skill->tag()));
    } else if (const auto* commit = As<us::commitpos::request>(request)) {
        me.SetPos(CopyPos(commit->tag()));
        if (commit->HasDisplacement())
            me.SetDisplacement(commit->displacement());
    } else if (const auto* pick = As<us::pickupitem::request>(request)) {
        me.SetActions(me.actions() | kPickUp);
        auto list = me.pickup() ? me.pickup() : std::make_shared<RecordList<us::Resource>>();
        auto res = std::make_shared<us::Resource>();
        res->SetId(pick->id());
        list->push_back(res);
        me.SetPickup(list);
    } else if (const auto* up = As<us::upgradeability::request>(request)) {
        me.SetActions(me.actions() | kAbility);
        me.SetAbility(up->ability());
    } else if (const auto* reborn = As<us::reborn::request>(request)) {
        me.SetActions(me.actions() | kReborn);
        me.SetChargereborn(reborn->charge());
    } else if (const auto* robots = As<us::uploadrobotaction::request>(request)) {
        if (robots->newrobots()) {
            for (const auto& robot : *robots->newrobots()) {
                if (robot &&
                    std::find(state.actors.begin(), state.actors.end(), robot->uid()) == state.actors.end()) {
                    state.actors.push_back(robot->uid());
                    state.joins.push_back(Joined(*robot));
                }
            }
        }
        if (robots->leaverobots()) {
            for (std::int64_t uid : *robots->leaverobots()) {
                if (const auto at = std::find(state.actors.begin(), state.actors.end(), uid);
                    at != state.actors.end()) {
                    state.actors.erase(at);
                    state.leaves.push_back(uid);
                }
            }
        }
        if (robots->actions()) {
            for (const auto& a : *robots->actions()) {
                if (!a)
                    continue;
                auto& robot = Pending(state, a->uid());
                robot.SetDir(a->dir());
                robot.SetActions(robot.actions() | a->actions());
                robot.SetPos(CopyPos(a->pos()));
                robot.SetIsground(a->isground());
                if (a->HasDisplacement())
                    robot.SetDisplacement(a->displacement());
            }
        }
    }
    return nullptr;
}

std::vector<std::pair<std::uint32_t, std::shared_ptr<us::FrameActions>>> Room::Step() {
    std::vector<std::pair<std::uint32_t, std::shared_ptr<us::FrameActions>>> frames;
    for (auto& [conv, state] : m_Rooms) {
        if (!state.started)
            continue;
        auto frame = std::make_shared<us::FrameActions>();
        state.frame += 1;
        frame->SetFrame(state.frame);
        frame->SetTime(state.frame * 5);  // 50 ms in the server's unit of 10 ms
        auto actions = std::make_shared<RecordList<us::PlayerAction>>();
        for (auto& [uid, action] : state.pending)
            actions->push_back(action);
        state.pending.clear();
        frame->SetActions(actions);
        if (state.frame == 1 && state.actors.size() > 1)
            frame->SetMainclient(m_Uid);  // robots to run
        if (!state.joins.empty()) {
            auto players = std::make_shared<RecordList<us::UserStatus>>();
            for (auto& join : state.joins)
                players->push_back(std::move(join));
            state.joins.clear();
            frame->SetNewplayers(players);
        }
        if (!state.leaves.empty()) {
            auto uids =
                std::make_shared<platform::sproto::IntegerList>(state.leaves.begin(), state.leaves.end());
            state.leaves.clear();
            frame->SetLeaveplayers(uids);
        }
        frames.emplace_back(conv, frame);
        if (state.timed && state.frame >= m_TimeLimitFrames) {
            state.started = false;
            auto up = std::make_shared<us::timeup::request>();
            auto mates = std::make_shared<RecordList<us::Roommate>>();
            for (std::int64_t uid : state.actors) {
                auto mate = std::make_shared<us::Roommate>();
                mate->SetUid(uid);
                mates->push_back(mate);
            }
            up->SetRoommate(mates);
            m_TimeUps.emplace_back(conv, up);
        }
    }
    return frames;
}

std::vector<std::pair<std::uint32_t, std::shared_ptr<SprotoTypeBase>>> Room::TakeTimeUps() {
    return std::exchange(m_TimeUps, {});
}

}  // namespace testserver
