// The profile's game tab: the tier page (one tier at a time with badge, name, stars, reward and
// rule; the own profile pages through all twelve) and the statistics page.
#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/UserDetailInfo.h"
#include "foundation/GlobalData.h"
#include "foundation/SoundManager.h"
#include "social/DanTier.h"
#include "social/ProfileHelpers.h"
#include "social/UserInfoUIMethod.h"

namespace {

constexpr const char* kLitStar = "Textures/ui/ranklist/xxing.png";
constexpr const char* kGreyStar = "Textures/ui/ranklist/hui_xx.png";
constexpr const char* kBestStars = "MaxDans/danName/sv_start/Viewport/Content";

// Highest value index may reach by paging; OnNextDan stops here and Update hides its button.
constexpr int kLastTier = static_cast<int>(GlobalData::DanTextArray.size()) - 1;

void Press() {
    SoundManager::GetInstance().PlaySound("press");
}

}  // namespace

// Star slots by tier, from left to right as ShowStarsNum fills them: five for tiers 0 to 5, seven
// for 6 to 8 and nine from 9 up. star2 to star6 are in every list, so only star0, star1, star7 and
// star8 need showing or hiding.
const std::vector<std::string> UserInfoUIMethod::list0{"star2", "star3", "star4", "star5", "star6"};
const std::vector<std::string> UserInfoUIMethod::list6{"star1", "star2", "star3", "star4",
                                                       "star5", "star6", "star7"};
const std::vector<std::string> UserInfoUIMethod::list9{"star0", "star1", "star2", "star3", "star4",
                                                       "star5", "star6", "star7", "star8"};

// The view into a literal stays valid for good. A tier outside 0 to 11 gives an empty rule.
std::string_view UserInfoUIMethod::DanRule(int tier) {
    if (tier == 0)
        return "限时模式：排名前5名，加一颗星；";
    if (tier == 1 || tier == 2)
        return "限时模式：排名前4名，加一颗星；";
    if (tier >= 3 && tier <= 5)
        return "限时模式：排名前3名，加一颗星，排名5名之后，减一颗星；";
    if (tier >= 6 && tier <= 8)
        return "限时模式：排名前2名，加一颗星，排名4名之后，减一颗星；";
    if (tier >= 9 && tier <= 11)
        return "限时模式：排名前1名，加一颗星，排名3名之后，减一颗星；";
    return "";
}

engine::GameObject* UserInfoUIMethod::DanPage() const {
    return FindObject(Game(), "DanInfo");
}

// Selects the slot list and shows the matching outer slots: tier 7 uses star1 to star7 and hides
// star0 and star8. It must run before ShowStarsNum, whose callers pass m_list. Any value outside 0
// to 8, negative ones included, takes the nine-slot branch.
void UserInfoUIMethod::ActiveStars(int m_index) {
    if (m_index >= 0 && m_index <= 5) {
        m_list = list0;
        ShowDanStars(false, false, false, false);
    } else if (m_index >= 6 && m_index <= 8) {
        m_list = list6;
        ShowDanStars(false, true, true, false);
    } else {
        m_list = list9;
        ShowDanStars(true, true, true, true);
    }
}

void UserInfoUIMethod::ShowDanStars(bool m_star0, bool m_star1, bool m_star7, bool star_8) {
    engine::GameObject* page = DanPage();
    SetShown(page, "currently_dan/dan_stars/star0", m_star0);
    SetShown(page, "currently_dan/dan_stars/star1", m_star1);
    SetShown(page, "currently_dan/dan_stars/star7", m_star7);
    SetShown(page, "currently_dan/dan_stars/star8", star_8);
}

// Paints only one side of count and leaves the other as it was: isShow lights the slots before
// count, otherwise those from count on turn grey. With list0 and count 2, true lights star2 and
// star3, while false greys star4, star5 and star6. Callers rely on the state the untouched side
// already has.
void UserInfoUIMethod::ShowStarsNum(const std::vector<std::string>& list, int count, bool isShow) {
    engine::GameObject* page = DanPage();
    const int size = static_cast<int>(list.size());
    // A negative count greys the whole list, and a count at or above its size greys nothing.
    const int from = isShow ? 0 : std::max(count, 0);
    // Clamped so that a count above the number of slots lights them all without indexing past the
    // list.
    const int to = isShow ? std::clamp(count, 0, size) : size;
    for (int i = from; i < to; ++i) {
        const std::string slot = "currently_dan/dan_stars/" + list[static_cast<std::size_t>(i)];
        // Records the state asked for at once, without waiting for the sprite.
        m_StarLit[list[static_cast<std::size_t>(i)]] = isShow;
        LoadSpriteInto(FindIn<engine::Image>(page, slot), isShow ? kLitStar : kGreyStar);
    }
}

// The badge and name come from the arguments, but the reward and rule are read from index, so
// callers must set index first.
void UserInfoUIMethod::ReplaceDanImg(std::string_view danImg, std::string_view danLab) {
    engine::GameObject* page = DanPage();
    LoadSpriteInto(FindIn<engine::Image>(page, "currently_dan/img_dan"),
                   fmt::format("{}{}.png", danImgPath, danImg));
    SetLabel(page, "DanStr/lab_dan", std::string(danLab));
    const std::size_t tier = ClampDanTier(index);
    SetLabel(page, "gift/Text", std::to_string(danReward_array[tier]));
    SetLabel(page, "DanDescription/lab_rule", std::string(DanRule(index)));
}

void UserInfoUIMethod::ReplaceDanInfoAndGameData(std::string_view bt_daninfo, std::string_view bt_gamedata) {
    LoadSpriteInto(FindIn<engine::Image>(Game(), "bt_danInfo"),
                   fmt::format("{}{}.png", btImgPath, bt_daninfo));
    LoadSpriteInto(FindIn<engine::Image>(Game(), "bt_gameData"),
                   fmt::format("{}{}.png", btImgPath, bt_gamedata));
}

void UserInfoUIMethod::FirstGameState() {
    // The record's tier indexes the tier tables: a value outside 0 to 11 is clamped (and logged).
    currentlyIndex = static_cast<int>(ClampDanTier(currentlyIndex));
    // index is the tier on view and currentlyIndex the record's own. Paging moves index alone and
    // compares the two to decide how the stars look.
    index = currentlyIndex;
    ActiveStars(index);
    ShowStarsNum(m_list, currentlyStar, false);
    ReplaceDanImg(GlobalData::DanImageArray[ClampDanTier(index)],
                  GlobalData::DanTextArray[ClampDanTier(index)]);
}

void UserInfoUIMethod::OnDanInfo() {
    isDanInfoView = true;
    SetShown(Game(), "DanInfo", true);
    SetShown(Game(), "GameData", false);
    ReplaceDanInfoAndGameData("duanwei_button_on", "data_button_off");
    DestroyDanStars();
    Press();
    // index is not reset here, so coming back from the statistics page shows the tier that was
    // last on view.
    ReplaceDanImg(GlobalData::DanImageArray[ClampDanTier(index)],
                  GlobalData::DanTextArray[ClampDanTier(index)]);
}

void UserInfoUIMethod::OnGameData() {
    isDanInfoView = false;
    SetShown(Game(), "DanInfo", false);
    SetShown(Game(), "GameData", true);
    ReplaceDanInfoAndGameData("duanwei_button_off", "data_button_on");
    // Must come before GetGameDataInfo: it moves the token on and empties the row, so run
    // afterwards it would drop the stars just requested.
    DestroyDanStars();
    Press();
    GetGameDataInfo();
}

void UserInfoUIMethod::OnLastDan() {
    Press();
    // At tier 0 the press still sounds, but the page stays as it is.
    if (index <= 0)
        return;
    index -= 1;
    ActiveStars(index);
    ReplaceDanImg(GlobalData::DanImageArray[ClampDanTier(index)],
                  GlobalData::DanTextArray[ClampDanTier(index)]);
    // Tiers below the record's own are shown with every star lit and without the title.
    if (index < currentlyIndex) {
        SetShown(DanPage(), "lab_title", false);
        ShowStarsNum(m_list, static_cast<int>(m_list.size()), true);
    } else if (index == currentlyIndex) {
        SetShown(DanPage(), "lab_title", true);
        // Reached from the tier above, whose slots OnNextDan had turned grey, so lighting the
        // first currentlyStar is enough.
        ShowStarsNum(m_list, currentlyStar, true);
    }
}

void UserInfoUIMethod::OnNextDan() {
    Press();
    if (index >= kLastTier)
        return;
    index += 1;
    ActiveStars(index);
    ReplaceDanImg(GlobalData::DanImageArray[ClampDanTier(index)],
                  GlobalData::DanTextArray[ClampDanTier(index)]);
    if (index > currentlyIndex) {
        SetShown(DanPage(), "lab_title", false);
        // Count 0 with isShow false greys every slot, as the tier has not been reached.
        ShowStarsNum(m_list, 0, false);
    } else if (index == currentlyIndex) {
        SetShown(DanPage(), "lab_title", true);
        // Reached from the tier below, which OnLastDan had fully lit, so only the rest must turn
        // grey. Going back up from tier 3 to an own tier 4 with 3 stars leaves star2 to star4 lit
        // and greys star5 and star6.
        ShowStarsNum(m_list, currentlyStar, false);
    }
}

// Keeps the paging buttons in step with index, for the own profile's tier page only: bt_last is
// hidden at tier 0 and bt_next at the last tier. SetActive is called only when the state differs,
// not on every frame.
void UserInfoUIMethod::Update() {
    if (!isUser || !isDanInfoView)
        return;
    engine::GameObject* page = DanPage();
    if (engine::GameObject* last = FindObject(page, "bt_last"); last && last->ActiveSelf() != (index != 0))
        last->SetActive(index != 0);
    if (engine::GameObject* next = FindObject(page, "bt_next");
        next && next->ActiveSelf() != (index != kLastTier))
        next->SetActive(index != kLastTier);
}

void UserInfoUIMethod::GetGameDataInfo() {
    // Without a record the labels keep their text, and the star row stays empty after OnGameData
    // has cleared it.
    if (!otherUserInfo)
        return;
    const UserDetailInfo& info = *otherUserInfo;
    engine::GameObject* data = FindObject(Game(), "GameData");
    SetLabel(data, "SumGames/text_sum", std::to_string(info.arenacnt()));
    SetLabel(data, "SumWinners/text_winners", std::to_string(info.championcnt()));
    SetLabel(data, "MVPSum/text_mvpsum", std::to_string(info.mvpcnt()));
    SetLabel(data, "SumKills/text_sumkills", std::to_string(info.killcnt()));
    SetLabel(data, "DoubleHit/text_doublehit", std::to_string(info.doublehit()));
    SetLabel(data, "MaxScores/text_maxscores", std::to_string(info.maxscore()));
    AddDanStars(info.maxdan(), info.maxdanstar());
}

void UserInfoUIMethod::AddDanStars(int maxDan, int maxDanstar) {
    engine::GameObject* best = FindObject(Game(), "GameData/MaxDans/danName");
    // The clamped tier indexes both the image and the name table, so badge and name agree even for
    // a value out of range.
    const std::size_t tier = ClampDanTier(maxDan);
    if (auto* badge = FindIn<engine::Image>(best, "img_dan"))
        LoadSpriteInto(badge,
                       fmt::format("Textures/ui/common/small_dan/{}.png", GlobalData::DanImageArray[tier]),
                       [](engine::Image& image) {
                           image.SetColor({1, 1, 1, 1});
                       });
    SetLabel(best, "lable_dan", std::string(GlobalData::DanTextArray[tier]));
    const StarRow row = BestTierStarRow(maxDanstar);
    FillStarRow(FindObject(best, "sv_start/Viewport/Content"), row.stars, m_BestStarToken);
    // This branch only ever shows the number; hiding it again is left to DestroyDanStars. The
    // label gives the full maxDanstar, not the count of stars drawn.
    if (row.showNumber) {
        SetShown(best, "lable_start_num", true);
        SetLabel(best, "lable_start_num", std::to_string(maxDanstar));
    }
}

// Runs on each switch between the two pages, so the row is built afresh whenever the statistics
// open.
void UserInfoUIMethod::DestroyDanStars() {
    engine::GameObject* data = FindObject(Game(), "GameData");
    m_BestStarToken->Next();  // stars still loading for the row are dropped on arrival
    ClearChildren(FindObject(data, kBestStars));
    SetShown(data, "MaxDans/danName/lable_start_num", false);
}
