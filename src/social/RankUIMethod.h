// The rank screen (screen type rank, template "Rank/RankUI"): RankUIMethod (tabs for the tier,
// followers and score lists, paging by 20 up to 100 rows, the own row, the rules panel, closing)
// and RankItemController (fills one row). The rows' data is the rank list store (RankManager).
//
// Beyond the screen's plain rules: a list's first page is asked for once, also when the tabs are
// switched before its answer; a tier outside 0 to 11 shows an empty tier name and no badge; the own
// row's detail button opens the own profile (the own row's record carries no uid).
//
// Thread: main thread only. Lifetime: owned by the screen; request and loader callbacks hold weak
// handles. Closing the screen drops every cached list (RankManager::ClearAll).
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"

#include "foundation/HotFixBehaviour.h"
#include "net/RequestManager.h"
#include "social/ProfileHelpers.h"
#include "social/RankData.h"
#include "social/RankManager.h"

namespace engine {
class Button;
class Image;
class Text;
class Scrollbar;
}  // namespace engine

class RankItemController : public engine::Component {
public:
    void SetRankType(RankType type);
    void SetRank(std::int32_t rank);
    void SetHeadImage(const std::string& path);
    void SetSexImage(const std::string& path);
    void SetName(const std::string& name);
    void SetDanImage(const std::string& path);
    // Hides the value picture (a tier outside the tables has none).
    void HideDanImage();
    void SetDanText(const std::string& text);
    // Replaces the stars (the child "img_start" stays) by num stars from path.
    void AddStar(int num, const std::string& path);
    void SetStartNum(std::int64_t num);
    void SetWeekFansNum(std::int32_t num);
    void SetDetailAction(std::function<void()> action) { m_Action = std::move(action); }
    void SetDanBg() {}

    RankType m_RankType = RankType::Dans;
    std::function<void()> m_Action;

protected:
    void Awake() override;

private:
    engine::Ref<engine::Image> m_RankImage, m_HeadImage, m_SexImage, m_DanImage;
    engine::Ref<engine::Text> m_RankText, m_NameText, m_DanText, m_StarNum, m_WeekFansNum;
    engine::Ref<engine::GameObject> m_StarContent;
    std::shared_ptr<ArrivalToken> m_StarToken = std::make_shared<ArrivalToken>();
};

class RankUIMethod : public HotFixBehaviour {
public:
    static constexpr int ADD_NUM = 20;
    static constexpr std::array<const char*, 3> m_Title3Array{"段位", "总粉丝数", "分数"};
    static constexpr std::array<const char*, 2> m_ButtonImageArray{"Textures/ui/ranklist/new_list_on.png",
                                                                   "Textures/ui/ranklist/new_list_off.png"};

    RankUIMethod() : HotFixBehaviour("RankUIMethod") {}

    void OnDanBtnClick(engine::GameObject* o);
    void OnFansBtnClick(engine::GameObject* o);
    void OnScoreBtnClick(engine::GameObject* o);
    void UpdateUI();
    void ChageRankType();
    void onClickUp(engine::PointerEventData& data);
    void onRefresh(const RankManager::RankList& list);
    void AddItem(std::size_t index, const RankData& data);
    void SetItemData(const RankData& data, RankItemController& item);
    void UpdateUserRank();
    void onHideEvent(const std::vector<engine::Ref<engine::GameObject>>* m_list);
    void onCheckRule();
    void PreLoadRes();
    void UnLoadRes();

    RankType m_RankType = RankType::Dans;
    RankType m_LastRankType = RankType::Dans;
    std::map<RankType, int> m_FirstDic, m_LastDic;
    std::map<RankType, std::vector<engine::Ref<engine::GameObject>>> m_TypeObjDic;
    std::map<RankType, std::map<std::string, std::int32_t>> m_UserDataDic;
    RankData m_UserRankData;

    // The rows of the open list, in creation order.
    const std::vector<engine::Ref<engine::GameObject>>& Rows(RankType type) { return m_TypeObjDic[type]; }
    RankItemController* UserItem() const { return m_UserItem.Get(); }

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnDestroy() override;

private:
    void Select(RankType type, const char* log);
    void OnPage(RankType type, int first, int last, const std::any& rows,
                const std::map<std::string, std::int32_t>* self);
    void Request(RankType type, int first, int last);
    void ShowList();

    engine::Ref<engine::GameObject> m_Content, m_RankLayer;
    engine::Ref<RankItemController> m_UserItem;
    engine::Ref<engine::Scrollbar> scrollbar;
    engine::Ref<engine::Text> m_Title3, m_Title4;
    std::set<RankType> m_Pending;  // lists whose first page is on its way
    std::vector<std::string> m_Preloaded;
};

// Registers RankUIMethod, RankItemController and RankRow. Idempotent; main thread.
void RegisterRankComponents();
