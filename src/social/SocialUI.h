// The social screen (screen type social, template "Social/SocialUI"): SocialUI (the close button and
// the clean-up on close) and SocialListView on the list object (tabs and counters, the follows,
// fans and rivals lists, the name filter, the online sort and the find panel). The lists live in
// UserData, so they outlive the screen as far as the player model keeps them.
//
// Paging of fans and rivals: pages of 20 by first and last index, both included: the first page is
// (0, 19) and a later one (count, count + 19), count being the entries held, so no entry comes
// twice and none is skipped. One page request per list is under way at a time, and switching tabs
// before an answer never asks for the first page again.
//
// The find field takes ASCII digits only, as a 64-bit id (an overflow is refused), and compares it
// with the own id as a number.
//
// Thread: main thread only. Lifetime: owned by the screen objects; request callbacks hold weak
// handles and do nothing once the screen is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"
#include "platform/sproto/Encoder.h"

#include "foundation/HotFixBehaviour.h"
#include "net/protocol/SprotoTypeFwd.h"

namespace engine {
class RectTransform;
class Scrollbar;
class Text;
class InputField;
class Toggle;
}  // namespace engine
class SearchData;

class SocialUI : public HotFixBehaviour {
public:
    SocialUI() : HotFixBehaviour("SocialUI") {}
    void OnClose(engine::GameObject* obj);

protected:
    void Awake() override { Init(); }
    void Start() override;
};

class SocialListView : public HotFixBehaviour {
public:
    using FollowList = platform::sproto::RecordList<SprotoType::Follow>;
    using RivalList = platform::sproto::RecordList<SprotoType::Rival>;

    SocialListView() : HotFixBehaviour("SocialListView") {}

    // Template fields.
    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::GameObject> item_template_;
    float itemHight_ = 0.0f;
    engine::Ref<engine::Scrollbar> bar;

    int FollowNum = 0;
    std::string StatusList = "follow";

    void SetFollowNum();
    void SetFansNum();
    void SetRivalNum();
    void ChangeDescript(const std::string& str);
    void LoadFollow();
    void LoadFans();
    void LoadRival();
    void UpdateFollow(const FollowList& list);
    void UpdateFans(const FollowList& list, bool bClean);
    void UpdateRival(const RivalList& list, bool bClean);
    void RemoveAllListViewItem();
    void RemoveFindList();
    void IsHideComponent(bool isShow);
    void ShowFindFriend();
    void ShowOnlineList();
    static FollowList SearchFollowWithOnline(const FollowList& list);
    static RivalList SearchRivalListWithOnline(const RivalList& list);
    void SearchListWithKey();
    static FollowList FindFollowByKeyWord(const std::string& str, const FollowList& list);
    static RivalList FindRivalByKeyWord(const std::string& str, const RivalList& list);
    void OnClickUp(engine::PointerEventData& eventData);
    void OnInputEvent(const std::string& str);
    void OnFindFriendListener();
    void LoadData(engine::GameObject* item, std::int64_t index, const SearchData& m_item);

    // The tab handlers (state: the toggle's new state).
    void OnFollowToggle(bool isOn);
    void OnFansToggle(bool isOn);
    void OnRivalToggle(bool isOn);
    void OnSeekToggle(bool isOn);
    void OnMutualToggle(bool isOn);

    // The next page of the list (fans or rivals) as the client asks for it: first and last, both
    // included.
    struct PageRange {
        std::int32_t first = 0;
        std::int32_t last = 0;
        bool operator==(const PageRange&) const = default;
    };
    static PageRange NextPage(std::size_t held);

    bool FansPending() const { return m_FansPending; }
    bool RivalPending() const { return m_RivalPending; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::GameObject* Panel() const;
    void ShowTips(bool shown, const std::string& text);
    void ColourTab(const char* toggle, bool isOn, bool withNumber);
    void ShowFans();
    void ShowRival();
    engine::GameObject* AddRow(int index, std::int64_t id);
    // The rows of follow records (follows and fans), numbered from 0.
    void AddFollowRows(const FollowList& list);

    engine::Ref<engine::GameObject> m_findUI, m_lab_title, m_search, m_sort;
    engine::Ref<engine::Text> lab_tips;
    engine::Ref<engine::InputField> m_input;
    engine::Ref<engine::Toggle> toggleFollow, toggleFans, toggleRival, toggleSeek, toggleMutual;
    bool m_FansPending = false;
    bool m_RivalPending = false;
};

// Registers the social screen's and the rank screen's components. Idempotent; main thread.
void RegisterSocialComponents();
