// SignInOfWeek: the activity window (screen type signin): three tabs (daily tasks with the activity
// gifts, the weekly sign-in page, a third tab that only plays a sound), the sign-in page's three
// cumulative gifts, the red dots, the periodic refresh and the crediting of every reward the window
// claims. SignInRow (the week grid) derives from it and shares its class-wide state.
//
// Claims go through RequestManager::SignInGiftRequest (`recveventgift` {type, subtype}): 1 today's
// sign-in (subtype the weekday, Sunday 0), 2 a cumulative gift (0, 1, 2 at 3, 5, 7 days), 3 a daily
// task (its id), 4 an activity gift (0..4). Only a successful reply runs the claim's continuation:
// the window then marks the claim in UserData and books the reward pack's entries by item id
// (ItemBooking; fragments by the draw rule, so converted pieces never enter the bag), and the
// items-obtained popup lists them; conversions are shown when it closes.
//
// Today's weekday is that of the server clock now (GlobalData::ServerNow: the time last fetched
// plus the monotonic time since), in the device's time zone; the refresh notices a new day and
// redraws the sign-in page and the grid.
//
// Class-wide state (sign_list, currentDay, signCount, isSignin) is shared by the window and the grid
// and outlives them; RefreshSignState sets it from UserData and the clock, and both the window and
// the grid call it before they draw, whichever starts first.
//
// Refresh: on each rendered frame whose number is a multiple of 60 the window redraws what changed
// (isSignin: the sign-in page; isReceiveTaskGift or UserData::isUpdateTask: the task page).
//
// Thread: main thread only. Lifetime: owned by the window's object; asynchronous arrivals (rows,
// pictures, replies) hold weak handles and do nothing once the window is gone.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

#include "foundation/HotFixBehaviour.h"
#include "shop/ItemBooking.h"
#include "shop/TaskRow.h"

class PackData;
namespace SprotoType {
class Item;
class DayTask;
}  // namespace SprotoType

class SignInOfWeek : public HotFixBehaviour {
public:
    using ItemList = std::shared_ptr<std::vector<std::shared_ptr<SprotoType::Item>>>;

    SignInOfWeek() : HotFixBehaviour("SignInOfWeek") {}

    static constexpr const char* kTaskItem = "Prefabs/UI/SignIn/task_item.prefab";
    static constexpr const char* kDataError = "数据异常，请退出重进游戏!";
    static constexpr const char* kButtonDone = "Textures/ui/common/common/button_wancheng.png";
    static constexpr const char* kButtonClaim = "Textures/ui/common/common/button_lingqu.png";
    static constexpr const char* kButtonGo = "Textures/ui/common/common/button_qianwang.png";
    static constexpr const char* kGold = "Textures/ui/mall/gold.png";
    static constexpr const char* kDiamond = "Textures/ui/mall/diamond.png";
    static constexpr const char* kCurrencyDetail = "轰隆侠世界里的一般等价物，可以用来兑换皮肤，啾啾等。";
    static constexpr const char* kCurrencyWay = "比赛、任务等获得";

    static constexpr std::array<const char*, 2> btImagArray{"Textures/ui/activity/options_button_on.png",
                                                            "Textures/ui/activity/options_button_off.png"};
    static constexpr std::array<const char*, 7> giftImgArray{"Textures/ui/common/axe/Iron_axe_0.png",
                                                             "Textures/ui/common/axe/Silver_axe_0.png",
                                                             "Textures/ui/common/axe/Golden_axe_0.png",
                                                             kGold,
                                                             kDiamond,
                                                             "Textures/ui/debris/xiaohuang.png",
                                                             "Textures/ui/debris/mofapai.png"};
    static constexpr std::array<std::int32_t, 3> signNum{3, 5, 7};
    static constexpr std::array<const char*, 3> axeStr{"使用铁斧头许愿可抽得史诗、稀有碎片",
                                                       "使用银斧头许愿可抽得传奇、史诗碎片",
                                                       "使用金斧头许愿可抽得绝版、传奇碎片"};
    // Per cumulative gift: claim button, claimed mark, label, axe button, second button (under the
    // sign-in page).
    static constexpr std::array<const char*, 3> obtain_gift{
        "thirdday_gif/bt_3daygift", "fifthday_gif/bt_5daygift", "seventhday_gif/bt_7daygift"};
    static constexpr std::array<const char*, 3> obtainImgArray{"thirdday_gif/bt_3daygift/Image",
                                                               "fifthday_gif/bt_5daygift/Image",
                                                               "seventhday_gif/bt_7daygift/Image"};
    static constexpr std::array<const char*, 3> obtainLabArray{
        "thirdday_gif/bt_3daygift/Text", "fifthday_gif/bt_5daygift/Text", "seventhday_gif/bt_7daygift/Text"};
    static constexpr std::array<const char*, 3> obtain1_detail{"thirdday_gif/bt_axe", "fifthday_gif/bt_axe",
                                                               "seventhday_gif/bt_axe"};
    static constexpr std::array<const char*, 3> obtain2_detail{"thirdday_gif/bt_gem", "fifthday_gif/bt_gem",
                                                               "seventhday_gif/bt_gem"};
    // The activity gift buttons under the task page.
    static constexpr std::array<const char*, 5> bt_taskgift{
        "title/process_task/gift1/bt_gift1", "title/process_task/gift2/bt_gift2",
        "title/process_task/gift3/bt_gift3", "title/process_task/gift4/bt_gift4",
        "title/process_task/gift5/bt_gift5"};
    static constexpr std::array<const char*, 15> taskName{
        "每日签到", "每日一战",     "狂热份子",     "超神之名",     "超级杀手",
        "许个心愿", "开黑复仇",     "行走的荷尔蒙", "奔跑的荷尔蒙", "一掷千金",
        "买买买",   "我是全场最佳", "力争胜利",     "护花使者",     "分数爆表"};
    static constexpr std::array<const char*, 15> taskDetail{"完成今日签到",
                                                            "参加大乱斗1次",
                                                            "参加大乱斗3次",
                                                            "排位赛下获得第一名",
                                                            "排位赛下,一局内击败10个玩家以上",
                                                            "许1个心愿成真",
                                                            "排位赛下击败对手2次",
                                                            "累计在线时间60分钟",
                                                            "累计在线时间120分钟",
                                                            "累计花费2000金币",
                                                            "在商城购买商品一次",
                                                            "排位赛下获得全场最佳1次",
                                                            "排位赛下获得前三名1次",
                                                            "为其他玩家献花20点",
                                                            "排位赛下达到3000积分"};
    // Claimed tasks each activity gift needs (gift 4: all fifteen).
    static constexpr std::array<std::int32_t, 5> kGiftNeeds{5, 7, 10, 12, 15};
    static constexpr std::int32_t kBarMax = 15;

    // --- scene references (found at start; slidebar may be set by the template) ---
    engine::Ref<engine::GameObject> signinUI;
    engine::Ref<engine::GameObject> detailTaskUI;
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Slider> slidebar;

    // --- instance state ---
    std::array<std::int32_t, 5> task_list{};     // 1: activity gift claimed
    std::array<bool, 5> isGainReward{};          // activity gift claimable now
    bool isReceiveTaskGift = false;              // a task reward was credited: redraw the task page
    std::vector<TaskData> list_first;            // unclaimed task rows
    std::vector<TaskData> list_finish;           // claimed task rows
    std::array<std::int32_t, 3> signNum_list{};  // 1: cumulative gift claimed
    ItemList rewardList;                         // rewards of the last claim
    std::vector<Booking> m_Bookings;             // what booking them did

    // --- class-wide state, shared with SignInRow ---
    static inline std::array<std::int32_t, 7> sign_list{};  // Monday .. Sunday, 1 = signed
    static inline std::int32_t currentDay = 0;              // Sunday 0 .. Saturday 6
    static inline std::int32_t signCount = 0;
    static inline bool isSignin = false;

    // The local date-time of a time stamp (decimal ms since 1970); an unreadable text counts as 0.
    static std::tm StampToDataTime(const std::string& timeStamp);
    // Today's weekday (Sunday 0) on the server clock now, in the device's time zone.
    static std::int32_t TodayWeekday();
    // sign_list, signCount from UserData and currentDay from the clock.
    static void RefreshSignState();

    // --- template-bound handlers ---
    void onTaskEvent();
    void onSigninEvent();
    void onGrewEvent();
    void onCloseEvent();
    void onGet3DayGift() { onGetTotalGift(0); }
    void onGet5DayGift() { onGetTotalGift(1); }
    void onGet7DayGift() { onGetTotalGift(2); }

    // --- window and sign-in page ---
    void onInitSignIn(bool btStak, bool btSignin, bool btGrew);
    void onSignRecord();
    void initView();
    void onShowGiftListener(std::int32_t index, engine::GameObject* b1, engine::GameObject* b2);
    void onShowRedPoint();
    void onShowMainUIRedPoint(bool isShow);
    void onShowSigninRedPoint();
    // The reward pack of a sign-in (isTaskEvent false) or task event: daily (isTotal false) or
    // cumulative / activity gift; none without its row or pack.
    static const PackData* GetCurPackData(std::int32_t typeId, bool isTaskEvent, bool isTotal);
    // Books a sign-in pack; without one shows the data-error toast and action does not run.
    void onAddSignReward(std::int32_t type, bool isTotal, std::int32_t axeId, std::function<void()> action);
    // The items-obtained popup with rewardList; when it closes, each conversion that booking made
    // is shown (under the window).
    void onShowObtainGiftUI(engine::Transform* trans = nullptr);
    // The gift detail popup under trans.
    void onShowGiftView(engine::Transform* trans, std::string gift_name, std::string gift_detail,
                        std::string getway, std::string gift_img);

    // --- task page ---
    void onTaskRecord();
    void onDailyTask();
    void onLoadTaskList(const std::vector<std::shared_ptr<SprotoType::DayTask>>& list);
    struct FinishTask {
        std::int64_t id = 0;
        std::int64_t num = 0;
        bool recv = false;
    };
    static FinishTask GetFinishTasks(const std::vector<std::shared_ptr<SprotoType::DayTask>>& list,
                                     std::int64_t id);
    bool isDiamondGift(std::int32_t id);
    void onBindItem(const std::vector<TaskData>& m_list);
    void onRemoveAllItem();
    void onShowItem(engine::GameObject* item, std::int32_t id, std::int64_t taskNum, bool isEnable);
    void onToFinishTask(std::int32_t id);
    // Books a task (isTotal false) or activity gift pack, every entry by its id.
    void onAddTaskReward(std::int32_t type, bool isTotal, std::int32_t axeId, std::function<void()> action);
    void onTaskProgressInit();
    void onTaskGiftListener(std::int32_t index, engine::GameObject* bt);
    void onSlideBarEvent(std::int32_t flag);
    void onMoDifyTaskRecord(std::int32_t index);
    // The activity bar's value (claimed tasks), also without a slider.
    std::int32_t BarValue() const { return m_BarValue; }

    // The window's root (this object).
    engine::GameObject* Root() { return &GetGameObject(); }

protected:
    // A derived component's own hot-fix name (its script is "Lua/" + name + ".lua.txt").
    explicit SignInOfWeek(std::string name) : HotFixBehaviour(std::move(name)) {}

    void Awake() override;
    void Start() override;
    void Update() override;

    // Claims cumulative gift i (the three claim buttons).
    void onGetTotalGift(std::int32_t i);
    // Fills rewardList and m_Bookings from a pack, booking each entry by id.
    void BookPack(const PackData& pack, bool signPack);

    // Whether activity gift index is claimable at the bar's value now.
    bool GiftClaimable(std::int32_t index) const;

    std::int32_t m_BarValue = 0;
    std::array<bool, 5> m_GiftPending{};  // an activity gift claim is under way
    std::uint64_t m_RowGeneration = 0;    // task rows of an earlier build are dropped on arrival
};
