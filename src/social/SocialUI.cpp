/*
 * Runs the social screen: the follows, fans, rivals and find-by-id tabs, and the rows drawn for
 * them from the lists held in UserData. Switching a tab on sets StatusList and then draws the held
 * list, or first requests a page when fans or rivals are empty. Page answers compare StatusList
 * before drawing, so a late one does not land in another tab. Fans and rivals grow by 20 when the
 * pointer is released at the end of the list, with one pending flag for each. Keyword search and
 * online sorting use only the entries already held, while find-by-id sends a request.
 */
#include "social/SocialUI.h"

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/SearchData.h"
#include "data/StorageData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "social/DanTier.h"
#include "social/ProfileHelpers.h"
#include "social/RankUIMethod.h"
#include "social/SocialRow.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Relative to m_findUI. Clearing the result and attaching a new one both use this path, so they
// act on the same container.
constexpr const char* kFindResult = "searchUI/searchResult/Scroll View/Viewport/Content";
constexpr engine::Color kTabOn{1, 1, 1, 1};
// Colour channels run from 0 to 1, so the byte level 90 becomes 90/255, about 0.35.
constexpr engine::Color kTabOff{90.0f / 255, 90.0f / 255, 90.0f / 255, 1};

void Press() {
    SoundManager::GetInstance().PlaySound("press");
}

void Toast(std::string_view text) {
    UIManager::GetInstance().ShowToastUI(std::string(text));
}

}  // namespace

// --- SocialUI ---

void SocialUI::Start() {
    ScreenUtils::SetScale(GetTransform());
    if (UIEventTrigger* trigger = UIEventTrigger::Get(FindObject(&GetGameObject(), "Button_Close"), true)) {
        engine::Ref<SocialUI> weak(this);
        trigger->onClick = [weak](engine::GameObject* obj) {
            if (weak)
                weak->OnClose(obj);
        };
    }
}

void SocialUI::OnClose(engine::GameObject*) {
    engine::Log::Info("\n==========OnClose==========");
    UserData& user = UserData::GetInstance();
    // LoadFans and LoadRival request a first page only when the held list is empty, so lists left
    // in place here would be shown again, unrefreshed, at the next opening.
    user.SetUserFans(nullptr);
    user.SetUserRival(nullptr);
    Press();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::social);
}

// --- SocialListView ---

SocialListView::PageRange SocialListView::NextPage(std::size_t held) {
    // The range starts at the number of entries already held and counts both ends: 0 held gives 0
    // to 19, 20 held gives 20 to 39.
    const auto first = static_cast<std::int32_t>(held);
    return {first, first + 19};
}

// The toggles, titles and search parts are looked up from the parent, since they are not below
// this view's own object. Without a parent the view itself is the root of the search.
engine::GameObject* SocialListView::Panel() const {
    engine::GameObject* parent = GetGameObject().Parent();
    return parent ? parent : &GetGameObject();
}

void SocialListView::Awake() {
    Init();
    engine::GameObject* panel = Panel();
    // Resolved before the input field and the find buttons, which are searched for beneath it.
    m_findUI = FindObject(panel, "FindFriendsUI");
    m_lab_title = FindObject(panel, "Image/lab_title");
    m_search = FindObject(panel, "Search");
    m_sort = FindObject(panel, "Sort");
    lab_tips = FindIn<engine::Text>(panel, "lab_tips");
    toggleMutual = FindIn<engine::Toggle>(panel, "Toggle");
    toggleFollow = FindIn<engine::Toggle>(panel, "Toggle_Follow");
    toggleFans = FindIn<engine::Toggle>(panel, "Toggle_Fans");
    toggleRival = FindIn<engine::Toggle>(panel, "Toggle_Rival");
    toggleSeek = FindIn<engine::Toggle>(panel, "Toggle_Seek");
    m_input = FindIn<engine::InputField>(m_findUI.Get(), "searchUI/search/InputField");
    engine::Ref<SocialListView> weak(this);
    // Wraps a member function as a click listener that does nothing once the view has been
    // destroyed.
    auto on = [weak](void (SocialListView::*method)()) {
        return [weak, method] {
            if (weak)
                (weak.Get()->*method)();
        };
    };
    if (auto* search = FindIn<engine::Button>(panel, "Search/bt_search"))
        search->onClick.AddListener(on(&SocialListView::SearchListWithKey));
    if (auto* online = FindIn<engine::Button>(panel, "Sort/bt_online"))
        online->onClick.AddListener(on(&SocialListView::ShowOnlineList));
    if (auto* find = FindIn<engine::Button>(m_findUI.Get(), "searchUI/bt_find"))
        find->onClick.AddListener(on(&SocialListView::OnFindFriendListener));
    if (m_input) {
        m_input->onValueChanged.AddListener([weak](const std::string& s) {
            if (weak)
                weak->OnInputEvent(s);
        });
    }
    if (auto* clear = FindIn<engine::Button>(m_findUI.Get(), "searchUI/search/bt_delete")) {
        clear->onClick.AddListener([weak] {
            if (!weak)
                return;
            if (weak->m_input)
                weak->m_input->SetText("");
            Press();
            // Hidden after the text is cleared: OnInputEvent shows this button for text that
            // passes the word check, so in the other order a change event from the clearing could
            // bring it back.
            SetShown(weak->m_findUI.Get(), "searchUI/search/bt_delete", false);
        });
    }
}

void SocialListView::Start() {
    // Restores the stored choice without notifying, since OnMutualToggle would store the value
    // again and send a request.
    if (toggleMutual)
        toggleMutual->SetIsOnWithoutNotify(StorageData::GetInstance().ShowMuFollow() == 1);
    engine::Ref<SocialListView> weak(this);
    // Skips a toggle the template does not have, and guards each handler with the weak handle.
    auto bind = [weak](engine::Toggle* toggle, void (SocialListView::*method)(bool)) {
        if (toggle)
            toggle->onValueChanged.AddListener([weak, method](bool isOn) {
                if (weak)
                    (weak.Get()->*method)(isOn);
            });
    };
    bind(toggleMutual.Get(), &SocialListView::OnMutualToggle);
    bind(toggleFollow.Get(), &SocialListView::OnFollowToggle);
    bind(toggleFans.Get(), &SocialListView::OnFansToggle);
    bind(toggleRival.Get(), &SocialListView::OnRivalToggle);
    bind(toggleSeek.Get(), &SocialListView::OnSeekToggle);
    // The counts come first and the follows are requested only inside that answer. The three
    // labels read their numbers from UserData, not from the callback.
    RequestManager::GetSocialInfo([weak] {
        if (!weak)
            return;
        weak->SetFollowNum();
        weak->SetFansNum();
        weak->SetRivalNum();
        RequestManager::GetFollow(false, [weak] {
            // A tab the player chose before the answer stays; the follows tab shows them when chosen.
            if (weak && weak->StatusList == "follow")
                weak->LoadFollow();
        });
    });
    if (UIEventTrigger* trigger = UIEventTrigger::Get(&GetGameObject(), true)) {
        // Releasing the pointer over the list is what triggers loading of further pages, in
        // OnClickUp.
        trigger->onPointerUp = [weak](engine::PointerEventData& data) {
            if (weak)
                weak->OnClickUp(data);
        };
    }
    engine::Log::Info("\n ==== transform is: " + GetGameObject().Name());
}

void SocialListView::Update() {
    // Checks once every 60 frames whether the follow count in UserData differs from the one last
    // drawn, which catches follows made outside this view. SetFollowNum stores the new count, so
    // one change causes one redraw, and the rows are rebuilt only while the follows tab is on.
    if (engine::Time::FrameCount() % 60 != 0)
        return;
    const UserData& user = UserData::GetInstance();
    if (FollowNum != user.Follownum()) {
        SetFollowNum();
        if (toggleFollow && toggleFollow->IsOn())
            UpdateFollow(*user.UserFollow());
    }
}

void SocialListView::SetFollowNum() {
    // FollowNum remembers what the label shows; Update compares against it.
    FollowNum = UserData::GetInstance().Follownum();
    SetLabel(Panel(), "Toggle_Follow/Label_Num", std::to_string(FollowNum));
}

void SocialListView::SetFansNum() {
    SetLabel(Panel(), "Toggle_Fans/Label_Num", std::to_string(UserData::GetInstance().Fansnum()));
}

void SocialListView::SetRivalNum() {
    SetLabel(Panel(), "Toggle_Rival/Label_Num", std::to_string(UserData::GetInstance().Rivalnum()));
}

void SocialListView::ChangeDescript(const std::string& str) {
    SetLabel(Panel(), "Image/lab_title/Text (2)", str);
}

void SocialListView::ShowTips(bool shown, const std::string& text) {
    if (!lab_tips)
        return;
    // Hiding leaves the old text in the label. UpdateFollow, UpdateFans and UpdateRival switch the
    // same label on and off without setting a text, so a caller that wants its own message has to
    // set it through here.
    lab_tips->GetGameObject().SetActive(shown);
    if (shown)
        lab_tips->SetText(text);
}

void SocialListView::RemoveAllListViewItem() {
    if (content_)
        ClearChildren(&content_->GetGameObject());
}

void SocialListView::RemoveFindList() {
    ClearChildren(FindObject(m_findUI.Get(), kFindResult));
}

// Returns null when the template or the content is not assigned, so callers must check the row
// before using it.
engine::GameObject* SocialListView::AddRow(int index, std::int64_t id) {
    if (!item_template_ || !content_)
        return nullptr;
    engine::GameObject* row = engine::Object::Instantiate(*item_template_, &content_->GetTransform(), false);
    // The row view is added to each copy (a template's component state is not copied).
    SocialRow* social = row->GetComponent<SocialRow>();
    if (!social)
        social = row->AddComponent<SocialRow>();
    // The id and index are set before the row is activated, because SocialRow::Start picks the
    // background from the index.
    social->SetID(id);
    social->SetIndex(index);
    row->SetActive(true);
    return row;
}

void SocialListView::AddFollowRows(const FollowList& list) {
    // Counts from 0 in each call and skips null entries. A full page has 20 rows, an even number,
    // so the alternating background carries on across pages: the 21st row gets index 0 again, the
    // same shade as the 1st and 3rd.
    int index = 0;
    for (const auto& f : list) {
        if (!f)
            continue;
        engine::GameObject* row = AddRow(index++, f->id());
        SocialRow* social = row ? row->GetComponent<SocialRow>() : nullptr;
        if (!social)
            continue;
        social->SetSex(f->sex());
        social->SetHead(static_cast<std::int32_t>(f->icon()));
        social->SetName(f->name());
        social->SetOnline(f->online());
        social->SetFans(f->follownum(), f->followernum());
        social->SetEashFollow(false);
    }
}

// Replaces the rows and shows the hint only for an empty list, with whatever text it last had.
void SocialListView::UpdateFollow(const FollowList& list) {
    RemoveAllListViewItem();
    if (lab_tips)
        lab_tips->GetGameObject().SetActive(list.empty());
    AddFollowRows(list);
}

void SocialListView::UpdateFans(const FollowList& list, bool bClean) {
    // With bClean the list replaces the rows. Without it the rows are added below the existing
    // ones and the hint stays as it is, so the list must then hold only the new page.
    if (bClean) {
        RemoveAllListViewItem();
        if (lab_tips)
            lab_tips->GetGameObject().SetActive(list.empty());
    }
    AddFollowRows(list);
}

void SocialListView::UpdateRival(const RivalList& list, bool bClean) {
    if (bClean) {
        RemoveAllListViewItem();
        if (lab_tips)
            lab_tips->GetGameObject().SetActive(list.empty());
    }
    int index = 0;
    for (const auto& r : list) {
        if (!r)
            continue;
        engine::GameObject* row = AddRow(index++, r->id());
        SocialRow* social = row ? row->GetComponent<SocialRow>() : nullptr;
        if (!social)
            continue;
        social->SetSex(r->sex());
        social->SetHead(static_cast<std::int32_t>(r->icon()));
        social->SetName(r->name());
        // Rivals show a single count in the label where follows and fans show two numbers.
        social->SetKillCount(r->killnum());
        social->SetOnline(r->online());
        social->SetEashFollow(false);
    }
}

void SocialListView::LoadFollow() {
    ChangeDescript("关注/粉丝");
    // Draws the held follows and sends no request, unlike LoadFans; Start and OnMutualToggle do
    // the fetching.
    const auto& follows = UserData::GetInstance().UserFollow();
    ShowTips(follows->empty(), "你还没有关注任何人");
    UpdateFollow(*follows);
}

void SocialListView::ShowFans() {
    const auto& fans = UserData::GetInstance().UserFans();
    ShowTips(fans->empty(), "你还没有粉丝，好寂寞");
    // Redraws all the fans held so far, which may be several pages, not just the latest one.
    UpdateFans(*fans, true);
}

void SocialListView::ShowRival() {
    const auto& rivals = UserData::GetInstance().UserRival();
    ShowTips(rivals->empty(), "你还没有对手，好无敌");
    UpdateRival(*rivals, true);
}

void SocialListView::LoadFans() {
    ChangeDescript("关注/粉丝");
    // Three cases: held fans are drawn at once, a request already under way is left to finish, and
    // otherwise the first page is asked for. Switching tabs back and forth therefore does not send
    // the same request twice.
    if (!UserData::GetInstance().UserFans()->empty()) {
        ShowFans();
        return;
    }
    if (m_FansPending)
        return;  // the first page is on its way; its answer shows it
    m_FansPending = true;
    engine::Ref<SocialListView> weak(this);
    const PageRange page = NextPage(0);
    // The list passed to the callback is ignored. ShowFans reads UserData, which relies on the
    // page having been stored there before the callback runs.
    RequestManager::GetFans(page.first, page.last, [weak](RequestManager::List<SprotoType::Follow>) {
        if (!weak)
            return;
        weak->m_FansPending = false;
        // If the player has moved to another tab nothing is drawn now; LoadFans finds the held
        // fans when the tab is chosen again.
        if (weak->StatusList == "fans")
            weak->ShowFans();
    });
}

void SocialListView::LoadRival() {
    ChangeDescript("击败我次数");
    if (!UserData::GetInstance().UserRival()->empty()) {
        ShowRival();
        return;
    }
    // Works as in LoadFans, with its own flag, so a fans request under way does not block the
    // rivals.
    if (m_RivalPending)
        return;
    m_RivalPending = true;
    engine::Ref<SocialListView> weak(this);
    const PageRange page = NextPage(0);
    RequestManager::GetRival(page.first, page.last, [weak](RequestManager::List<SprotoType::Rival>) {
        if (!weak)
            return;
        weak->m_RivalPending = false;
        if (weak->StatusList == "rival")
            weak->ShowRival();
    });
}

void SocialListView::OnClickUp(engine::PointerEventData&) {
    // Goes on only when the bar stands at 0, the end of the list; any higher value means there are
    // still rows to scroll to. Without a bar each release may load a page.
    if (bar && bar->Value() > 0.0f)
        return;
    const UserData& user = UserData::GetInstance();
    engine::Ref<SocialListView> weak(this);
    const std::size_t fans = user.UserFans()->size();
    // The total is raised to at least 0 before the cast, because a negative count would turn into
    // a huge unsigned number and paging would go on without end. With 45 fans and 20 held, 20 to
    // 39 is requested, then 40 to 59, and at 45 held it stops.
    if (fans < static_cast<std::size_t>(std::max(user.Fansnum(), 0)) && StatusList == "fans" &&
        !m_FansPending) {
        m_FansPending = true;
        const PageRange page = NextPage(fans);
        RequestManager::GetFans(page.first, page.last, [weak](RequestManager::List<SprotoType::Follow> list) {
            if (!weak)
                return;
            // Cleared before the list is checked, so an answer without a list still lets the next
            // release try again.
            weak->m_FansPending = false;
            if (list && weak->StatusList == "fans")
                weak->UpdateFans(*list, false);
        });
    }
    const std::size_t rivals = user.UserRival()->size();
    if (rivals < static_cast<std::size_t>(std::max(user.Rivalnum(), 0)) && StatusList == "rival" &&
        !m_RivalPending) {
        m_RivalPending = true;
        const PageRange page = NextPage(rivals);
        RequestManager::GetRival(page.first, page.last, [weak](RequestManager::List<SprotoType::Rival> list) {
            if (!weak)
                return;
            weak->m_RivalPending = false;
            if (list && weak->StatusList == "rival")
                weak->UpdateRival(*list, false);
        });
    }
}

// True shows the list parts (title, search, sort) and hides the find panel; false does the
// reverse. Either way the find input and its result are emptied, so nothing from an earlier search
// is left when the panel opens again.
void SocialListView::IsHideComponent(bool isShow) {
    if (m_findUI)
        m_findUI->SetActive(!isShow);
    for (auto* part : {m_lab_title.Get(), m_search.Get(), m_sort.Get()})
        if (part)
            part->SetActive(isShow);
    if (m_input)
        m_input->SetText("");
    RemoveFindList();
}

void SocialListView::ShowFindFriend() {
    RemoveAllListViewItem();
    IsHideComponent(false);
}

SocialListView::FollowList SocialListView::SearchFollowWithOnline(const FollowList& list) {
    FollowList out;
    // Two passes, online entries first and then offline ones, keep the given order within each
    // group: A offline, B online, C offline, D online gives B, D, A, C. Null entries are dropped,
    // and the source list is not changed.
    for (const auto& f : list)
        if (f && f->online())
            out.push_back(f);
    for (const auto& f : list)
        if (f && !f->online())
            out.push_back(f);
    return out;
}

SocialListView::RivalList SocialListView::SearchRivalListWithOnline(const RivalList& list) {
    RivalList out;
    for (const auto& r : list)
        if (r && r->online())
            out.push_back(r);
    for (const auto& r : list)
        if (r && !r->online())
            out.push_back(r);
    return out;
}

void SocialListView::ShowOnlineList() {
    Press();
    const UserData& user = UserData::GetInstance();
    // Only the entries already loaded are sorted, and the held list keeps its own order. On the
    // find tab no branch applies.
    if (StatusList == "follow") {
        const FollowList list = SearchFollowWithOnline(*user.UserFollow());
        if (list.empty())
            ShowTips(true, "没有在线关注的好友");
        UpdateFollow(list);
    } else if (StatusList == "fans") {
        const FollowList list = SearchFollowWithOnline(*user.UserFans());
        if (list.empty())
            ShowTips(true, "没有在线的粉丝");
        UpdateFans(list, true);
    } else if (StatusList == "rival") {
        const RivalList list = SearchRivalListWithOnline(*user.UserRival());
        if (list.empty())
            ShowTips(true, "没有在线的对手");
        UpdateRival(list, true);
    }
}

// Matches the exact characters anywhere in the name, case included: "an" finds "Dan" but not
// "ANNA". Order is kept, and null entries are skipped.
SocialListView::FollowList SocialListView::FindFollowByKeyWord(const std::string& str,
                                                               const FollowList& list) {
    FollowList out;
    for (const auto& f : list)
        if (f && f->HasName() && f->name().find(str) != std::string::npos)  // nameless entries never match
            out.push_back(f);
    return out;
}

SocialListView::RivalList SocialListView::FindRivalByKeyWord(const std::string& str, const RivalList& list) {
    RivalList out;
    for (const auto& r : list)
        if (r && r->HasName() && r->name().find(str) != std::string::npos)
            out.push_back(r);
    return out;
}

void SocialListView::SearchListWithKey() {
    Press();
    const auto* field = FindIn<engine::Text>(Panel(), "Search/InputField/Text");
    const std::string text = field ? field->GetText() : std::string();
    // An empty key leaves the current rows as they are and does not restore the full list;
    // choosing the tab again does that.
    if (text.empty())
        return;
    const UserData& user = UserData::GetInstance();
    if (StatusList == "follow" || StatusList == "fans") {
        const FollowList result =
            FindFollowByKeyWord(text, StatusList == "follow" ? *user.UserFollow() : *user.UserFans());
        if (StatusList == "follow")
            UpdateFollow(result);
        else
            UpdateFans(result, true);
        // The message comes after the redraw, which only switches the label on for an empty
        // result; this call gives it the right text.
        if (result.empty())
            ShowTips(true, "没有搜索到该此用户");
    } else if (StatusList == "rival") {
        const RivalList result = FindRivalByKeyWord(text, *user.UserRival());
        UpdateRival(result, true);
        if (result.empty())
            ShowTips(true, "没有搜索到此用户");
    }
}

void SocialListView::OnInputEvent(const std::string& str) {
    if (WordCheck::GetInstance().IsIllegal(str)) {
        Toast("存在非法字符!!!");
        // Illegal input is wiped as a whole, and the early return keeps this call from showing the
        // delete button.
        if (m_input)
            m_input->SetText("");
        return;
    }
    SetShown(m_findUI.Get(), "searchUI/search/bt_delete", true);
}

void SocialListView::OnFindFriendListener() {
    Press();
    const std::string text = m_input ? m_input->GetText() : std::string();
    if (text.empty()) {
        Toast("请输入查找条件!");
        return;
    }
    // ParsePlayerId yields no value for text that is not an id, so the comparison with the own uid
    // tests for a value first.
    const std::optional<std::int64_t> id = ParsePlayerId(text);
    if (id && *id == UserData::GetInstance().Uid()) {
        Toast("无法查找自己的ID!");
        return;
    }
    if (!id) {
        Toast("请输入ID号查找!");
        return;
    }
    engine::Log::Info(fmt::format("\n====== 输id为 =======：{}", *id));
    engine::Ref<SocialListView> weak(this);
    RequestManager::SearchUserRequest(*id, [weak](SearchData& result) {
        if (!weak)
            return;
        weak->RemoveFindList();
        // Copied because the prefab may finish loading after this callback has returned, when the
        // reference could no longer be relied on.
        const SearchData found = result;
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/Social/listItem.prefab", [weak, found](engine::GameObject* item) {
                if (!item)
                    return;
                engine::GameObject* container =
                    weak ? FindObject(weak->m_findUI.Get(), kFindResult) : nullptr;
                // The item already exists when this runs. If the view or its container has gone in
                // the meantime, nothing else would take the item over, so it is destroyed here.
                if (!container) {
                    engine::Object::Destroy(item);
                    return;
                }
                item->GetTransform().SetParent(&container->GetTransform(), false);
                item->GetTransform().SetLocalScale({1, 1, 1});
                if (!found.name().empty())
                    weak->LoadData(item, found.rank(), found);
                else
                    Toast("当前ID不存在!");
            });
    });
}

// The index is the player's tier, not a position in a list. A value DanTierIndex does not accept
// leads to an empty tier name and a hidden badge.
void SocialListView::LoadData(engine::GameObject* item, std::int64_t index, const SearchData& m_item) {
    auto* row = item->AddComponent<SocialFindListItem>();
    row->Id = m_item.uid();
    row->SetHead(static_cast<std::int32_t>(m_item.iconId()));
    row->SetSex(m_item.sex());
    row->SetName(m_item.name());
    row->SetId(m_item.uid());
    // The search answer carries the tier but no stars: the row shows the tier without stars.
    if (const std::optional<std::size_t> tier = DanTierIndex(index))
        row->SetDan(fmt::format("Textures/ui/common/small_dan/{}.png", GlobalData::DanImageArray[*tier]),
                    std::string(GlobalData::DanTextArray[*tier]), 0);
    else
        row->SetDan("", "", 0);
    row->SetFocusImg(m_item.isFocus());
    if (auto* focus = FindIn<engine::Button>(item, "bt_focus")) {
        // A player who is already followed cannot be followed again from this row.
        focus->SetInteractable(!m_item.isFocus());
        engine::Ref<SocialFindListItem> weak(row);
        // Copied into the listener, so the request does not depend on the row. The answer reaches
        // the row through the weak handle, as a new search may have removed it by then.
        const std::int64_t uid = m_item.uid();
        focus->onClick.AddListener([weak, uid] {
            RequestManager::FollowRequest(uid, true, [weak] {
                if (weak)
                    weak->SetFocusImg(true);
            });
            engine::Log::Info("\n==== 已关注该用户 ==== ");
        });
    }
}

void SocialListView::ColourTab(const char* toggle, bool isOn, bool withNumber) {
    const engine::GameObject* tab = FindObject(Panel(), toggle);
    const engine::Color colour = isOn ? kTabOn : kTabOff;
    if (auto* label = FindIn<engine::Text>(tab, "Label"))
        label->SetColor(colour);
    // The seek tab passes false, as it shows no count.
    if (withNumber)
        if (auto* number = FindIn<engine::Text>(tab, "Label_Num"))
            number->SetColor(colour);
}

void SocialListView::OnFollowToggle(bool isOn) {
    Press();
    // The mutual filter belongs to the follows tab, so it appears and disappears with it. A toggle
    // handler runs for switching on and off alike; when switched off, the rest is only sound and
    // colour.
    if (toggleMutual)
        toggleMutual->GetGameObject().SetActive(isOn);
    ColourTab("Toggle_Follow", isOn, true);
    if (!isOn)
        return;
    engine::Log::Info("\n=============Follow==============");
    StatusList = "follow";
    IsHideComponent(true);
    LoadFollow();
}

void SocialListView::OnFansToggle(bool isOn) {
    Press();
    ColourTab("Toggle_Fans", isOn, true);
    if (!isOn)
        return;
    engine::Log::Info("\n=============Fans==============");
    // Set before LoadFans, because the answer and OnClickUp both decide by StatusList whether the
    // fans are still the tab in view.
    StatusList = "fans";
    IsHideComponent(true);
    LoadFans();
}

void SocialListView::OnRivalToggle(bool isOn) {
    Press();
    ColourTab("Toggle_Rival", isOn, true);
    if (!isOn)
        return;
    StatusList = "rival";
    IsHideComponent(true);
    LoadRival();
    engine::Log::Info("\n=============Rival==============");
}

void SocialListView::OnSeekToggle(bool isOn) {
    Press();
    ColourTab("Toggle_Seek", isOn, false);
    if (!isOn)
        return;
    // Matches none of the list names, so late page answers, keyword search, online sorting and
    // paging leave the find panel alone.
    StatusList = "find";
    RemoveAllListViewItem();
    IsHideComponent(false);
    engine::Log::Info("\n============= FindFriend ==============");
}

void SocialListView::OnMutualToggle(bool isOn) {
    // Stored as 1 or 0, which Start reads back to restore the toggle. The same choice goes into
    // the request, and the rows are redrawn from UserData once the answer is in.
    StorageData::GetInstance().SetShowMuFollow(isOn ? 1 : 0);
    engine::Ref<SocialListView> weak(this);
    RequestManager::GetFollow(isOn, [weak] {
        if (!weak)
            return;
        const auto& follows = UserData::GetInstance().UserFollow();
        weak->ShowTips(follows->empty(), "你还没有互相关注的人");
        weak->UpdateFollow(*follows);
    });
}

void RegisterSocialComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    // The presence of SocialListView stands for the whole group, so a second call returns before
    // registering anything twice.
    if (registry.Find("SocialListView"))
        return;
    registry.Register<SocialUI>("SocialUI");
    // AddRow builds nothing unless content_ and item_template_ have been given values; the names
    // registered here are how they can be reached from outside the class.
    registry.Register<SocialListView>("SocialListView")
        .Field("content_", &SocialListView::content_)
        .Field("item_template_", &SocialListView::item_template_)
        .Field("itemHight_", &SocialListView::itemHight_)
        .Field("bar", &SocialListView::bar)
        .Method("ShowFindFriend", &SocialListView::ShowFindFriend);
    registry.Register<SocialRow>("SocialRow");
    registry.Register<SocialFindListItem>("SocialFindListItem");
    RegisterRankComponents();
}
