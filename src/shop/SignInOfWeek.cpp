/*
 * Runs the sign-in page of the activity window: it reads the sign-in record, draws the three
 * cumulative gifts from it, claims them and credits the rewards. onSignRecord copies the state
 * from UserData into sign_list, signCount and signNum_list, and initView draws from those copies,
 * so the copy has to come first. initView in turn stores whether a gift is claimable, which
 * onShowRedPoint reads, so the dots come last. A claim goes from onGetTotalGift through
 * onAddSignReward to BookPack, which raises a flag; the next refresh in Update then redraws the
 * page from fresh records.
 */
#include "shop/SignInOfWeek.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/PackData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/ActivityViews.h"
#include "shop/SignInRow.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

namespace {

// Ends with a slash because callers append the child's name directly.
constexpr std::string_view kActivityBg = "activity/activity_bg/";

// Floor division, so a time before 1970 falls on the second before.
std::time_t SecondsOf(std::int64_t ms) {
    // Integer division truncates toward zero: -1500 ms gives -1 with remainder -500, and the step
    // below lowers it to -2. An exact -2000 has remainder 0 and stays at -2.
    std::int64_t seconds = ms / 1000;
    if (ms % 1000 < 0)
        --seconds;
    return static_cast<std::time_t>(seconds);
}

void PlayPress() {
    SoundManager::GetInstance().PlaySound("press");
}

}  // namespace

std::tm SignInOfWeek::StampToDataTime(const std::string& timeStamp) {
    std::int64_t ms = 0;
    const char* end = timeStamp.data() + timeStamp.size();
    const auto [ptr, ec] = std::from_chars(timeStamp.data(), end, ms);
    // The ptr test refuses trailing characters: "12ab" parses to 12 without an error code, which
    // is why ms is reset to 0 here. Empty text and values beyond 64 bits are reported through ec.
    if (ec != std::errc() || ptr != end) {
        engine::Log::Error("SignInOfWeek: time stamp \"" + timeStamp + "\" is not a number; using 0");
        ms = 0;
    }
    const std::time_t seconds = SecondsOf(ms);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::int32_t SignInOfWeek::TodayWeekday() {
    std::int64_t now = GlobalData::ServerNow();
    if (now == 0)
        now = engine::Clock::UtcMs();  // no server time yet: the device's clock
    return StampToDataTime(std::to_string(now)).tm_wday;
}

void SignInOfWeek::RefreshSignState() {
    UserData& user = UserData::GetInstance();
    const std::vector<std::int32_t> week = user.onSignRecord(false);
    // A record shorter than seven entries sets the remaining days to 0, so no value of an earlier
    // call survives in the shared array; entries past the seventh are ignored.
    for (std::size_t i = 0; i < sign_list.size(); ++i)
        sign_list[i] = i < week.size() ? week[i] : 0;
    signCount = user.signinCount();
    currentDay = TodayWeekday();
}

void SignInOfWeek::Awake() {
    Init();
}

// The order matters: both page references must be found before initView and onInitSignIn use them,
// the records must be read before initView draws, and onShowRedPoint follows initView because it
// reads the claimable flag stored there.
void SignInOfWeek::Start() {
    if (engine::GameObject* panel = activity::Child(Root(), "activity"))
        ScreenUtils::SetScale(panel->GetTransform());
    LoadManager::PreLoadResource(kTaskItem);
    signinUI = activity::Child(Root(), "activity/activity_bg/signofweek");
    detailTaskUI = activity::Child(Root(), "activity/activity_bg/deilytask");
    onTaskRecord();
    onSignRecord();
    initView();
    onInitSignIn(true, false, false);
    if (slidebar)
        slidebar->SetMaxValue(static_cast<float>(kBarMax));
    content = activity::Child(detailTaskUI.Get(), "Scroll View/Viewport/Content");
    onDailyTask();
    onShowRedPoint();
}

void SignInOfWeek::Update() {
    if (engine::Time::FrameCount() % 60 != 0)
        return;
    // onSignRecord updates currentDay, so this branch does not repeat on the next check. It also
    // precedes RedrawCells, so the shared week state is already new when the grid draws. When
    // currentDay is 6 and the clock now gives 0, the grid is redrawn here and the gifts by the
    // isSignin block below, in the same pass.
    if (TodayWeekday() != currentDay) {
        // A new day began while the window is open: today's cell and claim move with it.
        isSignin = true;
        onSignRecord();
        if (SignInRow* grid = GetGameObject().GetComponentInChildren<SignInRow>())
            grid->RedrawCells();
    }
    // BookPack also raises this flag, so after a claim the page is redrawn at the next checked
    // frame rather than at once.
    if (isSignin) {
        onSignRecord();
        initView();
        onShowRedPoint();
        isSignin = false;
    }
    UserData& user = UserData::GetInstance();
    if (isReceiveTaskGift || user.isUpdateTask()) {
        onTaskRecord();
        onDailyTask();
        isReceiveTaskGift = false;
        user.SetIsUpdateTask(false);
    }
}

void SignInOfWeek::onTaskEvent() {
    PlayPress();
    onInitSignIn(true, false, false);
    onDailyTask();
}

// Only switches the visible page. Its contents were drawn by Start and are redrawn by Update when
// isSignin is set.
void SignInOfWeek::onSigninEvent() {
    PlayPress();
    onInitSignIn(false, true, false);
}

void SignInOfWeek::onGrewEvent() {
    PlayPress();
}

void SignInOfWeek::onCloseEvent() {
    PlayPress();
    // Counterpart of the PreLoadResource call in Start.
    LoadManager::ReleaseResource(kTaskItem);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::signin);
}

// A true flag gives its tab picture 0 and a white label, a false one picture 1 and a grey label.
// The first two flags also show or hide their pages, so a caller must pass at most one of them as
// true to keep the pages from showing together; btGrew changes its button alone.
void SignInOfWeek::onInitSignIn(bool btStak, bool btSignin, bool btGrew) {
    const std::array<std::pair<const char*, bool>, 3> tabs{
        {{"bt_task", btStak}, {"bt_sign", btSignin}, {"bt_grew", btGrew}}};
    for (const auto& [name, selected] : tabs) {
        const std::string path = std::string(kActivityBg) + name;
        activity::SetPicture(Root(), path, btImagArray[selected ? 0 : 1]);
        if (engine::GameObject* label = activity::Child(Root(), path + "/Text"))
            if (auto* text = label->GetComponent<engine::Text>())
                text->SetColor(selected
                                   ? engine::Color{1.0f, 1.0f, 1.0f, 1.0f}
                                   : engine::Color{90.0f / 255.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f});
    }
    if (detailTaskUI)
        detailTaskUI->SetActive(btStak);
    if (signinUI)
        signinUI->SetActive(btSignin);
}

void SignInOfWeek::onSignRecord() {
    RefreshSignState();
    const std::vector<std::int32_t> total = UserData::GetInstance().onSignRecord(true);
    for (std::size_t i = 0; i < signNum_list.size(); ++i)
        signNum_list[i] = i < total.size() ? total[i] : 0;
}

void SignInOfWeek::initView() {
    engine::GameObject* page = signinUI.Get();
    activity::SetText(page, "tips/Text", fmt::format("累计签到次数：{}天", signCount));
    bool claimable = false;
    for (std::size_t i = 0; i < signNum.size(); ++i) {
        // Each gift is locked, claimable or claimed. With signCount 5 and signNum_list {1, 0, 0},
        // gift 0 (3 days) shows as claimed, gift 1 (5 days) can be claimed, and gift 2 (7 days)
        // stays disabled because 5 is below 7.
        const bool reached = signCount >= signNum[i];
        activity::SetInteractable(page, obtain_gift[i], false);
        if (reached && signNum_list[i] != 1) {
            activity::SetInteractable(page, obtain_gift[i], true);
            activity::SetPicture(page, obtain_gift[i], kButtonClaim);
            activity::SetText(page, obtainLabArray[i], "领取");
            claimable = true;
        } else if (reached) {
            activity::SetActive(page, obtainImgArray[i], true);
            activity::SetText(page, obtainLabArray[i], "已领取");
            activity::SetPicture(page, obtain_gift[i], kButtonDone);
        }
        onShowGiftListener(static_cast<std::int32_t>(i), activity::Child(page, obtain1_detail[i]),
                           activity::Child(page, obtain2_detail[i]));
    }
    // onShowRedPoint reads this flag back for the main UI's dot, so one claimable gift among the
    // three is enough to light it.
    UserData::GetInstance().SetIsRecvGift(claimable);
    activity::SetActive(Root(), std::string(kActivityBg) + "bt_sign/Image", claimable);
}

void SignInOfWeek::onShowGiftListener(std::int32_t index, engine::GameObject* b1, engine::GameObject* b2) {
    engine::Ref<engine::GameObject> self(Root());
    const auto i = static_cast<std::size_t>(index);
    if (UIEventTrigger* axe = UIEventTrigger::Get(b1, true)) {
        // Assigned rather than added, so the repeated calls from initView replace the handler
        // instead of stacking popups on one click.
        axe->onClick = [self, i](engine::GameObject*) {
            PlayPress();
            if (auto* window = self ? self->GetComponent<SignInOfWeek>() : nullptr)
                window->onShowGiftView(&self->GetTransform(), "斧头",
                                       std::string(axeStr[i]) + "以及宝石和金币等。",
                                       "签到、任务、商店购买获得", giftImgArray[i]);
        };
    }
    if (UIEventTrigger* second = UIEventTrigger::Get(b2, true)) {
        second->onClick = [self, index](engine::GameObject*) {
            PlayPress();
            auto* window = self ? self->GetComponent<SignInOfWeek>() : nullptr;
            const PackData* pack = GetCurPackData(index, false, true);
            // The popup describes the pack's second entry, so a pack with fewer than two entries
            // opens nothing.
            if (window == nullptr || pack == nullptr || pack->Item().size() < 2)
                return;
            if (pack->Item()[1].Type() == 807) {
                window->onShowGiftView(&self->GetTransform(), "小黄碎片", "小黄碎片，集满可兑换一个小黄皮肤",
                                       "由累计签到获得", giftImgArray[5]);
                return;
            }
            // Whatever is not type 807 is presented as currency: gift 0 as coins with picture 3,
            // gifts 1 and 2 as diamonds with picture 4.
            const bool coins = index == 0;
            window->onShowGiftView(&self->GetTransform(), coins ? "金币" : "钻石", kCurrencyDetail,
                                   kCurrencyWay, giftImgArray[coins ? 3 : 4]);
        };
    }
}

// i indexes the three-element gift arrays, so it must be 0, 1 or 2, as the three claim handlers
// pass.
void SignInOfWeek::onGetTotalGift(std::int32_t i) {
    PlayPress();
    engine::Ref<engine::GameObject> self(Root());
    RequestManager::SignInGiftRequest(2, i, [self, i] {
        // The claim stands on the server: it is marked and booked even when the window is gone.
        UserData& user = UserData::GetInstance();
        auto* window = self ? self->GetComponent<SignInOfWeek>() : nullptr;
        if (window == nullptr) {
            if (const PackData* pack = GetCurPackData(i, false, true))
                for (const PropertyData& entry : pack->Item())
                    ItemBooking::Book(entry.Type(), entry.Value(), FragmentRule::ConvertAll);
            user.onModifySignRecord(i, true);
            user.SetIsRecvGift(false);
            return;
        }
        const auto k = static_cast<std::size_t>(i);
        engine::GameObject* page = window->signinUI.Get();
        activity::SetActive(page, obtainImgArray[k], true);
        activity::SetInteractable(page, obtain_gift[k], false);
        activity::SetText(page, obtainLabArray[k], "已领取");
        activity::SetPicture(page, obtain_gift[k], kButtonDone);
        // The continuation runs inside this call, after BookPack has filled rewardList and
        // m_Bookings, which the popup reads. Without a pack it shows the toast instead, and the
        // claim is still marked below.
        window->onAddSignReward(i, true, 730 + i, [self] {
            if (auto* w = self ? self->GetComponent<SignInOfWeek>() : nullptr)
                w->onShowObtainGiftUI();
        });
        user.onModifySignRecord(i, true);
        // Clears the flag for the moment. Once BookPack has set isSignin, the next refresh lets
        // initView work it out again, so a second gift still waiting lights the dot again.
        user.SetIsRecvGift(false);
        window->onShowMainUIRedPoint(false);
    });
}

void SignInOfWeek::onShowRedPoint() {
    UserData& user = UserData::GetInstance();
    const bool task = user.onReadTaskEvent();
    activity::SetActive(Root(), std::string(kActivityBg) + "bt_task/Image", task);
    onShowMainUIRedPoint(task || user.isRecvGift());
}

void SignInOfWeek::onShowMainUIRedPoint(bool isShow) {
    // The main UI is looked up beside this window, under the same parent.
    engine::Transform* layer = GetTransform().Parent();
    activity::SetActive(activity::Child(layer, "MainUI(Clone)/mainui/main_button_sign/Image"), "", isShow);
}

void SignInOfWeek::onShowSigninRedPoint() {
    (void)activity::Child(Root(), std::string(kActivityBg) + "bt_sign/Image");
}

// Looks up in two steps, from the event row to its pack id and then to the pack. Callers must
// handle a null result.
const PackData* SignInOfWeek::GetCurPackData(std::int32_t typeId, bool isTaskEvent, bool isTotal) {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    const EventData* row = isTaskEvent ? tables.GetEventDataByTaskType(typeId, isTotal)
                                       : tables.GetEventDataBySignType(typeId, isTotal);
    return row ? tables.GetPackDataByID(row->Pack_id()) : nullptr;
}

void SignInOfWeek::BookPack(const PackData& pack, bool signPack) {
    // A new list instead of clearing the old one, so whoever still shares the previous claim's
    // list keeps its contents.
    rewardList = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
    m_Bookings.clear();
    for (const PropertyData& entry : pack.Item()) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(entry.Type());
        item->SetNum(entry.Value());
        rewardList->push_back(item);
        // Set inside the loop, so a pack without entries requests no redraw.
        if (signPack)
            isSignin = true;
        else
            isReceiveTaskGift = true;
        m_Bookings.push_back(ItemBooking::Book(entry.Type(), entry.Value(), FragmentRule::ConvertAll));
    }
}

void SignInOfWeek::onAddSignReward(std::int32_t type, bool isTotal, std::int32_t /*axeId*/,
                                   std::function<void()> action) {
    const PackData* pack = GetCurPackData(type, false, isTotal);
    if (pack == nullptr) {
        UIManager::GetInstance().ShowToastUI(kDataError, &GetTransform());
        return;
    }
    BookPack(*pack, true);
    if (action)
        action();
}

void SignInOfWeek::onShowObtainGiftUI(engine::Transform* /*trans*/) {
    SoundManager::GetInstance().PlaySound("reward");
    engine::Ref<engine::GameObject> self(Root());
    // Copied because the next BookPack clears m_Bookings, possibly while this popup is still open.
    // The rewards are already booked by now, so if the window is gone at closing, only the
    // conversion notices are dropped.
    std::vector<Booking> bookings = m_Bookings;
    UIManager::GetInstance().ShowObtain(rewardList, [self, bookings] {
        if (!self)
            return;
        for (const Booking& booking : bookings)
            if (booking.exchanged)
                ItemBooking::ShowConversion(booking, &self->GetTransform());
    });
}
