/*
 * Drives the profile screen from lookup to request. Awake resolves the screen's objects and
 * subscribes to the record event, Start hooks the two input fields, and initInfo then copies an
 * arriving record into members and labels. Edits to nickname, sex and signature stay local until
 * OnCloseEvent compares them with UserData and sends what differs. Two labels double as state: the
 * nickname label is what gets sent, and the follow label decides what a tap on the follow button
 * does. Network and prefab callbacks run later, so they capture weak handles or shared records and
 * test them before touching the screen.
 */
#include "social/UserInfoUIMethod.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "data/UserDetailInfo.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "social/CancelFocusUIMethod.h"
#include "social/CheckTipsOfPraise.h"
#include "social/ProfileHelpers.h"
#include "social/UserHeadUIMethod.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kHomePath = "UserInfo/Info_bg/Info_home";
constexpr const char* kGamePath = "UserInfo/Info_bg/Info_game";
// Searched from the screen's own object, not from the home tab, by both ClearLikeRows and
// OnShowMoreFans.
constexpr const char* kLikeRows = "likemoreUI/likemore/fansMan/Viewport/Content";
// Two full-width spaces (U+3000) that indent the signature on display. They are added only when
// the label is written, so m_signature never carries them into a request.
constexpr const char* kTwoSpaces = "\u3000\u3000";

void Press() {
    SoundManager::GetInstance().PlaySound("press");
}

void Toast(std::string_view text) {
    UIManager::GetInstance().ShowToastUI(std::string(text));
}

void Trace(std::string_view handler) {
    engine::Log::Info(fmt::format("==== {} ====", handler));
}

}  // namespace

// The tests ascend, so the first match decides: a count of 7 fails every test up to 5 and returns
// 10. The result is a lookup key for the increment table, so a changed tier needs a matching row
// there.
int UserInfoUIMethod::PraiseTier(int likeCount) {
    if (likeCount <= 0)
        return 0;
    if (likeCount == 1)
        return 1;
    if (likeCount <= 3)
        return 3;
    if (likeCount <= 5)
        return 5;
    if (likeCount <= 10)
        return 10;
    if (likeCount <= 20)
        return 20;
    return 100;
}

// Works from the number of flowers already given, so it prices the next one: after 4 flowers the
// tier is 5, and the row for 5 supplies the coins. Callers must treat an empty result as "do not
// send", since a missing row is not the same as a free flower.
std::optional<std::int32_t> UserInfoUIMethod::FlowerPrice(int likeCount, const GameConfigManager& config) {
    const int tier = PraiseTier(likeCount);
    if (const IncrementData* row = config.GetIncrementDataByType(tier, true))
        return row->Money();
    engine::Log::Error(fmt::format("profile: no flower price for tier {} (increment table, type 1)", tier));
    return std::nullopt;
}

// True means the text must be refused, so callers show the illegal-text toast or drop the request
// on true.
bool UserInfoUIMethod::CheckInputText(const std::string& str) {
    return WordCheck::GetInstance().IsIllegal(str);
}

std::int64_t UserInfoUIMethod::ShownUid() const {
    return otherUserInfo ? otherUserInfo->uid() : 0;
}

engine::GameObject* UserInfoUIMethod::Home() const {
    return m_home.Get();
}

engine::GameObject* UserInfoUIMethod::Game() const {
    return m_game.Get();
}

engine::Text* UserInfoUIMethod::NickLabel() const {
    return FindIn<engine::Text>(Home(), "nickname/text_nickname");
}

engine::InputField* UserInfoUIMethod::NickInput() const {
    return FindIn<engine::InputField>(Home(), "nickname/bt_nickedit/InputField");
}

engine::InputField* UserInfoUIMethod::SignInput() const {
    return FindIn<engine::InputField>(Home(), "signature/bt_signedit/InputField");
}

void UserInfoUIMethod::LoadPicture(engine::Image* image, const std::string& path) {
    LoadSpriteInto(image, path);
}

// The home object has to be resolved before the lookups that start from Home(), such as the
// portrait and the drop-down. Subscribing comes last, so a record can only reach initInfo once the
// references it fills are set.
void UserInfoUIMethod::Awake() {
    Init();
    engine::GameObject* self = Self();
    m_home = FindObject(self, kHomePath);
    m_game = FindObject(self, kGamePath);
    img_home = FindIn<engine::Image>(self, "UserInfo/bt_home");
    img_game = FindIn<engine::Image>(self, "UserInfo/bt_game");
    headUI = FindObject(self, "UserHeadUI");
    cancelFocusUI = FindObject(self, "CancelFocusUI");
    likeMoreUI = FindObject(self, "likemoreUI");
    img_head = FindIn<engine::Image>(Home(), "head_bg/headImg");
    dropdownItem = FindIn<engine::Dropdown>(Home(), "sex/Dropdown");
    if (dropdownItem) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(&dropdownItem->GetGameObject(), true))
            trigger->onPointerDown = [](engine::PointerEventData&) { Press(); };
    }
    if (auto* close = FindIn<engine::Button>(likeMoreUI.Get(), "likemore/btClose")) {
        // The button's listener can outlive this component, so it holds a weak handle and checks
        // it on each click.
        engine::Ref<UserInfoUIMethod> weak(this);
        close->onClick.AddListener([weak] {
            if (!weak)
                return;
            // The rows are removed on closing as well as before the next filling, so a reopened
            // panel does not start with the previous player's list.
            weak->ClearLikeRows();
            if (weak->likeMoreUI)
                weak->likeMoreUI->SetActive(false);
        });
    }
    // Editing stays off until a record proves that the profile is the player's own; initInfo then
    // decides again.
    ShowEditControls(false);
    EventsDispatcher::AddEventListener(NormalEvent::GetOtherUserInfo,
                                       EventListener<std::any>(this, &UserInfoUIMethod::initInfo));
    // Remembered so that OnDestroy unsubscribes only when Awake really subscribed.
    m_Listening = true;
}

// The two fields are watched differently: the nickname is checked on every change, the signature
// only when editing ends. Both listeners go through a weak handle and are removed in OnDestroy.
void UserInfoUIMethod::Start() {
    FirstGameState();
    engine::Ref<UserInfoUIMethod> weak(this);
    if (engine::InputField* nick = NickInput()) {
        nick->onValueChanged.AddListener([weak](const std::string& s) {
            if (weak)
                weak->OnNickEdit(s);
        });
        if (UIEventTrigger* trigger = UIEventTrigger::Get(&nick->GetGameObject(), true))
            trigger->onPointerDown = [](engine::PointerEventData&) { Press(); };
    }
    if (engine::InputField* sign = SignInput()) {
        sign->onEndEdit.AddListener([weak](const std::string& s) {
            if (weak)
                weak->OnSignEdit(s);
        });
        if (UIEventTrigger* trigger = UIEventTrigger::Get(&sign->GetGameObject(), true))
            trigger->onPointerDown = [](engine::PointerEventData&) { Press(); };
    }
}

// Undoes Awake and Start in turn: first the record event, so no further record reaches initInfo,
// then the listeners of the input fields. The base class's own teardown runs last, after this
// class has finished using its objects.
void UserInfoUIMethod::OnDestroy() {
    if (m_Listening)
        EventsDispatcher::RemoveEventListener(NormalEvent::GetOtherUserInfo,
                                              EventListener<std::any>(this, &UserInfoUIMethod::initInfo));
    m_Listening = false;
    if (engine::InputField* nick = NickInput())
        nick->onValueChanged.RemoveAllListeners();
    if (engine::InputField* sign = SignInput())
        sign->onEndEdit.RemoveAllListeners();
    HotFixBehaviour::OnDestroy();
}

// The isUser value set here is provisional: initInfo works it out again from the record's uid.
// entryUI stays and later tells OnEnterChatUI which opening screen to hide.
void UserInfoUIMethod::SetEntryUI(const std::string& o) {
    isUser = false;
    entryUI = o;
}

void UserInfoUIMethod::ShowEditControls(bool shown) {
    engine::GameObject* home = Home();
    // The drop-down itself stays visible (its label shows the sex) and only stops taking input.
    for (const char* path : {"nickname/bt_nickedit", "sex/Dropdown/Arrow", "signature/bt_signedit",
                             "head_bg/headImg/bt_headImg"})
        SetShown(home, path, shown);
    if (dropdownItem)
        dropdownItem->SetInteractable(shown);
}

// The text written here is also the state that OnFocusEvent reads: a label equal to kFollowed
// makes the next tap open the unfollow confirmation instead of sending a follow. Text and picture
// therefore have to change together, through this method.
void UserInfoUIMethod::SetFollowLook(bool followed) {
    engine::GameObject* home = Home();
    SetLabel(home, "head_bg/bt_focus/lab_focus", std::string(followed ? kFollowed : kFollow));
    LoadPicture(FindIn<engine::Image>(home, "head_bg/bt_focus"),
                std::string(followed ? kFollowedPicture : kFollowPicture));
}

// Refills the whole screen from one record and can run again for a later one. The record is stored
// before LoadLikeMan runs, because that method reads otherUserInfo. For the own profile, name,
// portrait, id and sex come from UserData, while the signature and the counters come from the
// record.
void UserInfoUIMethod::initInfo(const std::any& obj) {
    // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a wrong
    // payload and an empty shared_ptr both end in the logged return below, with the old contents
    // untouched.
    const auto* record = std::any_cast<std::shared_ptr<UserDetailInfo>>(&obj);
    if (!record || !*record) {
        engine::Log::Error("profile: GetOtherUserInfo without a profile record; ignored");
        return;
    }
    UserData& user = UserData::GetInstance();
    const UserDetailInfo& info = **record;
    otherUserInfo = *record;
    currentlyIndex = info.dan();
    currentlyStar = info.danstar();
    isUser = info.uid() == user.Uid();
    // Flowers given today set the starting price tier; each confirmed flower then raises this
    // count locally, without a new record.
    likeCount = info.todaylike();
    LoadLikeMan();

    engine::GameObject* home = Home();
    const std::int64_t portrait =
        isUser ? user.Icon() : static_cast<std::int32_t>(info.iconId() & 0xFFFFFFFF);
    LoadPicture(img_head.Get(), PortraitPath(portrait));
    SetLabel(home, "head_bg/lab_ID", fmt::format("ID:{}", isUser ? user.Uid() : info.uid()));
    ShowEditControls(isUser);
    if (engine::Text* nick = NickLabel())
        nick->SetText(isUser ? user.Name().value_or("") : info.name());
    if (isUser) {
        SetShown(home, "head_bg/bt_focus", false);
        SetShown(home, "head_bg/bt_sendmsg", false);
        // Brings UserData in line with the record, because OnCloseEvent compares an edited
        // signature with this stored value to decide whether anything changed.
        user.SetSignature(info.signature());
    } else {
        SetFollowLook(info.isfollow());
        SetShown(home, "head_bg/bt_focus", true);
        SetShown(home, "head_bg/bt_sendmsg", true);
        SetShown(DanPage(), "bt_last", false);
        SetShown(DanPage(), "bt_next", false);
    }
    m_sex = isUser ? user.Sex() : info.sex();
    if (dropdownItem)
        dropdownItem->SetValueWithoutNotify(m_sex ? 0 : 1);
    SetLabel(home, "sex/Dropdown/Label", m_sex ? "男" : "女");
    // An empty signature is replaced by the placeholder for display only. Clearing the edited flag
    // next keeps OnCloseEvent from taking that placeholder for the player's own text.
    m_signature = info.signature().empty() ? std::string(kNoSignature) : info.signature();
    m_SignatureEdited = false;
    SetLabel(home, "signature_content/Text", kTwoSpaces + m_signature);
    SetLabel(home, "focus_fans_like/lab_focus", std::to_string(info.follownum()));
    // The space in "lab_ fans" belongs to the object's path; OnFocusEvent looks up the same string
    // when it raises the fans count.
    SetLabel(home, "focus_fans_like/lab_ fans", std::to_string(info.fansnum()));
    SetLabel(home, "focus_fans_like/lab_like", std::to_string(info.likenum()));
}

// Runs on every change of the field and leaves its verdict in the nickname label: an accepted name
// is copied there, a refused one empties it. OnCloseEvent reads that label, so an empty label
// later stops the closing with a request to enter a name.
void UserInfoUIMethod::OnNickEdit(const std::string& str) {
    const std::string trimmed = TrimBlank(str);
    engine::InputField* input = NickInput();
    std::string shown = trimmed;
    if (input) {
        shown = TrimBlank(input->GetText());
        // The trimmed text is written back only when it differs, and without notification; a
        // notifying write would call this handler again from within itself.
        if (shown != input->GetText())
            input->SetTextWithoutNotify(shown);
    }
    engine::Text* label = NickLabel();
    // A space left inside the name after trimming is refused before CheckNickname is asked, so it
    // is reported as an illegal character and not as a length problem.
    const TextCheck verdict =
        shown.find(' ') != std::string::npos ? TextCheck::Illegal : CheckNickname(trimmed);
    switch (verdict) {
        case TextCheck::Illegal:
            Toast("存在非法字符!!!");
            break;
        case TextCheck::TooLong:
            Toast("昵称长度超出，请重新输入!");
            break;
        case TextCheck::TooShort:
            Toast("昵称字符长度太短，请重新输入!");
            break;
        case TextCheck::Accepted:
            if (label)
                label->SetText(shown);
            return;
    }
    if (label)
        label->SetText("");
}

// Only an accepted text reaches m_signature and sets the edited flag. A refused one blanks the
// label but leaves both members as they were, so an earlier accepted signature is still the one
// compared and sent on closing.
void UserInfoUIMethod::OnSignEdit(const std::string& str) {
    engine::InputField* input = SignInput();
    const std::string text = input ? input->GetText() : str;
    engine::GameObject* home = Home();
    if (CheckInputText(text)) {
        Toast("存在非法字符!!!");
        SetLabel(home, "signature_content/Text", "");
        return;
    }
    if (CheckSignature(text) == TextCheck::Accepted) {
        m_signature = text;
        m_SignatureEdited = true;
        SetLabel(home, "signature_content/Text", kTwoSpaces + text);
        return;
    }
    Toast("字符长度超出，请重新输入!");
    SetLabel(home, "signature_content/Text", "");
}

// Takes the sex from the label first, then lets the drop-down's selected option overrule it. If
// the label still shows 男 while the selected option reads 女, the label is rewritten and m_sex ends
// as false. A selection outside the option list leaves the label's reading in force.
void UserInfoUIMethod::OnSexMoreEvent() {
    Trace("OnSexMoreEvent");
    engine::Text* label = FindIn<engine::Text>(Home(), "sex/Dropdown/Label");
    if (!label)
        return;
    m_sex = label->GetText() == "男";
    if (dropdownItem) {
        const auto& options = dropdownItem->Options();
        const int value = dropdownItem->Value();
        if (value >= 0 && value < static_cast<int>(options.size()) &&
            options[value].text != label->GetText()) {
            label->SetText(options[value].text);
            m_sex = label->GetText() == "男";
        }
    }
}

// Saves the own profile and then hides the screen; another player's profile skips straight to the
// hiding. HideUI is raised only at the end, so each early return below keeps the screen open for
// the player to correct the name.
void UserInfoUIMethod::OnCloseEvent() {
    Trace("OnCloseEvent");
    UserData& user = UserData::GetInstance();
    if (isUser || ShownUid() == user.Uid()) {
        // An unedited signature is left out of the comparison, because m_signature may hold the
        // display placeholder, which would differ from an empty stored signature.
        const bool changed = m_sex != user.Sex() || (m_SignatureEdited && m_signature != user.Signature());
        if (changed) {
            // The request carries sex and signature together, so a change of sex alone sends the
            // stored signature along. An empty one is replaced by kNoSignatureSent, whose wording
            // differs slightly from the placeholder shown on screen.
            std::string signature = m_SignatureEdited ? m_signature : user.Signature();
            if (signature.empty())
                signature = std::string(kNoSignatureSent);
            if (!CheckInputText(signature))
                RequestManager::SetInfoRequest(m_sex, signature);
        }
        engine::Text* label = NickLabel();
        engine::InputField* input = NickInput();
        const std::string name = label ? label->GetText() : user.Name().value_or("");
        // The input field is searched for spaces as well as the label, since a refused name has
        // already been removed from the label but still stands in the field.
        if (CheckInputText(name) || (input && input->GetText().find(' ') != std::string::npos)) {
            Toast("存在非法字符!!!");
            if (label)
                label->SetText("");
            return;
        }
        if (name != user.Name().value_or("")) {
            if (name.empty()) {
                Toast("昵称为空，请输入昵称!");
                return;
            }
            RequestManager::ReNameRequest(name, false);
        }
    }
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::userinfo);
    Press();
}

// Sends a follow, or opens the unfollow confirmation when the label already shows the followed
// text. The look is not touched here but in the reply callback.
void UserInfoUIMethod::OnFocusEvent() {
    Trace("OnFocusEvent");
    engine::Text* label = FindIn<engine::Text>(Home(), "head_bg/bt_focus/lab_focus");
    if (!otherUserInfo || !label) {
        Press();
        return;
    }
    if (label->GetText() != kFollowed) {
        engine::Ref<UserInfoUIMethod> weak(this);
        // The callback shares ownership of the record, so the follow entry can still be built from
        // the right player after the screen has closed or shows someone else.
        std::shared_ptr<UserDetailInfo> info = otherUserInfo;
        RequestManager::FollowRequest(info->uid(), true, [weak, info] {
            auto follow = std::make_shared<SprotoType::Follow>();
            follow->SetId(info->uid());
            follow->SetName(info->name());
            follow->SetSex(info->sex());
            follow->SetFollownum(info->follownum());
            follow->SetFollowernum(info->fansnum());
            UserData& user = UserData::GetInstance();
            const auto& follows = user.UserFollow();
            if (!follows || std::none_of(follows->begin(), follows->end(),
                                         [&](const auto& f) { return f && f->id() == info->uid(); }))
                user.AddFollow(follow);  // a second tap before the first answer adds no second entry
            // The follow list above is player data and is updated even when the screen is gone;
            // only the label work below needs a living screen.
            if (!weak)
                return;
            weak->SetFollowLook(true);
            // Counts from the record and not from the label, so two answers to a double tap both
            // write the same number: with 12 fans in the record, each writes 13.
            SetLabel(weak->Home(), "focus_fans_like/lab_ fans", std::to_string(info->fansnum() + 1));
        });
    } else if (cancelFocusUI) {
        cancelFocusUI->SetActive(true);
    }
    Press();
}

void UserInfoUIMethod::Unfollowed() {
    SetFollowLook(false);
}

// The own profile is turned away first. For others, a flower already given today according to the
// record, or an earlier request from this screen, leads through the price question; otherwise the
// request goes out directly.
void UserInfoUIMethod::OnPraiseEvent() {
    Trace("OnPraiseEvent");
    Press();
    if (!otherUserInfo)
        return;
    if (isUser || ShownUid() == UserData::GetInstance().Uid()) {
        Toast("请勿过于自恋影响美貌哈~");
        return;
    }
    isPraise = otherUserInfo->todaylike() > 0;
    if (isPraise || isClickPraise)
        ShowTipsPraiseUI();
    else
        PraiseRequest();
}

// Asks before another paid flower unless the player has switched the question off for this person.
// Without a price row no prompt is opened, as there would be no amount to show.
void UserInfoUIMethod::ShowTipsPraiseUI() {
    // The no-tips list is keyed by the low 32 bits of the uid: a uid of 4294967301 (2^32 + 5)
    // gives the key 5. The same id is used again for AddList below, so lookup and entry always
    // agree.
    const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(ShownUid() & 0xFFFFFFFF));
    if (CheckTipsOfPraise::GetInstance().IsNoTips(id)) {
        PraiseRequest();
        return;
    }
    const std::optional<std::int32_t> price = FlowerPrice(likeCount, GameConfigManager::GetInstance());
    if (!price)
        return;
    engine::Ref<UserInfoUIMethod> weak(this);
    const std::int32_t shownPrice = *price;
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/UserInfo/TipsOfPraiseUI.prefab", [weak, id, shownPrice](engine::GameObject* tip) {
            if (!tip)
                return;
            // The prefab loads asynchronously. If the profile was destroyed meanwhile, the new
            // prompt has no parent to join and must be destroyed here, or it would be left over.
            if (!weak) {
                engine::Object::Destroy(tip);
                return;
            }
            tip->GetTransform().SetParent(&weak->GetTransform(), false);
            tip->GetTransform().SetLocalScale({1, 1, 1});
            SetLabel(tip, "tipsbg/Text",
                     fmt::format("今天已送过花给TA了，是否使用 {} 金币继续送花给TA?", shownPrice));
            engine::Ref<engine::GameObject> tipRef(tip);
            if (auto* cancel = FindIn<engine::Button>(tip, "tipsbg/bt_cancel"))
                cancel->onClick.AddListener([tipRef] {
                    engine::Object::Destroy(tipRef.Get());
                    Toast("每天只能免费送花他人一次哦~");
                });
            if (auto* confirm = FindIn<engine::Button>(tip, "tipsbg/bt_confirm"))
                confirm->onClick.AddListener([tipRef, weak, id] {
                    const auto* toggle = FindIn<engine::Toggle>(tipRef.Get(), "tipsbg/Toggle");
                    // The toggle is part of the prompt, so its state is read before the prompt is
                    // destroyed.
                    const bool noMore = toggle && toggle->IsOn();
                    engine::Object::Destroy(tipRef.Get());
                    if (noMore)
                        CheckTipsOfPraise::GetInstance().AddList(id, true);
                    if (weak)
                        weak->PraiseRequest();
                });
        });
}

// Works out the price afresh from likeCount, so a flower confirmed in the meantime is reflected.
// The coin check lets an exact balance pass: with a price of 10, 10 coins send the request and 9
// show the shortage tip.
void UserInfoUIMethod::PraiseRequest() {
    isClickPraise = true;
    const std::optional<std::int32_t> price = FlowerPrice(likeCount, GameConfigManager::GetInstance());
    if (!price || !otherUserInfo)
        return;
    if (UserData::GetInstance().Coin() < *price) {
        UIManager::GetInstance().ShowShortageTips(&GetTransform(), false);
        return;
    }
    engine::Ref<UserInfoUIMethod> weak(this);
    RequestManager::LikeRequest(otherUserInfo->uid(), [weak] {
        // The reply's coin balance is already in UserData; the server took the price.
        if (!weak)
            return;
        Toast("送花成功");
        if (auto* like = FindIn<engine::Text>(weak->Home(), "focus_fans_like/lab_like")) {
            // The shown number is parsed back from the label and raised by one; text that does not
            // parse counts as 0, which makes the label read 1.
            const std::optional<std::int64_t> shown = ParsePlayerId(like->GetText());
            like->SetText(std::to_string(shown.value_or(0) + 1));
        }
        // Moves the price on for the next flower: going from 3 to 4 changes the tier from 3 to 5.
        weak->likeCount += 1;
    });
}

// Requests the follow list first and decides in the reply, so the check uses the list as it stands
// after the answer. The uid is copied beforehand, which ties the check to the player shown at the
// time of the tap.
void UserInfoUIMethod::OnSendMsgEvent() {
    Trace("OnSendMsgEvent");
    Press();
    if (!otherUserInfo)
        return;
    engine::Ref<UserInfoUIMethod> weak(this);
    const std::int64_t uid = otherUserInfo->uid();
    RequestManager::GetFollow(true, [weak, uid] {
        if (!weak)
            return;
        const auto& follows = UserData::GetInstance().UserFollow();
        const bool mutual = follows && std::any_of(follows->begin(), follows->end(),
                                                   [uid](const auto& f) { return f && f->id() == uid; });
        if (mutual)
            weak->OnEnterChatUI();
        else
            Toast("你们还不是好友，不能发起聊天!");
    });
}

// Copies the uid and the entry screen before the first HideUI, so the remaining steps no longer
// read this object's members. The covering screens are hidden before the chat is shown; an unset
// entryUI matches neither name and hides no extra screen.
void UserInfoUIMethod::OnEnterChatUI() {
    const std::int64_t uid = ShownUid();
    const std::optional<std::string> entry = entryUI;
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::userinfo);
    if (entry == "rankui")
        EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::rank);
    else if (entry == "socialui")
        EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::social);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::minichat);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::chat, std::any(uid));
}

// Rebuilds the short row of portraits on the home tab. The old portraits go first, even when there
// is no record, so the row never mixes two players.
void UserInfoUIMethod::LoadLikeMan() {
    engine::GameObject* row = FindObject(Home(), "focus_man");
    ClearChildren(row);
    if (!otherUserInfo || !row)
        return;
    engine::Ref<engine::GameObject> rowRef(row);
    int i = 0;
    for (const auto& liker : otherUserInfo->liker()) {
        if (!liker)
            continue;
        // The position is fixed before loading starts, so portraits land correctly whatever order
        // they arrive in: x is 57, 147, 237 and so on. The index advances only for non-null
        // entries, so a skipped one leaves no gap.
        const float x = 57.0f + 90.0f * static_cast<float>(i++);
        const std::string portrait = PortraitPath(liker->icon());
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/UserInfo/img_focusman.prefab", [rowRef, x, portrait](engine::GameObject* head) {
                if (!head)
                    return;
                if (!rowRef) {
                    engine::Object::Destroy(head);
                    return;
                }
                head->GetTransform().SetParent(&rowRef->GetTransform(), false);
                head->GetTransform().SetLocalScale({1, 1, 1});
                if (auto* rect = head->GetComponent<engine::RectTransform>())
                    rect->SetAnchoredPosition3D({x, -52.0f, 0.0f});
                LoadSpriteInto(head->GetComponent<engine::Image>(), portrait);
            });
    }
}

// Both outcomes are handled in the reply: a null or empty list gives a toast whose wording depends
// on whose profile it is, and only a filled list reaches OnShowMoreFans, which relies on that and
// dereferences the list unchecked.
void UserInfoUIMethod::OnLikeMoreEvent() {
    Trace("OnLikeMoreEvent");
    Press();
    if (!otherUserInfo)
        return;
    const bool own = isUser || ShownUid() == UserData::GetInstance().Uid();
    engine::Ref<UserInfoUIMethod> weak(this);
    RequestManager::GetLikeManList(
        own ? UserData::GetInstance().Uid() : ShownUid(),
        [weak, own](RequestManager::List<SprotoType::Liker> list) {
            if (!weak)
                return;
            if (!list || list->empty()) {
                Toast(own ? "你魅力值太低了,还没有人点赞哦~ヾ(•ω•`。)" : "当前还没有点赞的人!");
                return;
            }
            weak->OnShowMoreFans(list);
        });
}

void UserInfoUIMethod::ClearLikeRows() {
    ClearChildren(FindObject(Self(), kLikeRows));
}

void UserInfoUIMethod::OnShowMoreFans(
    const std::shared_ptr<platform::sproto::RecordList<SprotoType::Liker>>& list) {
    ClearLikeRows();
    if (likeMoreUI)
        likeMoreUI->SetActive(true);
    engine::GameObject* content = FindObject(Self(), kLikeRows);
    if (!content)
        return;
    engine::Ref<engine::GameObject> contentRef(content);
    engine::Ref<UserInfoUIMethod> weak(this);
    // One counter is shared by all row callbacks. Whichever row arrives first takes the next five
    // entries, so the list order is kept from top to bottom regardless of which load finishes
    // first.
    auto counter = std::make_shared<std::size_t>(0);
    // Rounds up to whole rows of five: 10 entries give 2 rows, 11 give (11 + 4) / 5 = 3.
    const std::size_t rows = (list->size() + 4) / 5;
    for (std::size_t r = 0; r < rows; ++r) {
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/UserInfo/listItem.prefab",
            [contentRef, weak, list, counter](engine::GameObject* row) {
                if (!row)
                    return;
                if (!contentRef || !weak) {
                    engine::Object::Destroy(row);
                    return;
                }
                row->GetTransform().SetParent(&contentRef->GetTransform(), false);
                row->GetTransform().SetLocalScale({1, 1, 1});
                engine::Ref<engine::GameObject> rowRef(row);
                // Stops at five cells or at the end of the list, so the last row may be shorter:
                // with 11 entries the third row gets one cell.
                for (int k = 0; k < 5 && *counter < list->size(); ++k) {
                    // The counter advances before the null test, so a null entry is consumed and
                    // its column stays empty.
                    std::shared_ptr<SprotoType::Liker> liker = (*list)[(*counter)++];
                    if (!liker)
                        continue;
                    // Columns stand at 70, 200, 330, 460 and 590. As in LoadLikeMan, x is
                    // captured, so cells may arrive in any order within their row.
                    const float x = 70.0f + 130.0f * static_cast<float>(k);
                    LoadManager::CreateInstanceAutoRelease(
                        "Prefabs/UI/UserInfo/rowItem.prefab",
                        [rowRef, weak, liker, x](engine::GameObject* cell) {
                            if (!cell)
                                return;
                            if (!rowRef) {
                                engine::Object::Destroy(cell);
                                return;
                            }
                            cell->GetTransform().SetParent(&rowRef->GetTransform(), false);
                            cell->GetTransform().SetLocalScale({1, 1, 1});
                            if (auto* rect = cell->GetComponent<engine::RectTransform>())
                                rect->SetAnchoredPosition3D({x, -75.0f, 0.0f});
                            LoadSpriteInto(FindIn<engine::Image>(cell, "Image"), PortraitPath(liker->icon()));
                            SetLabel(cell, "Text", liker->name());
                            SetLabel(cell, "praiseNum/lab_num", std::to_string(liker->likenum()));
                            // The lambda shares ownership of the entry, which keeps it valid for
                            // clicks long after the list itself has been released.
                            if (auto* button = cell->GetComponent<engine::Button>())
                                button->onClick.AddListener([weak, liker] {
                                    if (weak)
                                        weak->OnClickListener(*liker);
                                });
                        });
                }
            });
    }
}

// Swaps this profile for the tapped player's. The reply callback captures nothing of this screen,
// so it completes even if the screen is already gone. It hides the current profile first, then
// opens the screen again and passes on the record from the callback given to ShowUserInfoUI, which
// keeps the record alive until then.
void UserInfoUIMethod::OnClickListener(const SprotoType::Liker& liker) {
    RequestManager::GetUserDetailInfo(
        liker.id(), liker.icon(), liker.name(), liker.sex(), [](std::shared_ptr<UserDetailInfo> info) {
            EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::userinfo);
            UIManager::GetInstance().ShowUserInfoUI(std::string("userinfo"), [info] { RaiseUserInfo(info); });
        });
}

void UserInfoUIMethod::OnHeadImgEvent() {
    Trace("OnHeadImgEvent");
    Press();
    if (headUI)
        headUI->SetActive(true);
}

void UserInfoUIMethod::OnNickEditEvent() {
    Press();
}

void UserInfoUIMethod::OnSignEditEvent() {
    Press();
}

void UserInfoUIMethod::onLocationMoreEvent() {
    Press();
}

// Mirror image of OnGameEvent: the flag, the visible tab and both button pictures change together,
// so a change to one method needs its counterpart in the other.
void UserInfoUIMethod::OnHomeEvent() {
    Trace("OnHomeEvent");
    isDanInfoView = false;
    if (m_home)
        m_home->SetActive(true);
    if (m_game)
        m_game->SetActive(false);
    LoadPicture(img_home.Get(), fmt::format("{}home_page_on.png", btImgPath));
    LoadPicture(img_game.Get(), fmt::format("{}game_off.png", btImgPath));
    Press();
}

void UserInfoUIMethod::OnGameEvent() {
    Trace("OnGameEvent");
    isDanInfoView = true;
    if (m_home)
        m_home->SetActive(false);
    if (m_game)
        m_game->SetActive(true);
    LoadPicture(img_home.Get(), fmt::format("{}home_page_off.png", btImgPath));
    LoadPicture(img_game.Get(), fmt::format("{}game_on.png", btImgPath));
    Press();
}

// Looks for the first component only, since the three are registered together in one call; finding
// it means the whole set is present.
void RegisterProfileComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    if (registry.Find("UserInfoUIMethod"))
        return;
    // The strings are the names by which handlers are found, so they have to stay as they are, odd
    // spellings such as onNoEvnet included, even if a C++ method is renamed.
    registry.Register<UserInfoUIMethod>("UserInfoUIMethod")
        .Method("SetEntryUI", &UserInfoUIMethod::SetEntryUI)
        .Method("OnHomeEvent", &UserInfoUIMethod::OnHomeEvent)
        .Method("OnGameEvent", &UserInfoUIMethod::OnGameEvent)
        .Method("OnCloseEvent", &UserInfoUIMethod::OnCloseEvent)
        .Method("OnPraiseEvent", &UserInfoUIMethod::OnPraiseEvent)
        .Method("OnFocusEvent", &UserInfoUIMethod::OnFocusEvent)
        .Method("OnSendMsgEvent", &UserInfoUIMethod::OnSendMsgEvent)
        .Method("OnLikeMoreEvent", &UserInfoUIMethod::OnLikeMoreEvent)
        .Method("OnHeadImgEvent", &UserInfoUIMethod::OnHeadImgEvent)
        .Method("OnSexMoreEvent", &UserInfoUIMethod::OnSexMoreEvent)
        .Method("OnNickEditEvent", &UserInfoUIMethod::OnNickEditEvent)
        .Method("OnSignEditEvent", &UserInfoUIMethod::OnSignEditEvent)
        .Method("onLocationMoreEvent", &UserInfoUIMethod::onLocationMoreEvent)
        .Method("OnDanInfo", &UserInfoUIMethod::OnDanInfo)
        .Method("OnGameData", &UserInfoUIMethod::OnGameData)
        .Method("OnLastDan", &UserInfoUIMethod::OnLastDan)
        .Method("OnNextDan", &UserInfoUIMethod::OnNextDan);
    registry.Register<UserHeadUIMethod>("UserHeadUIMethod")
        .Method("onCloseEvent", &UserHeadUIMethod::onCloseEvent);
    registry.Register<CancelFocusUIMethod>("CancelFocusUIMethod")
        .Method("onYesEvent", &CancelFocusUIMethod::onYesEvent)
        .Method("onNoEvnet", &CancelFocusUIMethod::onNoEvnet);
}
