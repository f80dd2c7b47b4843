// The task page of the activity window: the fifteen daily task rows, their claim and go-to actions,
// the activity bar and the five activity gifts.
#include <algorithm>
#include <any>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"

#include "data/EventData.h"
#include "data/GameConfigManager.h"
#include "data/PackData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/ActivityViews.h"
#include "shop/SignInOfWeek.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

namespace {

// The target count of a daily task (0 without its row).
std::int64_t TargetOf(std::int32_t id) {
    const EventData* row = GameConfigManager::GetInstance().GetEventDataByTaskType(id, false);
    return row ? row->Count() : 0;
}

// Of the ids 0 to 14, these are exactly the three onToFinishTask has no case for. Giving one of
// them a destination means changing both places, or its button stays disabled until the task is
// finished.
bool HasNoGoTo(std::int32_t id) {
    return id == 7 || id == 8 || id == 13;
}

void EnterRoom(GameType type) {
    GlobalManager::LoadFightRoom(static_cast<std::int32_t>(type));
}

// Null once the window's object is gone. Callbacks ask again at each stage, because the window can
// close between a click, its reply and the popup.
SignInOfWeek* WindowOf(const engine::Ref<engine::GameObject>& self) {
    return self ? self->GetComponent<SignInOfWeek>() : nullptr;
}

// The activity gifts' fixed data: axe item, picture and way text when locked, detail text.
struct GiftLook {
    std::int32_t axe = 0;
    std::string picture;
    std::string way;
    std::string detail;
};

GiftLook LookOfGift(std::int32_t index, const PackData& pack) {
    // The first pack entry alone decides, and an empty pack counts as no fragment. Gifts 0 and 3
    // are the ones whose look depends on it.
    const bool fragment = !pack.Item().empty() && pack.Item()[0].Type() == 814;
    switch (index) {
        case 0:
        case 3:
            if (fragment)
                return {0, SignInOfWeek::giftImgArray[6], "由活跃任务获得", SignInOfWeek::kCurrencyDetail};
            return {0, index == 0 ? SignInOfWeek::kGold : SignInOfWeek::kDiamond, SignInOfWeek::kCurrencyWay,
                    SignInOfWeek::kCurrencyDetail};
        case 1:
            return {730, SignInOfWeek::giftImgArray[0], "签到、任务、商店购买获得",
                    std::string(SignInOfWeek::axeStr[0]) + "以及宝石和金币等。"};
        case 2:
            return {731, SignInOfWeek::giftImgArray[1], "签到、任务、商店购买获得",
                    std::string(SignInOfWeek::axeStr[1]) + "以及宝石和金币等。"};
        // Reached by index 4, the fifth gift, since 0 to 3 have their own cases.
        default:
            return {732, SignInOfWeek::giftImgArray[2], "签到、任务、商店购买获得",
                    std::string(SignInOfWeek::axeStr[2]) + "以及宝石和金币等。"};
    }
}

}  // namespace

void SignInOfWeek::onTaskRecord() {
    const std::int32_t bits = UserData::GetInstance().totaldaytask();
    // Bit i of the stored number is the claimed mark of gift i: a value of 5, binary 101, marks
    // gifts 0 and 2. onMoDifyTaskRecord writes the same bits.
    for (std::size_t i = 0; i < task_list.size(); ++i)
        task_list[i] = (bits >> i) & 1;
}

void SignInOfWeek::onDailyTask() {
    const auto& tasks = UserData::GetInstance().daytask();
    // Must run before onTaskProgressInit, because it recounts m_BarValue, which decides the gifts
    // that can be claimed. Without a task list from the server an empty one is used, so the rows
    // still appear with zero progress.
    onLoadTaskList(tasks ? *tasks : std::vector<std::shared_ptr<SprotoType::DayTask>>{});
    std::vector<TaskData> rows = list_first;
    // Claimed tasks go behind the open ones.
    rows.insert(rows.end(), list_finish.begin(), list_finish.end());
    onBindItem(rows);
    // Pending marks are otherwise cleared on a successful reply; without this reset a claim that
    // got none would leave its gift blocked.
    m_GiftPending = {};
    onTaskProgressInit();
}

// Null entries are skipped and the first match wins. A task that is not in the list gives a
// default FinishTask, so onLoadTaskList compares the id before it uses the count.
SignInOfWeek::FinishTask SignInOfWeek::GetFinishTasks(
    const std::vector<std::shared_ptr<SprotoType::DayTask>>& list, std::int64_t id) {
    for (const auto& task : list)
        if (task && task->id() == id)
            return {task->id(), task->num(), task->recv()};
    return {};
}

// Judges by the first pack entry. A missing pack shows a toast and returns false, which callers
// draw as gold.
bool SignInOfWeek::isDiamondGift(std::int32_t id) {
    const PackData* pack = GetCurPackData(id, true, false);
    if (pack == nullptr) {
        UIManager::GetInstance().ShowToastUI(kDataError, &GetTransform());
        return false;
    }
    return !pack->Item().empty() && pack->Item()[0].Type() == 2;
}

void SignInOfWeek::onLoadTaskList(const std::vector<std::shared_ptr<SprotoType::DayTask>>& list) {
    // The bar value is the number of claimed tasks, counted again from zero on each load.
    m_BarValue = 0;
    if (slidebar)
        slidebar->SetValueWithoutNotify(0.0f);
    list_first.clear();
    list_finish.clear();
    // Walks all known tasks, not the server's entries, so a task the server did not send still
    // gets a row.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(taskName.size()); ++id) {
        const FinishTask task = GetFinishTasks(list, id);
        TaskData row;
        row.id = id;
        row.title = taskName[static_cast<std::size_t>(id)];
        row.detail = taskDetail[static_cast<std::size_t>(id)];
        row.giftimg = isDiamondGift(id) ? kDiamond : kGold;
        // Without a pack the task gets no row and does not count towards the bar, even if it is
        // claimed.
        const PackData* pack = GetCurPackData(id, true, false);
        if (pack == nullptr)
            continue;
        row.giftnum = pack->Item().empty() ? 0 : pack->Item()[0].Value();
        const std::int64_t target = TargetOf(id);
        // With a count of 2 and a target of 3 the row shows "[2/3]"; a task without an entry shows
        // 0.
        const std::int64_t progress = task.id == id ? task.num : 0;
        row.taskProgress = fmt::format("[{}/{}]", progress, target);
        row.tasknum = task.num;
        row.isenable = true;
        if (task.recv) {
            row.recvgiftimg = kButtonDone;
            row.bttext = "已领取";
            row.isenable = false;
            ++m_BarValue;
        } else {
            // The id test matters when the target is 0 for want of a table row: 0 >= 0 would
            // otherwise make a task without an entry claimable.
            const bool finished = progress >= target && task.id == id;
            // An unfinished task without a destination gets a disabled button. The others stay
            // enabled, because their button then leads to the place where the task is done.
            if (HasNoGoTo(id)) {
                row.bttext = finished ? "领取" : "未完成";
                row.recvgiftimg = finished ? kButtonClaim : kButtonDone;
                row.isenable = finished;
            } else {
                row.bttext = finished ? "领取" : "前往";
                row.recvgiftimg = finished ? kButtonClaim : kButtonGo;
            }
        }
        row.isreceive = task.recv;
        (task.recv ? list_finish : list_first).push_back(std::move(row));
    }
    if (slidebar)
        slidebar->SetValueWithoutNotify(static_cast<float>(m_BarValue));
}

void SignInOfWeek::onRemoveAllItem() {
    ++m_RowGeneration;  // rows of an earlier build that arrive later are dropped
    engine::GameObject* list = content.Get();
    if (list == nullptr)
        return;
    engine::Transform& parent = list->GetTransform();
    // Counting upwards relies on Destroy leaving the child under its parent until later; if
    // children left at once, the indexes would shift and every second one would be missed.
    for (std::size_t i = 0; i < parent.ChildCount(); ++i)
        engine::Object::Destroy(&parent.GetChild(i)->GetGameObject());
}

void SignInOfWeek::onBindItem(const std::vector<TaskData>& m_list) {
    onRemoveAllItem();
    if (!content)
        return;
    engine::Ref<engine::GameObject> self(Root());
    // Read after onRemoveAllItem has raised it, so this build's rows match until the next build.
    // If the page is built twice quickly, late rows of the first find a higher number and are
    // destroyed.
    const std::uint64_t generation = m_RowGeneration;
    for (const TaskData& data : m_list) {
        // data is captured by value, because the list passed in may be gone when the row arrives.
        LoadManager::CreateInstanceAutoRelease(kTaskItem, [self, generation, data](engine::GameObject* item) {
            if (item == nullptr)
                return;
            SignInOfWeek* window = WindowOf(self);
            if (window == nullptr || !window->content || window->m_RowGeneration != generation) {
                engine::Object::Destroy(item);
                return;
            }
            item->GetTransform().SetParent(&window->content->GetTransform(), false);
            item->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            TaskRow* row = item->GetComponent<TaskRow>();
            if (row == nullptr)
                row = item->AddComponent<TaskRow>();
            // Draw comes first: it enables the claim button for any unclaimed task, and onShowItem
            // then sets it from isenable, which keeps an unfinished task without a destination
            // disabled.
            row->Draw(data);
            window->onShowItem(item, data.id, data.tasknum, data.isenable);
        });
    }
}

void SignInOfWeek::onShowItem(engine::GameObject* item, std::int32_t id, std::int64_t taskNum,
                              bool isEnable) {
    // The target and the count are fixed when the row is drawn; progress made afterwards affects
    // the click only once the page is rebuilt.
    const std::int64_t target = TargetOf(id);
    engine::Ref<engine::GameObject> self(Root());
    if (UIEventTrigger* gift = UIEventTrigger::Get(activity::Child(item, "bt_gift"), true)) {
        gift->onClick = [self, id](engine::GameObject*) {
            SignInOfWeek* window = WindowOf(self);
            if (window == nullptr)
                return;
            const bool diamond = window->isDiamondGift(id);
            window->onShowGiftView(&self->GetTransform(), diamond ? "钻石" : "金币", kCurrencyDetail,
                                   kCurrencyWay, diamond ? kDiamond : kGold);
        };
    }
    engine::GameObject* claim = activity::Child(item, "bt_getgift");
    auto* button = claim ? claim->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr)
        return;
    button->SetInteractable(isEnable);
    engine::Ref<engine::GameObject> row(item);
    // AddListener adds to what is there, so this method must run once per row; a second run would
    // send a second claim on one click.
    button->onClick.AddListener([self, row, id, taskNum, target] {
        SignInOfWeek* window = WindowOf(self);
        if (window == nullptr)
            return;
        // A count at or above the target is a finished task: it is claimed.
        if (taskNum < target) {
            window->onToFinishTask(id);
            return;
        }
        // The first argument tells the kinds of claim apart: 3 with a task id here, 4 with a gift
        // index in onTaskGiftListener.
        RequestManager::SignInGiftRequest(3, id, [self, row, id, target] {
            // The model is updated before the window is looked up, so the claim is kept without a
            // window and a rebuild below already sees the task as claimed.
            auto task = std::make_shared<SprotoType::DayTask>();
            task->SetId(id);
            task->SetNum(target);
            task->SetRecv(true);
            UserData::GetInstance().onUpdataTaskList(task);
            SignInOfWeek* w = WindowOf(self);
            if (w == nullptr) {
                // The claim stands on the server: its reward is booked without the window.
                if (const PackData* pack = GetCurPackData(id, true, false))
                    for (const PropertyData& entry : pack->Item())
                        ItemBooking::Book(entry.Type(), entry.Value(), FragmentRule::ConvertAll);
                return;
            }
            if (engine::GameObject* r = row.Get()) {
                // The bar is moved by hand only when the row is still there; the rebuild in the
                // other branch recounts it from the model, and adding here as well would count the
                // task twice.
                w->onSlideBarEvent(1);
                activity::SetPicture(r, "bt_getgift", kButtonDone);
                activity::SetActive(r, "bt_getgift/Image", true);
                activity::SetText(r, "bt_getgift/Text", "已领取");
                activity::SetInteractable(r, "bt_getgift", false);
            } else {
                // The page was rebuilt while the claim was under way: draw it again from the model.
                w->onDailyTask();
            }
            w->onAddTaskReward(id, false, 0, [self] {
                if (SignInOfWeek* again = WindowOf(self))
                    again->onShowObtainGiftUI();
            });
            w->onShowRedPoint();
        });
    });
}

void SignInOfWeek::onToFinishTask(std::int32_t id) {
    // Ids without a case do nothing.
    switch (id) {
        case 0:
            onSigninEvent();
            return;
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 11:
        case 12:
        case 14: {
            // Ids 1 and 2 lead to the free mode, the other six of this group to the time mode.
            const GameType type = id == 1 || id == 2 ? GameType::FreeMode : GameType::TimeMode;
            onCloseEvent();
            UserData::GetInstance().SetIsGameMode(true);
            UIManager::GetInstance().HideUI(UIType::minichat);
            UIManager::GetInstance().HideUI(UIType::main);
            EnterRoom(type);
            return;
        }
        case 5:
            onCloseEvent();
            EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::wishing, std::any{});
            return;
        case 9:
        case 10:
            onCloseEvent();
            EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::shop, std::any{});
            return;
        default:
            return;
    }
}

void SignInOfWeek::onAddTaskReward(std::int32_t type, bool isTotal, std::int32_t /*axeId*/,
                                   std::function<void()> action) {
    // isTotal selects between two sets of packs under the same numbers: type 2 is task 2 when
    // false and activity gift 2 when true.
    const PackData* pack = GetCurPackData(type, true, isTotal);
    if (pack == nullptr) {
        UIManager::GetInstance().ShowToastUI(kDataError, &GetTransform());
        return;
    }
    // Booking comes before the callback. If the pack is missing the callback is not run, so no
    // reward popup opens for something that was not credited.
    BookPack(*pack, false);
    if (action)
        action();
}

void SignInOfWeek::onTaskProgressInit() {
    for (std::int32_t index = 0; index < static_cast<std::int32_t>(bt_taskgift.size()); ++index) {
        engine::GameObject* bt =
            activity::Child(detailTaskUI.Get(), bt_taskgift[static_cast<std::size_t>(index)]);
        const PackData* pack = GetCurPackData(index, true, true);
        // A missing pack ends the loop after one toast, so the gifts behind it get neither a text
        // nor a handler from this pass.
        if (pack == nullptr) {
            UIManager::GetInstance().ShowToastUI(kDataError, &GetTransform());
            return;
        }
        activity::SetText(bt, "Text", fmt::format("{0}", pack->Item().empty() ? 0 : pack->Item()[0].Value()));
        onTaskGiftListener(index, bt);
    }
}

// index must be 0 to 4; it is not checked. The last gift needs the bar to stand exactly at its
// need, the others at or above theirs.
bool SignInOfWeek::GiftClaimable(std::int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    const bool reached = index == 4 ? m_BarValue == kGiftNeeds[i] : m_BarValue >= kGiftNeeds[i];
    return reached && task_list[i] != 1;
}

void SignInOfWeek::onTaskGiftListener(std::int32_t index, engine::GameObject* bt) {
    const PackData* pack = GetCurPackData(index, true, true);
    if (pack == nullptr || bt == nullptr)
        return;
    const auto i = static_cast<std::size_t>(index);
    const GiftLook look = LookOfGift(index, *pack);
    // The result is kept for the click handler, which reads this flag instead of working it out
    // again.
    isGainReward[i] = GiftClaimable(index);
    if (auto* animator = bt->GetComponent<engine::Animator>())
        animator->SetEnabled(isGainReward[i]);
    // A disabled animator leaves the last size it set, so the button is put back to normal size.
    if (!isGainReward[i])
        bt->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    UIEventTrigger* trigger = UIEventTrigger::Get(bt, true);
    if (trigger == nullptr)
        return;
    engine::Ref<engine::GameObject> self(Root());
    const std::string title = fmt::format("活跃礼包{}", index + 1);
    trigger->onClick = [self, index, i, look, title](engine::GameObject*) {
        SignInOfWeek* window = WindowOf(self);
        if (window == nullptr)
            return;
        // Decided at the click, not when the handler is made: the same handler claims first and
        // opens the detail popup once the gift is claimed.
        if (!window->isGainReward[i] || window->task_list[i] == 1) {
            window->onShowGiftView(&self->GetTransform(), title, look.detail, look.way, look.picture);
            return;
        }
        // One claim at a time: a click while it is under way sends nothing.
        if (window->m_GiftPending[i])
            return;
        window->m_GiftPending[i] = true;
        RequestManager::SignInGiftRequest(4, index, [self, index, i, look] {
            SignInOfWeek* w = WindowOf(self);
            if (w == nullptr) {
                // Without a window the pack is booked and the claimed bit set directly, the two
                // things onAddTaskReward and onMoDifyTaskRecord do below.
                if (const PackData* p = GetCurPackData(index, true, true))
                    for (const PropertyData& entry : p->Item())
                        ItemBooking::Book(entry.Type(), entry.Value(), FragmentRule::ConvertAll);
                UserData& user = UserData::GetInstance();
                user.SetTotaldaytask(user.totaldaytask() | (1 << index));
                return;
            }
            // Claimed at its first success: a later click opens the detail popup instead.
            w->task_list[i] = 1;
            w->isGainReward[i] = false;
            w->m_GiftPending[i] = false;
            w->onAddTaskReward(index, true, look.axe, [self] {
                if (SignInOfWeek* again = WindowOf(self))
                    again->onShowObtainGiftUI();
            });
            // Writes the claim into the user data too; task_list alone would lose it when
            // onTaskRecord next reads the bits.
            w->onMoDifyTaskRecord(index);
        });
    };
}

void SignInOfWeek::onSlideBarEvent(std::int32_t flag) {
    // flag is the step to add, 1 for a claimed task. The count and the slider move by the same
    // step, so they stay equal after onLoadTaskList has set both.
    m_BarValue += flag;
    if (slidebar) {
        // The bar only displays progress, so the player must not be able to drag it.
        slidebar->SetInteractable(false);
        slidebar->SetValueWithoutNotify(slidebar->Value() + static_cast<float>(flag));
    }
}

void SignInOfWeek::onMoDifyTaskRecord(std::int32_t index) {
    UserData& user = UserData::GetInstance();
    // Sets one bit and keeps the rest: index 2 turns binary 00001 into 00101. Setting a bit twice
    // changes nothing.
    user.SetTotaldaytask(user.totaldaytask() | (1 << index));
}
