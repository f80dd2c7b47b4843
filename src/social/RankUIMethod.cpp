/*
 * Runs the rank screen: three tabs, a paged list for each and the player's own row. A tab click
 * goes through Select, which repaints the tabs and then either shows rows that RankManager already
 * holds or requests the first page. Replies reach OnPage, which stores them and has AddItem create
 * row objects asynchronously; releasing the pointer at the bottom of the list asks for the next
 * page. RankItemController fills one row, and the own row uses it too. Much of this reads
 * m_RankType, the open list, so its value at the moment of a call matters.
 */
#include "social/RankUIMethod.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/UserData.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadManager.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/protocol/SprotoType.h"
#include "social/DanTier.h"
#include "social/RankRow.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kRowTemplate = "Prefabs/UI/Rank/ListItem.prefab";
constexpr const char* kFansPicture = "Textures/ui/ranklist/fans-685.png";
constexpr const char* kScorePicture = "Textures/ui/ranklist/score-685.png";
constexpr engine::Color kGain{0.0f, 189.0f / 255, 111.0f / 255, 1};
constexpr engine::Color kLoss{254.0f / 255, 68.0f / 255, 100.0f / 255, 1};

}  // namespace

// --- RankItemController ---

void RankItemController::Awake() {
    // The setters work through the references cached here, so this must have run before
    // SetItemData fills the row. A child that is missing leaves its reference empty.
    engine::GameObject* self = &GetGameObject();
    m_RankImage = FindIn<engine::Image>(self, "rankNum/Image");
    m_RankText = FindIn<engine::Text>(self, "rankNum/lable_num");
    m_HeadImage = FindIn<engine::Image>(self, "img_head");
    m_SexImage = FindIn<engine::Image>(self, "img_sex");
    m_NameText = FindIn<engine::Text>(self, "lable_user");
    m_DanImage = FindIn<engine::Image>(self, "danName/img_dan");
    m_DanText = FindIn<engine::Text>(self, "danName/lable_dan");
    m_StarContent = FindObject(self, "danName/sv_start/Viewport/Content");
    m_StarNum = FindIn<engine::Text>(self, "danName/lable_start_num");
    m_WeekFansNum = FindIn<engine::Text>(self, "lab_weekfans");
    // The badge starts hidden and is shown by SetDanImage, so a row without a tier picture shows
    // no empty badge.
    if (m_DanImage)
        m_DanImage->GetGameObject().SetActive(false);
    if (auto* more = FindIn<engine::Button>(self, "bt_more")) {
        // The listener reads m_Action at the click, so the row can be given another action later
        // without adding a second listener. The weak reference covers a row that is gone by then.
        engine::Ref<RankItemController> weak(this);
        more->onClick.AddListener([weak] {
            if (weak && weak->m_Action)
                weak->m_Action();
        });
    }
}

// Must come before the other setters when a row is refilled: it hides labels that SetWeekFansNum
// and SetStartNum may show again, and SetDanText depends on the type stored here.
void RankItemController::SetRankType(RankType type) {
    m_RankType = type;
    engine::GameObject* stars = FindObject(&GetGameObject(), "danName/sv_start");
    if (stars)
        stars->SetActive(type == RankType::Dans);
    if (m_WeekFansNum)
        m_WeekFansNum->GetGameObject().SetActive(type == RankType::Fans);
    // Hidden for all three types, so the own row, which is reused across lists, does not keep a
    // star number from its previous content.
    if (m_StarNum)
        m_StarNum->GetGameObject().SetActive(false);
}

void RankItemController::SetRank(std::int32_t rank) {
    if (m_RankText)
        m_RankText->SetText(rank == 0 ? "榜外" : std::to_string(rank));
    const std::optional<std::string> medal = FileUtils::GetRankImage(rank);
    if (!m_RankImage)
        return;
    // Places without a medal picture hide the medal object altogether, where RankRow makes it
    // transparent instead.
    m_RankImage->GetGameObject().SetActive(medal.has_value());
    if (medal)
        LoadSpriteInto(m_RankImage.Get(), *medal, [](engine::Image& image) { image.SetColor({1, 1, 1, 1}); });
}

void RankItemController::SetHeadImage(const std::string& path) {
    if (!m_HeadImage)
        return;
    // Shown before the sprite arrives, so the portrait object is visible even if the picture turns
    // out to be missing.
    m_HeadImage->GetGameObject().SetActive(true);
    LoadSpriteInto(m_HeadImage.Get(), path);
}

void RankItemController::SetSexImage(const std::string& path) {
    LoadSpriteInto(m_SexImage.Get(), path);
}

void RankItemController::SetName(const std::string& name) {
    if (m_NameText)
        m_NameText->SetText(name);
}

void RankItemController::SetDanImage(const std::string& path) {
    if (!m_DanImage)
        return;
    m_DanImage->GetGameObject().SetActive(true);
    LoadSpriteInto(m_DanImage.Get(), path);
}

// Needed because the own row is refilled in place: without it, a badge from an earlier list would
// stay beside a tier that has none.
void RankItemController::HideDanImage() {
    if (m_DanImage)
        m_DanImage->GetGameObject().SetActive(false);
}

void RankItemController::SetDanText(const std::string& text) {
    if (!m_DanText)
        return;
    m_DanText->SetText(text);
    if (m_RankType == RankType::Scores) {
        m_DanText->SetFontSize(20);
        m_DanText->SetColor({1, 1, 1, 1});
    }
}

void RankItemController::AddStar(int num, const std::string& path) {
    (void)path;  // the one star template; FillStarRow loads it
    // Replaces the stars instead of adding to them, so 0 just empties the row. The child named
    // "img_start" survives the clearing, and the shared token drops stars still loading from an
    // earlier fill.
    FillStarRow(m_StarContent.Get(), num, m_StarToken, 0.0f, "img_start");
}

void RankItemController::SetStartNum(std::int64_t num) {
    if (!m_StarNum)
        return;
    // SetRankType hides this label, so the call has to come after it.
    m_StarNum->GetGameObject().SetActive(true);
    m_StarNum->SetText(std::to_string(num));
}

void RankItemController::SetWeekFansNum(std::int32_t num) {
    if (!m_WeekFansNum)
        return;
    m_WeekFansNum->GetGameObject().SetActive(true);
    // Gains carry no plus sign here: 5 is written "5" and marked by the green colour, where
    // RankRow writes "+5".
    m_WeekFansNum->SetText(std::to_string(num));
    if (num > 0) {
        m_WeekFansNum->SetColor(kGain);
        m_WeekFansNum->SetFontStyle(engine::FontStyle::Bold);
    } else if (num < 0) {
        m_WeekFansNum->SetColor(kLoss);
        m_WeekFansNum->SetFontStyle(engine::FontStyle::Bold);
    }
}

// --- RankUIMethod ---

void RankUIMethod::Start() {
    ScreenUtils::SetScale(GetTransform());
    m_FirstDic.clear();
    m_LastDic.clear();
    m_UserDataDic.clear();
    // Indexing makes the row vector of a type when it is missing, so the three lists start empty
    // but present.
    for (RankType type : {RankType::Dans, RankType::Fans, RankType::Scores})
        m_TypeObjDic[type].clear();
    PreLoadRes();
    engine::GameObject* self = &GetGameObject();
    m_RankLayer = FindObject(self, "rankLayer");
    m_Content = FindObject(self, "rankLayer/sv_list/Viewport/Content");
    scrollbar = FindIn<engine::Scrollbar>(self, "rankLayer/sv_list/Scrollbar");
    m_Title3 = FindIn<engine::Text>(m_RankLayer.Get(), "titleUI/lable_dan");
    m_Title4 = FindIn<engine::Text>(m_RankLayer.Get(), "titleUI/lable_weekfans");
    // The own row gets the same controller as the list rows, which lets SetItemData fill both; it
    // recognises this one by comparing addresses.
    if (engine::GameObject* own = FindObject(self, "userRank"))
        m_UserItem = own->AddComponent<RankItemController>();
    engine::Ref<RankUIMethod> weak(this);
    // Binds a click on the object at path to a handler. The stored callback copies the handler and
    // a weak reference, so it depends neither on this local helper nor on the screen still being
    // there.
    auto click = [&](const char* path, std::function<void(RankUIMethod&, engine::GameObject*)> handler) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(FindObject(self, path), true))
            trigger->onClick = [weak, handler](engine::GameObject* o) {
                if (weak)
                    handler(*weak, o);
            };
    };
    click("bt_dan", [](RankUIMethod& r, engine::GameObject* o) { r.OnDanBtnClick(o); });
    click("bt_fans", [](RankUIMethod& r, engine::GameObject* o) { r.OnFansBtnClick(o); });
    click("bt_scores", [](RankUIMethod& r, engine::GameObject* o) { r.OnScoreBtnClick(o); });
    click("bt_close",
          [](RankUIMethod&, engine::GameObject*) { UIManager::GetInstance().HideUI(UIType::rank); });
    click("bt_rule", [](RankUIMethod& r, engine::GameObject*) { r.onCheckRule(); });
    // The release is caught on the screen's own object and drives the paging in onClickUp.
    if (UIEventTrigger* trigger = UIEventTrigger::Get(self, true))
        trigger->onPointerUp = [weak](engine::PointerEventData& data) {
            if (weak)
                weak->onClickUp(data);
        };
    // Set before the click handler is called because Select copies m_RankType into m_LastRankType;
    // at opening both are therefore Dans.
    m_RankType = RankType::Dans;
    OnDanBtnClick(nullptr);
}

void RankUIMethod::OnDestroy() {
    // The lists are process-wide and would outlive the screen; left filled, they would make the
    // next opening show old rows without asking the server.
    RankManager::ClearAll();
    UnLoadRes();
    HotFixBehaviour::OnDestroy();
}

void RankUIMethod::Select(RankType type, const char* log) {
    engine::Log::Info(log);
    // Saved before the new type overwrites it: UpdateUI greys the tab of the previous list and
    // ShowList hides its rows.
    m_LastRankType = m_RankType;
    m_RankType = type;
    // 1 is the top of the list; onClickUp treats 0 as the bottom. Without this a new list would
    // open at the old scroll position.
    if (scrollbar)
        scrollbar->SetValue(1.0f);
    UpdateUI();
    ChageRankType();
}

void RankUIMethod::OnDanBtnClick(engine::GameObject*) {
    Select(RankType::Dans, "\n ====== OnDanBtnClick ======");
}

void RankUIMethod::OnFansBtnClick(engine::GameObject*) {
    Select(RankType::Fans, "\n ====== OnFansBtnClick ======");
}

void RankUIMethod::OnScoreBtnClick(engine::GameObject*) {
    Select(RankType::Scores, "\n ====== OnScoreBtnClick ======");
}

namespace {

const char* TabOf(RankType type) {
    switch (type) {
        case RankType::Fans:
            return "bt_fans";
        case RankType::Scores:
            return "bt_scores";
        default:
            return "bt_dan";
    }
}

}  // namespace

void RankUIMethod::UpdateUI() {
    // The enumerator's number is the index, so the titles must stand in the order of RankType and
    // there must be one for each value.
    if (m_Title3)
        m_Title3->SetText(m_Title3Array[static_cast<std::size_t>(m_RankType)]);
    if (m_Title4)
        m_Title4->GetGameObject().SetActive(m_RankType == RankType::Fans);
    engine::GameObject* self = &GetGameObject();
    auto look = [self](RankType type, const char* picture, engine::Color colour) {
        engine::GameObject* tab = FindObject(self, TabOf(type));
        if (auto* text = FindIn<engine::Text>(tab, "Text"))
            text->SetColor(colour);
        // The empty path makes FindIn look on the tab object itself, not on a child.
        LoadSpriteInto(FindIn<engine::Image>(tab, ""), picture);
    };
    look(m_LastRankType, m_ButtonImageArray[1], {122.0f / 255, 122.0f / 255, 122.0f / 255, 1});
    // Comes second because both types are equal at opening or when the open tab is clicked again;
    // the tab's text then ends white instead of grey.
    look(m_RankType, m_ButtonImageArray[0], {1, 1, 1, 1});
}

void RankUIMethod::ShowList() {
    // Hiding has to come before the refresh. When the open tab is clicked again, both steps work
    // on the same rows, and the reverse order would leave them hidden.
    onHideEvent(&m_TypeObjDic[m_LastRankType]);
    onRefresh(*RankManager::GetRankDataByType(m_RankType));
    UpdateUserRank();
}

void RankUIMethod::ChageRankType() {
    const RankType type = m_RankType;
    // Rows already held are shown without a request. A list whose reply brought no rows stays
    // empty and is therefore asked for again the next time its tab is chosen.
    if (!RankManager::GetRankDataByType(type)->empty()) {
        ShowList();
        return;
    }
    if (m_Pending.contains(type))
        return;  // asked already; the answer shows it if the list is still open
    // The first and last index asked for, counted from 0 with both ends included: a page size of
    // 20 would give 0 to 19.
    m_FirstDic[type] = 0;
    m_LastDic[type] = ADD_NUM - 1;
    Request(type, 0, ADD_NUM - 1);
}

void RankUIMethod::Request(RankType type, int first, int last) {
    // Marked before the request goes out, so the reply finds the mark to erase however soon it
    // comes.
    m_Pending.insert(type);
    engine::Ref<RankUIMethod> weak(this);
    auto done = [weak, type, first, last](std::any rows, const std::map<std::string, std::int32_t>* self) {
        if (weak)
            weak->OnPage(type, first, last, rows, self);
    };
    // There is one callback per record kind. Each wraps its rows as the exact Records type that
    // ParseData casts to, since another type inside the std::any would be logged and dropped.
    RequestManager::RankRequest(
        type, first, last,
        [done](RequestManager::List<SprotoType::RankRanking> l,
               const std::map<std::string, std::int32_t>* s) {
            done(std::any(RankManager::Records<SprotoType::RankRanking>(l)), s);
        },
        [done](RequestManager::List<SprotoType::FollowerRank> l,
               const std::map<std::string, std::int32_t>* s) {
            done(std::any(RankManager::Records<SprotoType::FollowerRank>(l)), s);
        },
        [done](RequestManager::List<SprotoType::ScoreRank> l, const std::map<std::string, std::int32_t>* s) {
            done(std::any(RankManager::Records<SprotoType::ScoreRank>(l)), s);
        });
}

void RankUIMethod::OnPage(RankType type, int first, int, const std::any& rows,
                          const std::map<std::string, std::int32_t>* self) {
    m_Pending.erase(type);
    // The player's own values are copied while none are held for this list, so a later page does
    // not replace them.
    if (self && !m_UserDataDic.contains(type))
        m_UserDataDic[type] = *self;
    // Request indexes count from 0 and places from 1: a page that starts at index 20 gets places
    // from 21.
    RankManager::ParseData(type, first + 1, rows);
    if (first == 0) {
        // If the player has moved to another tab, the rows are just stored; ChageRankType finds
        // them when this tab is chosen again.
        if (type == m_RankType)
            ShowList();
        return;
    }
    // Refreshes the open list, which may not be the one this page belongs to. In that case the new
    // rows get their objects when their own list is next shown.
    onRefresh(*RankManager::GetRankDataByType(m_RankType));
    UpdateUserRank();
}

void RankUIMethod::onClickUp(engine::PointerEventData&) {
    // Above 0 the list is not at its bottom, so no page is due. Without a scrollbar this test is
    // passed over.
    if (scrollbar && scrollbar->Value() > 0.0f)
        return;
    const RankType type = m_RankType;
    const int last = m_LastDic.contains(type) ? m_LastDic[type] : ADD_NUM - 1;
    const auto& rows = m_TypeObjDic[type];
    const auto count = static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.Id() != 0; }));  // arrived
    // Asks for more only when the last page has arrived in full as row objects. With pages of 20,
    // last 19 and 20 rows lead to a request for 20 to 39; 17 rows, from a short page or from rows
    // still loading, lead to none. At last 99, which is place 100, paging ends.
    if (last <= 98 && count == static_cast<std::size_t>(last) + 1 && !m_Pending.contains(type)) {
        m_FirstDic[type] = last + 1;
        m_LastDic[type] = last + ADD_NUM;
        Request(type, last + 1, last + ADD_NUM);
        return;
    }
    engine::Log::Info(fmt::format("最后一位序数大于当前列表总数：{},count:{}", last, count));
}

void RankUIMethod::onRefresh(const RankManager::RankList& list) {
    // Starts from the first record on each refresh: AddItem merely reactivates rows that exist,
    // and going in order keeps a new row's slot equal to its index.
    for (std::size_t i = 0; i < list.size(); ++i)
        AddItem(i, list[i]);
}

void RankUIMethod::AddItem(std::size_t index, const RankData& data) {
    std::vector<engine::Ref<engine::GameObject>>& rows = m_TypeObjDic[m_RankType];
    if (index < rows.size()) {
        // An empty slot belongs to a row still loading; its callback decides whether it is shown.
        if (rows[index])
            rows[index]->SetActive(true);
        return;
    }
    // The slot is taken now, so a second refresh before the row arrives asks for no second one.
    rows.emplace_back();
    // The list is remembered now because another tab may be open when the row arrives. The
    // callback also takes data by copy, as the stored vector may reallocate when a later page is
    // appended.
    const RankType type = m_RankType;
    engine::Ref<RankUIMethod> weak(this);
    LoadManager::CreateInstanceAutoRelease(kRowTemplate, [weak, type, index, data](engine::GameObject* row) {
        if (!row)
            return;
        if (!weak || !weak->m_Content) {
            // The new instance has no screen to belong to, so it is destroyed here instead of
            // being left without a parent.
            engine::Object::Destroy(row);
            return;
        }
        weak->m_TypeObjDic[type][index] = row;
        row->GetTransform().SetParent(&weak->m_Content->GetTransform(), true);
        row->GetTransform().SetLocalScale({1, 1, 0});
        auto* item = row->AddComponent<RankItemController>();
        // SetItemData reads the list type from m_RankType, so the member is switched to the row's
        // own list for that one call and then put back. Restoring it matters: tabs, paging and
        // refreshes read the same member.
        const RankType open = weak->m_RankType;
        weak->m_RankType = type;  // a row is filled for the list that asked for it
        weak->SetItemData(data, *item);
        weak->m_RankType = open;
        // A row that arrives after its tab was left stays hidden until onRefresh activates it.
        row->SetActive(type == open);
    });
}

void RankUIMethod::SetItemData(const RankData& data, RankItemController& item) {
    // First on purpose: it resets the labels and sets the type that the calls below rely on.
    item.SetRankType(m_RankType);
    item.SetRank(static_cast<std::int32_t>(data.ranking()));
    // Icon ids start at 0 and picture numbers at 1, so icon 0 asks for picture 1, the same shift
    // as in PortraitPath.
    item.SetHeadImage(FileUtils::GetHeadTexPath(static_cast<std::int32_t>(data.icon()) + 1));
    item.SetSexImage(FileUtils::GetSexTexPath(data.sex()));
    item.SetName(data.name());
    switch (m_RankType) {
        case RankType::Scores:
            item.SetDanImage(kScorePicture);
            item.SetDanText(std::to_string(data.score()));
            break;
        case RankType::Fans:
            item.SetDanImage(kFansPicture);
            item.SetDanText(std::to_string(data.total()));
            item.SetWeekFansNum(static_cast<std::int32_t>(data.addnum()));
            break;
        case RankType::Dans: {
            // The tier is what the server sent, so it indexes the tier texts only after
            // DanTierIndex has accepted it. The picture path is dereferenced without a test, so an
            // accepted index must have a picture.
            if (const std::optional<std::size_t> tier = DanTierIndex(data.rank())) {
                item.SetDanImage(*FileUtils::GetDanSmallTexPath(static_cast<std::int32_t>(*tier)));
                item.SetDanText(std::string(GlobalData::DanTextArray[*tier]));
            } else {
                item.HideDanImage();
                item.SetDanText("");
            }
            // Seven stars show as seven pictures; 12 show as nine pictures with the number 12
            // beside them.
            const StarRow stars = RankStarRow(data.starnum());
            item.AddStar(stars.stars, std::string("Prefabs/UI/") + "Rank/ImgStar.prefab");
            if (stars.showNumber)
                item.SetStartNum(data.starnum());
            break;
        }
    }
    // UpdateUserRank leaves the id of the own row's data at 0, so the uid for the profile has to
    // come from UserData.
    const bool own = &item == m_UserItem.Get();
    const std::int64_t id = own ? UserData::GetInstance().Uid() : data.id();
    const std::int64_t icon = data.icon();
    const std::string name = data.name();
    const bool sex = data.sex();
    // The values are captured by copy because the click comes later, when data may have been
    // overwritten or be gone.
    item.SetDetailAction(
        [id, icon, name, sex] { OpenUserProfile(id, icon, name, sex, std::string("rankui")); });
}

void RankUIMethod::UpdateUserRank() {
    const std::map<std::string, std::int32_t>& d = m_UserDataDic[m_RankType];
    // A key the server did not send counts as 0; a missing "ranking" thus shows as "榜外".
    auto value = [&d](const char* key) {
        auto it = d.find(key);
        return it == d.end() ? 0 : it->second;
    };
    const UserData& user = UserData::GetInstance();
    // Starts from a blank row so that nothing from the previously open list remains in a field.
    m_UserRankData = RankData();
    m_UserRankData.SetRanking(value("ranking"));
    m_UserRankData.SetRank(value("rank"));
    m_UserRankData.SetAddnum(value("addnum"));
    m_UserRankData.SetTotal(value("total"));
    m_UserRankData.SetScore(value("score"));
    m_UserRankData.SetStarnum(value("starnum"));
    m_UserRankData.SetIcon(user.Icon());
    m_UserRankData.SetName(user.Name().value_or(""));
    m_UserRankData.SetSex(user.Sex());
    if (m_UserItem)
        SetItemData(m_UserRankData, *m_UserItem);
}

void RankUIMethod::onHideEvent(const std::vector<engine::Ref<engine::GameObject>>* m_list) {
    if (!m_list)
        return;
    // Rows still loading are empty references and are skipped; they set their own visibility when
    // they arrive.
    for (const auto& row : *m_list)
        if (row)
            row->SetActive(false);
}

void RankUIMethod::onCheckRule() {
    engine::GameObject* rule = FindObject(&GetGameObject(), "ruleUI");
    if (!rule)
        return;
    rule->SetActive(true);
    if (auto* close = FindIn<engine::Button>(rule, "rulebg/bt_close")) {
        engine::Ref<engine::GameObject> ruleRef(rule);
        // This runs at each opening of the rules, so without the removal the listeners would pile
        // up and the third opening would play the press sound three times on closing. It also
        // drops listeners added elsewhere.
        close->onClick.RemoveAllListeners();
        close->onClick.AddListener([ruleRef] {
            SoundManager::GetInstance().PlaySound("press");
            if (ruleRef)
                ruleRef->SetActive(false);
        });
    }
}

void RankUIMethod::PreLoadRes() {
    // m_Preloaded records the paths that are loaded, so UnLoadRes releases the same ones. Medals
    // and badges without a path are left out.
    m_Preloaded = {m_ButtonImageArray[0], m_ButtonImageArray[1]};
    for (int place : {1, 2, 3})
        if (auto medal = FileUtils::GetRankImage(place))
            m_Preloaded.push_back(*medal);
    m_Preloaded.push_back(FileUtils::GetSexTexPath(true));
    m_Preloaded.push_back(FileUtils::GetSexTexPath(false));
    for (int tier = 0; tier < 12; ++tier)
        if (auto badge = FileUtils::GetDanSmallTexPath(tier))
            m_Preloaded.push_back(*badge);
    m_Preloaded.push_back(std::string("Textures/ui/") + "ranklist/fans-685.png");
    m_Preloaded.push_back(std::string("Textures/ui/") + "ranklist/score-685.png");
    m_Preloaded.push_back(std::string("Prefabs/UI/") + "Rank/ImgStar.prefab");
    for (const std::string& path : m_Preloaded)
        LoadManager::PreLoadResource(path);
}

void RankUIMethod::UnLoadRes() {
    for (const std::string& path : m_Preloaded)
        LoadManager::ReleaseResource(path);
    // Emptied so that a second call releases nothing twice.
    m_Preloaded.clear();
}

void RegisterRankComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    // Makes repeated calls harmless: RankUIMethod is registered first, so finding it stands for
    // the three registrations below.
    if (registry.Find("RankUIMethod"))
        return;
    registry.Register<RankUIMethod>("RankUIMethod").Method("onCheckRule", &RankUIMethod::onCheckRule);
    registry.Register<RankItemController>("RankItemController");
    registry.Register<RankRow>("RankRow");
}
