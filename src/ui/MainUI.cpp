/*
 * Fills and runs the lobby's home screen. Start launches a set-up routine that draws the player's
 * identity and equipment from UserData, binds the buttons and registers two static push handlers;
 * Update then polls UserData for changes. Pictures and templates come back through callbacks that
 * hold Refs and ask again on arrival whether their target still exists. A push is written to
 * UserData first and reaches the display only through Live. Many buttons just raise a ShowUI
 * event, while the two battle buttons switch on game mode, hide the lobby screens and load the
 * fight room.
 */
#include "ui/MainUI.h"

#include <memory>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "foundation/Utils.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Paths are relative to the screen's root. This node holds the buttons and the identity block;
// Image_Floor lies outside it, so hiding it leaves the character and weapon showing.
constexpr std::string_view kButtons = "mainui";
constexpr std::string_view kName = "mainui/main_user_head/Text";
constexpr std::string_view kHead = "mainui/main_user_head/main_button_head";
constexpr std::string_view kDan = "mainui/main_user_head/danName";
constexpr std::string_view kFloor = "Image_Floor";
constexpr std::string_view kWeapon = "Image_Floor/Image_Weapon";
constexpr std::string_view kSignDot = "mainui/main_button_sign/Image";
constexpr std::string_view kMailDot = "mainui/main_button_email/Image";
constexpr std::string_view kAxeDot = "mainui/main_button_lottery/Image";
constexpr const char* kNoTier = "Textures/ui/main_interface/no-1968.png";
constexpr const char* kStar = "Prefabs/UI/Rank/ImgStar.prefab";

// A push's body as the slot hands it over (the session's base type) or already typed.
template <class T>
std::shared_ptr<T> PushBody(const std::any& push) {
    // any_cast matches the exact stored type and does not follow inheritance, so the typed and the
    // base form have to be tried separately.
    if (const auto* typed = std::any_cast<std::shared_ptr<T>>(&push))
        return *typed;
    // The checked cast gives null for a body of another message type, so callers see a wrong body
    // and an empty push alike, as nullptr.
    if (const auto* base = std::any_cast<std::shared_ptr<platform::sproto::SprotoTypeBase>>(&push))
        return std::dynamic_pointer_cast<T>(*base);
    return nullptr;
}

void Show(UIType type) {
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, type, std::any());
}

// A null transform or an object without a Text is ignored, so callers can pass the result of Find
// unchecked.
void SetLabel(engine::Transform* at, std::string_view text) {
    if (at == nullptr)
        return;
    if (auto* label = at->GetGameObject().GetComponent<engine::Text>())
        label->SetText(std::string(text));
}

// Loads a picture onto an image; arrives only while the image exists.
void LoadPicture(const std::string& path, engine::Image* target,
                 std::function<void(engine::Image&)> after = nullptr) {
    // A raw pointer could dangle by the time the sprite arrives. A null target is accepted: the
    // picture is loaded and then dropped.
    engine::Ref<engine::Image> image(target);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [image, path, after = std::move(after)](std::shared_ptr<engine::Sprite> sprite) {
            if (!sprite) {
                engine::Log::Warning(fmt::format("MainUI: no picture {}", path));
                return;
            }
            // The sprite goes on before after runs, so a SetNativeSize in there measures the new
            // picture. After a failed load after is not called at all.
            if (engine::Image* shown = image.Get()) {
                shown->SetOverrideSprite(std::move(sprite));
                if (after)
                    after(*shown);
            }
        });
}

engine::Image* ImageAt(engine::GameObject* object) {
    return object ? object->GetComponent<engine::Image>() : nullptr;
}

// Instantiates a template for the screen: none arrives for a screen that is gone (destroyed).
void LoadFor(engine::Ref<MainUI> owner, const std::string& path,
             std::function<void(MainUI&, engine::GameObject*)> arrived) {
    LoadManager::CreateInstanceAutoRelease(
        path, [owner, path, arrived = std::move(arrived)](engine::GameObject* object) {
            if (object == nullptr) {
                engine::Log::Warning(fmt::format("MainUI: nothing arrived for {}", path));
                return;
            }
            MainUI* screen = owner.Get();
            if (screen == nullptr) {
                // The instance has already been created by now, so merely returning would leave it
                // in the scene.
                engine::Object::Destroy(object);
                return;
            }
            // From here the object belongs to the callback, which has to parent it or destroy it.
            arrived(*screen, object);
        });
}

// Parents a looks object (character or flare) keeping its local values, then places it.
void Place(engine::GameObject& object, engine::Transform& parent, engine::Vector3 position) {
    engine::Transform& transform = object.GetTransform();
    transform.SetParent(&parent, false);
    // The position is set after parenting so that it counts in the new parent's space: from the
    // anchors for a UI object, from the parent's origin for a plain transform.
    if (auto* rect = engine::GetRectTransform(object))
        rect->SetAnchoredPosition3D(position);
    else
        transform.SetLocalPosition(position);
    transform.SetLocalScale({1.2f, 1.2f, 1.2f});
}

}  // namespace

// Looks the screen up on each call rather than keeping a static pointer, which would go stale when
// the screen is destroyed.
MainUI* MainUI::Live() {
    engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::main);
    return screen ? screen->GetComponent<MainUI>() : nullptr;
}

engine::GameObject* MainUI::Child(std::string_view path) const {
    engine::Transform* found = GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

void MainUI::SetActiveAt(std::string_view path, bool active) const {
    if (engine::GameObject* object = Child(path))
        object->SetActive(active);
}

void MainUI::Start() {
    StartRoutine(SetUp());
}

engine::Routine MainUI::SetUp() {
    co_await engine::NextFrame();
    GlobalManager::GetNetDelay(nullptr);
    SetUserName();
    SetHead();
    SetDan();
    ChangeRole(nullptr);
    ChangeFlare();
    ChangeWeapon();
    // First among its siblings, so other screens under the same parent come after it.
    GetTransform().SetSiblingIndex(0);
    SoundManager::GetInstance().PlayMusic("main");
    BindButtons();
    // With a season reward pending the chat is held back; Poll opens it right after raising the
    // reward screen.
    if (!UserData::GetInstance().RankBouns())
        ShowChat();
    // Has to run before onShowTaskRedPoint, which reads the gift flag stored here.
    onCheckSigninIsRecvGiftAble();
    onShowTaskRedPoint();
    onShowEmailRedPoint();
    UserHelper& helper = UserHelper::GetInstance();
    // Both handlers are static and hold no pointer to this screen, so they can stay registered
    // after it is gone and still update UserData.
    helper.AddCallBack(EmitType::SYNC_UPDATETASK, &MainUI::onUpdateTask, true);
    helper.AddCallBack(EmitType::SYNC_MSGREMIND, &MainUI::onUpdateRemind, true);
    // Set last: it lets Update start polling, and Poll relies on the wishing dot that BindButtons
    // looks up.
    m_SetUpDone = true;
}

void MainUI::BindButtons() {
    const engine::Ref<MainUI> self(this);
    // Ties a button to a member function through a Ref, so a click that comes after the screen is
    // gone does nothing. A missing button is logged and skipped, and the remaining ones are still
    // bound.
    const auto bind = [this, &self](std::string_view path, void (MainUI::*handler)()) {
        UIEventTrigger* trigger = UIEventTrigger::Get(Child(path), true);
        if (trigger == nullptr) {
            engine::Log::Warning(fmt::format("MainUI: no button {}", path));
            return;
        }
        trigger->onClick = [self, handler](engine::GameObject*) {
            if (MainUI* screen = self.Get())
                (screen->*handler)();
        };
    };
    const UserData& user = UserData::GetInstance();
    bind("mainui/main_button_sign", &MainUI::OnSign);
    bind("mainui/main_button_email", &MainUI::OnEmail);
    bind("mainui/main_button_lottery", &MainUI::OnLottery);
    // Kept as a member so that Poll can switch the dot on without searching for the path each
    // time.
    img_AxeRedPoint = Child(kAxeDot);
    engine::Log::Info(
        fmt::format("\n 许愿红点是否 显示：{}", img_AxeRedPoint && img_AxeRedPoint->ActiveSelf()));
    bind("mainui/main_button_share", &MainUI::OnShare);
    // The button is bound either way but shown only when the platform string matches exactly.
    SetActiveAt("mainui/main_button_share", PlatformUtils::CurrentPlatform() == "QB_TENCENT");
    bind("mainui/main_button_setting", &MainUI::OnSetting);
    bind("mainui/main_button_friend", &MainUI::OnFriend);
    bind("mainui/main_button_rank", &MainUI::OnRank);
    bind("mainui/main_button_shop", &MainUI::OnShop);
    bind("mainui/main_button_bag", &MainUI::OnBag);
    bind("mainui/main_button_freemode", &MainUI::OnFreeMode);
    bind("mainui/main_button_timemode", &MainUI::OnTimeMode);
    bind(kHead, &MainUI::OnHead);
    bind("mainui/main_button_treasure", &MainUI::OnTreasure);
    bind("mainui/main_button_firstrecharge", &MainUI::OnFirstRecharge);
    // Either condition hides the button. A player who has not topped up but owns item 629 gets
    // true && false, so it is inactive.
    SetActiveAt("mainui/main_button_firstrecharge", !user.hastopup() && !user.IsItemExits(629));
    bind("mainui/main_button_firstsale", &MainUI::OnFirstSale);
    SetActiveAt("mainui/main_button_firstsale", !user.IsItemExits(634));
    bind("mainui/main_button_description", &MainUI::OnDescription);
}

// Counts frames, not seconds: at 60 frames per second this polls about once a second, at 30 every
// two. FrameCount is not reset by the set-up, so the first poll comes anywhere from 0 to 59 frames
// after it.
void MainUI::Update() {
    if (m_SetUpDone && engine::Time::FrameCount() % 60 == 0)
        Poll();
}

// Picks up changes in UserData that nothing announces to this screen. Name and portrait are
// compared with the values last shown, so an unchanged player costs no label write and no picture
// load.
void MainUI::Poll() {
    UserData& user = UserData::GetInstance();
    SetUserName();
    if (flag != user.Icon())
        SetHead();
    // The reward is offered only to a returning player: a notice is waiting, this is no first
    // login and a reward is pending. onShowGuides handles the same notice for a first login.
    if (user.isNotice() && !user.isFirstLogin() && user.RankBouns()) {
        const engine::Ref<MainUI> self(this);
        // The action runs inside this call, straight after the reward screen's event is raised,
        // not when that screen closes. RankBouns was tested just above, so the action is expected
        // to run.
        onRewarddBonusEvent([self] {
            if (MainUI* screen = self.Get()) {
                screen->ShowRole(true);
                screen->ShowChat();
            }
        });
        // Uses up the notice; otherwise the reward screen would be raised again at the next poll,
        // 60 frames later.
        user.SetIsNotice(false);
    }
    // Despite its name the call is used here as a question. Polling only ever turns the dot on;
    // ShowAxeRedPoint(false) is the way to turn it off.
    if (user.SetAxeRedPoint() && img_AxeRedPoint && !img_AxeRedPoint->ActiveSelf())
        img_AxeRedPoint->SetActive(true);
}

// --- identity block ---

void MainUI::SetUserName() {
    // An absent name counts as empty. Name also starts empty, so until a real name is known the
    // label keeps the template's text.
    const std::string current = UserData::GetInstance().Name().value_or("");
    if (current == Name)
        return;
    Name = current;
    SetLabel(GetTransform().Find(kName), Name);
}

void MainUI::SetHead() {
    // Stored before the picture arrives, so Poll does not start the same load again while it is
    // under way. Files are numbered from 1: icon 0 loads portrait_01.png, icon 3 portrait_04.png.
    flag = UserData::GetInstance().Icon();
    LoadPicture(fmt::format("Textures/ui/avatar/portrait_0{}.png", flag + 1), ImageAt(Child(kHead)));
}

// Shows the "no tier" picture, and its caption only once that picture has arrived, so the two
// change together. With a null block both targets are null and nothing is drawn.
void MainUI::SetNoTier(engine::GameObject* block) {
    engine::Transform* root = block ? &block->GetTransform() : nullptr;
    engine::Ref<engine::Transform> label(root ? root->Find("lable_dan") : nullptr);
    LoadPicture(kNoTier,
                ImageAt(root && root->Find("img_dan") ? &root->Find("img_dan")->GetGameObject() : nullptr),
                [label](engine::Image& image) {
                    image.SetNativeSize();
                    SetLabel(label.Get(), "无段位");
                });
}

void MainUI::SetDan() {
    const UserData& user = UserData::GetInstance();
    const std::int32_t tier = user.Rank();
    const std::int32_t stars = user.Rankstar();
    engine::GameObject* block = Child(kDan);
    // Rejects the value before it is cast to size_t, where -1 would become a huge index. Only
    // DanImageArray's size is tested, so DanTextArray must be at least as long.
    if (tier < 0 || tier >= static_cast<std::int32_t>(GlobalData::DanImageArray.size())) {
        engine::Log::Error(fmt::format("MainUI: the tier {} is no tier; shown as none", tier));
        SetNoTier(block);
        return;
    }
    // Tier 0 is a real tier once a star is held: tier 0 with 0 stars shows as none, tier 0 with 1
    // star shows the first picture and that star.
    if (tier == 0 && stars == 0) {
        SetNoTier(block);
        return;
    }
    if (block == nullptr)
        return;
    engine::Transform& root = block->GetTransform();
    // These nodes are used when loads finish, possibly after the block is gone, hence Refs instead
    // of pointers.
    engine::Ref<engine::Transform> label(root.Find("lable_dan"));
    engine::Ref<engine::Transform> count(root.Find("lable_star_num"));
    engine::Ref<engine::Transform> row(root.Find("sv_start/Viewport/Content"));
    // A view does not own its characters, and the callback below reads it later, so the array's
    // text has to outlive the load.
    const std::string_view tierName = GlobalData::DanTextArray[static_cast<std::size_t>(tier)];
    engine::Transform* picture = root.Find("img_dan");
    LoadPicture(fmt::format("Textures/ui/common/small_dan/{}.png",
                            GlobalData::DanImageArray[static_cast<std::size_t>(tier)]),
                ImageAt(picture ? &picture->GetGameObject() : nullptr),
                [label, tierName](engine::Image& image) {
                    SetLabel(label.Get(), tierName);
                    image.SetNativeSize();
                });
    // One template instance per star, each arriving by itself. Zero stars load nothing.
    for (std::int32_t i = 0; i < stars; ++i) {
        LoadFor(engine::Ref<MainUI>(this), kStar,
                [row, label, count, stars](MainUI&, engine::GameObject* star) {
                    // Without the row there is nowhere to put the star, and it would otherwise
                    // stay in the scene unparented.
                    if (!row) {
                        engine::Object::Destroy(star);
                        return;
                    }
                    star->GetTransform().SetParent(row.Get(), false);
                    star->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                    const auto* shown = label ? label->GetGameObject().GetComponent<engine::Text>() : nullptr;
                    // The number is written only for more than 9 stars in the tier with this
                    // caption: 12 stars there give "12", while 9 leave the text as it is. Each
                    // arriving star repeats the check and writes the same total.
                    if (stars > 9 && shown && shown->GetText() == "超神")
                        SetLabel(count.Get(), std::to_string(stars));
                });
    }
}

// Three steps in a chain: request the details, open the user info screen, then send the details as
// an event from that screen's callback, so the event does not go out before the callback runs.
// Nothing here captures this, so the chain does not depend on the main screen staying open; the
// shared pointer keeps the details alive.
void MainUI::OnHead() {
    const UserData& user = UserData::GetInstance();
    RequestManager::GetUserDetailInfo(user.Uid(), user.Icon(), user.Name().value_or(""), user.Sex(),
                                      [](std::shared_ptr<UserDetailInfo> details) {
                                          UIManager::GetInstance().ShowUserInfoUI(std::nullopt, [details] {
                                              EventsDispatcher::TriggerEvent(NormalEvent::GetOtherUserInfo,
                                                                             std::any(details));
                                          });
                                      });
}

// --- character, flare, weapon ---

void MainUI::ChangeRole(std::function<void()> action) {
    if (engine::GameObject* role = Role.Get())
        engine::Object::Destroy(role);
    Role = nullptr;
    const std::string path = fmt::format("Prefabs/UI/Shop/spine/{}.prefab", UserData::GetInstance().SkinId());
    LoadFor(engine::Ref<MainUI>(this), path,
            [action = std::move(action)](MainUI& screen, engine::GameObject* role) {
                engine::Transform* floor = screen.GetTransform().Find(kFloor);
                if (floor == nullptr) {
                    // The callback owns the new object, so with no floor to stand on it has to be
                    // destroyed here.
                    engine::Object::Destroy(role);
                    return;
                }
                // A character that arrived for an earlier call goes: only the newest is shown.
                if (engine::GameObject* earlier = screen.Role.Get())
                    engine::Object::Destroy(earlier);
                screen.Role = role;
                Place(*role, *floor, {-413.0f, 18.0f, 90.0f});
                if (action)
                    action();
            });
}

// Works like ChangeRole, with two differences: a shadow of 0 means no flare and starts no load,
// and the flare hangs under the screen's root instead of the floor.
void MainUI::ChangeFlare() {
    if (UserData::GetInstance().Shadow() == 0) {
        // Taking the flare off removes the one shown.
        if (engine::GameObject* flare = Flare.Get())
            engine::Object::Destroy(flare);
        Flare = nullptr;
        return;
    }
    if (engine::GameObject* flare = Flare.Get())
        engine::Object::Destroy(flare);
    Flare = nullptr;
    const std::string path =
        fmt::format("Prefabs/UI/Dazzle_light/{}.prefab", UserData::GetInstance().Shadow());
    LoadFor(engine::Ref<MainUI>(this), path, [](MainUI& screen, engine::GameObject* flare) {
        // Two calls in quick succession both find Flare empty and both load, so the second arrival
        // has to remove the first.
        if (engine::GameObject* earlier = screen.Flare.Get())
            engine::Object::Destroy(earlier);
        screen.Flare = flare;
        Place(*flare, screen.GetTransform(), {-410.0f, 14.0f, 90.0f});
    });
}

// Hiding only deactivates the objects. Showing also destroys and reloads them from UserData, so a
// skin or flare changed in the meantime, for instance in the bag, appears on return.
void MainUI::ShowRole(bool bShow) {
    if (engine::GameObject* role = Role.Get())
        role->SetActive(bShow);
    if (UserData::GetInstance().Shadow() != 0) {
        if (engine::GameObject* flare = Flare.Get())
            flare->SetActive(bShow);
    }
    if (bShow) {
        ChangeRole(nullptr);
        ChangeFlare();
    }
}

void MainUI::ShowWeapon(bool bShow) {
    SetActiveAt(kWeapon, bShow);
}

void MainUI::ChangeWeapon() {
    const WeaponData* weapon =
        GameConfigManager::GetInstance().GetWeaponDataByType(UserData::GetInstance().BulletId());
    // With no configuration row for the equipped bullet, the weapon picture stays as it was.
    if (weapon == nullptr)
        return;
    engine::Image* image = ImageAt(Child(kWeapon));
    if (image == nullptr)
        return;
    // Alpha 0 hides the old picture while the new one loads; the callback restores full alpha
    // together with the sprite and its size. If no picture arrives, the image stays transparent.
    image->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    LoadPicture(fmt::format("Textures/ui/weapon/{}.png", weapon->Texture()), image, [](engine::Image& shown) {
        shown.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        shown.SetNativeSize();
    });
}

// --- operations of other screens ---

void MainUI::ShowMainButton(bool isShow) {
    SetActiveAt(kButtons, isShow);
}

void MainUI::ShowChat() {
    Show(UIType::minichat);
}

void MainUI::ShowAxeRedPoint(bool isShow) {
    SetActiveAt(kAxeDot, isShow);
}

// trans is an ancestor of the main screen, since the path begins with the screen's own instance
// name. A null trans or a closed main screen makes this a no-op.
void MainUI::HideFirstRechargeUI(engine::Transform* trans) {
    if (trans == nullptr)
        return;
    if (engine::Transform* button = trans->Find("MainUI(Clone)/mainui/main_button_firstrecharge"))
        button->GetGameObject().SetActive(!UserData::GetInstance().hastopup());
}

void MainUI::HideFirstSaleUI(engine::Transform* trans, bool isShow) {
    if (trans == nullptr)
        return;
    if (engine::Transform* button = trans->Find("MainUI(Clone)/mainui/main_button_firstsale"))
        button->GetGameObject().SetActive(isShow);
}

void MainUI::onShowGuides(std::function<void()> action) {
    (void)action;
    const UserData& user = UserData::GetInstance();
    if (user.isNotice() && user.isFirstLogin())
        UIManager::GetInstance().ShowGuides();
}

// Raises the reward screen only when a reward is pending, and runs action only then. action does
// not wait for the player to close that screen.
void MainUI::onRewarddBonusEvent(std::function<void()> action) {
    const bool pending = UserData::GetInstance().RankBouns();
    engine::Log::Info(fmt::format("是否可领取上赛季奖励：{}", pending));
    if (!pending)
        return;
    Show(UIType::danreward);
    if (action)
        action();
}

// --- red dots and pushes ---

void MainUI::onCheckSigninIsRecvGiftAble() {
    UserData& user = UserData::GetInstance();
    user.SetIsRecvGift(user.onGetTotalIsRecv());
}

void MainUI::onShowTaskRedPoint() {
    const UserData& user = UserData::GetInstance();
    // During a battle the dot is left untouched. The data still changes, and the next main
    // screen's set-up draws the dot from it.
    if (user.isGameMode())
        return;
    // Tasks and the sign-in gift share one dot, so it goes out only when neither has anything
    // waiting.
    SetActiveAt(kSignDot, user.onReadTaskEvent() || user.isRecvGift());
}

void MainUI::onShowEmailRedPoint() {
    const UserData& user = UserData::GetInstance();
    if (user.isGameMode())
        return;
    SetActiveAt(kMailDot, user.isNewMail());
}

// Turns a progress push into one or two task records in UserData, then redraws the dot if a main
// screen is open. A target type without a configuration row is ignored.
void MainUI::onUpdateTask(std::any push) {
    const auto body = PushBody<SprotoType::updatetask::request>(push);
    if (body == nullptr) {
        engine::Log::Error("MainUI: an updatetask push without its body; ignored");
        return;
    }
    const std::int64_t targettype = body->targettype();
    const std::int64_t num = body->num();
    const EventData* row = GameConfigManager::GetInstance().GetEventDataByTask(targettype);
    if (row == nullptr)
        return;
    // Target types 2 and 10 feed two tasks with consecutive ids. With a Sub_event_type of 6, a
    // push of type 10 updates tasks 6 and 7, both measured against the same row's Count.
    const int n = targettype == 10 || targettype == 2 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        auto task = std::make_shared<SprotoType::DayTask>();
        const std::int64_t id = row->Sub_event_type() + i;
        std::int64_t progress = num;
        // Progress above the row's Count is cut for two ids only: task 7 to 60 and task 1 to 1.
        // With a Count of 60, a num of 75 is stored as 60 for task 7 and stays 75 for task 6.
        if (num > row->Count()) {
            if (id == 7)
                progress = 60;
            else if (id == 1)
                progress = 1;
        }
        task->SetId(id);
        task->SetNum(progress);
        task->SetRecv(false);
        UserData::GetInstance().onUpdataTaskList(task);
    }
    if (MainUI* screen = Live())
        screen->onShowTaskRedPoint();
}

void MainUI::onUpdateRemind(std::any push) {
    const auto body = PushBody<SprotoType::msgremind::request>(push);
    if (body == nullptr) {
        engine::Log::Error("MainUI: a msgremind push without its body; ignored");
        return;
    }
    // Reminders of other types are dropped; only type 1 marks new mail.
    if (body->types() != 1)
        return;
    // Stored before looking for a screen, so mail that arrives while no main screen is open still
    // shows its dot when the next one is set up.
    UserData::GetInstance().SetIsNewMail(true);
    engine::Log::Info("\n ===== 推送提醒 onUpdateRemind =====");
    if (MainUI* screen = Live())
        screen->onShowEmailRedPoint();
}

// --- buttons ---

void MainUI::OnSign() {
    Show(UIType::signin);
}
void MainUI::OnEmail() {
    Show(UIType::email);
}
void MainUI::OnLottery() {
    Show(UIType::wishing);
}
void MainUI::OnSetting() {
    Show(UIType::setting);
}
void MainUI::OnFriend() {
    Show(UIType::social);
}
void MainUI::OnRank() {
    Show(UIType::rank);
}
void MainUI::OnShop() {
    Show(UIType::shop);
}
void MainUI::OnTreasure() {
    Show(UIType::treasure);
}
void MainUI::OnFirstRecharge() {
    Show(UIType::recharge);
}
void MainUI::OnFirstSale() {
    Show(UIType::firstsale);
}
void MainUI::OnDescription() {
    Show(UIType::desciption);
}

void MainUI::OnShare() {
    engine::GameObject* cameraObject = engine::GameObject::Find("Main Camera");
    engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    // The rectangle starts at 0, 0 and spans the current screen size, read at the moment of the
    // click.
    Utils::Capture(nullptr, camera, engine::RectInt{0, 0, engine::Screen::Width(), engine::Screen::Height()});
}

// Character, weapon and button block hang under different nodes, so each is hidden by its own
// call. The main screen itself stays open and has to be shown again through the matching
// operations.
void MainUI::OnBag() {
    ShowRole(false);
    ShowWeapon(false);
    ShowMainButton(false);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::minichat);
    Show(UIType::pack);
}

void MainUI::OnFreeMode() {
    platform::stats::Statistics::Record("level_start", "level1");
    UserData& user = UserData::GetInstance();
    // From here the red-dot methods return early, so a push that arrives during loading only
    // updates UserData.
    user.SetIsGameMode(true);
    user.SetRebornNum(3);
    UIManager& ui = UIManager::GetInstance();
    ui.HideUI(UIType::minichat);
    ui.HideUI(UIType::main);
    ui.HideUI(UIType::diamondbar);
    GlobalManager::LoadFightRoom(static_cast<std::int32_t>(GameType::FreeMode));
}

void MainUI::OnTimeMode() {
    platform::stats::Statistics::Record("level_start", "level2");
    // Game mode goes on before the screens are hidden and the room is loaded, as in OnFreeMode;
    // here the hiding goes through HideUI events instead of direct calls.
    UserData::GetInstance().SetIsGameMode(true);
    for (UIType type : {UIType::minichat, UIType::main, UIType::diamondbar})
        EventsDispatcher::TriggerEvent(NormalEvent::HideUI, type);
    GlobalManager::LoadFightRoom(static_cast<std::int32_t>(GameType::TimeMode));
}

void MainUI::OnDestory() {
    engine::Log::Info("\n==========Main Destory==========");
}

void MainUI::RegisterType() {
    engine::ComponentRegistry::Instance().Register<MainUI>("MainUI");
}
