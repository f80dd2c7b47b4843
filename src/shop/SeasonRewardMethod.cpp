/*
 * Runs the season reward screen as a short sequence of passes driven by one server reply. Start
 * finds the children, gives the reward button a plain close action and sends the request; the
 * reply stores the ranking reward and goes through OnReply to ShowReward. ShowReward fills the
 * texts, books the reward and installs the handler for the next press, which OnReward turns into
 * the second pass or into closing. isReceiveReward marks that the ranking pass is over. ShowReward
 * books on every call, so it must run just once per pass.
 */
#include "shop/SeasonRewardMethod.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/ItemData.h"
#include "data/UserData.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "foundation/Utils.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/ActivityViews.h"
#include "shop/ItemBooking.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

namespace {

// Gives null when the path leads nowhere or the object there lacks a T, so the handles filled from
// it are tested before use.
template <class T>
T* ComponentAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* child = activity::Child(root, path);
    return child ? child->GetComponent<T>() : nullptr;
}

// Item 2 gets the diamond picture and item 1 the gold one. Other ids go through the item table; a
// missing row or an empty path ends at gold too, so the result is never empty.
std::string PictureOf(std::int32_t itemId) {
    if (itemId == 2)
        return SeasonRewardMethod::kDiamond;
    if (itemId != 1)
        if (const ItemData* item = GameConfigManager::GetInstance().GetItemDataByID(itemId))
            if (auto path = FileUtils::GetItemTexturePath(item->Type(), itemId); path && !path->empty())
                return *path;
    return SeasonRewardMethod::kGold;
}

// Goes from the weak handle to the screen at the moment of the callback, so a press or a reply
// that comes after the object is destroyed finds null, not a dangling pointer.
SeasonRewardMethod* ScreenOf(const engine::Ref<engine::GameObject>& self) {
    return self ? self->GetComponent<SeasonRewardMethod>() : nullptr;
}

}  // namespace

// The order matters: rewardbg is searched under rewardui, and the texts and pictures are in turn
// searched under rewardbg.
void SeasonRewardMethod::FindChildren() {
    engine::GameObject* root = &GetGameObject();
    rewardui = activity::Child(root, "rewardui");
    rewardbg = activity::Child(rewardui.Get(), "imgbg2/rewardbg");
    bt_reward = activity::Child(root, "rewardui/bt_reward");
    bt_share = activity::Child(root, "rewardui/bt_share");
    engine::GameObject* bg = rewardbg.Get();
    lab_danRank = ComponentAt<engine::Text>(bg, "lab_danrank");
    lab_reward = ComponentAt<engine::Text>(bg, "lab_reward");
    lab_ranking = ComponentAt<engine::Text>(bg, "danRanking/lab_ranking");
    lab_rewardNum = ComponentAt<engine::Text>(bg, "danreward/lab_num");
    img_gift = ComponentAt<engine::Image>(bg, "danreward/gift/Image");
    lab_danName = ComponentAt<engine::Text>(bg, "danName/lable_dan");
    lab_starNum = ComponentAt<engine::Text>(bg, "danName/lable_start_num");
    img_dan = ComponentAt<engine::Image>(bg, "danName/img_dan");
    m_StarContent = activity::Child(bg, "danName/sv_start/Viewport/Content");
}

void SeasonRewardMethod::Start() {
    FindChildren();
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (UIEventTrigger* share = UIEventTrigger::Get(bt_share.Get(), true))
        share->onClick = [self](engine::GameObject*) {
            if (SeasonRewardMethod* screen = ScreenOf(self))
                screen->OnShareEvent();
        };
    if (bt_share)
        bt_share->SetActive(PlatformUtils::CurrentPlatform() == "QB_TENCENT");
    if (rewardui)
        activity::GrowIn(*rewardui, {0.5f, 0.5f, 0.0f}, 0.3f);
    // Until a pass is shown the reward button only closes the screen.
    if (UIEventTrigger* button = UIEventTrigger::Get(bt_reward.Get(), true))
        button->onClick = [self](engine::GameObject*) {
            if (SeasonRewardMethod* screen = ScreenOf(self))
                screen->Close();
        };
    // Sent after the close action is in place: a reply handled at once installs its own handler,
    // which the plain close must not overwrite.
    RequestManager::GetDansReward([self](const RequestManager::DansReward& reward) {
        // A key absent from the reply counts as 0, so a reply without dansReward shows no pass.
        const auto value = [&reward](const char* key) {
            const auto it = reward.values.find(key);
            return it != reward.values.end() ? it->second : 0;
        };
        std::int32_t rankReward = 0;
        // Item 1 stands until the reply names another. Of the ranking list just the first entry is
        // read, after checks for a missing list, an empty list and a null entry.
        std::int32_t rankItem = 1;
        if (reward.rankingReward && !reward.rankingReward->empty() && reward.rankingReward->front()) {
            rankReward = static_cast<std::int32_t>(reward.rankingReward->front()->num());
            rankItem = static_cast<std::int32_t>(reward.rankingReward->front()->id());
        }
        // Cleared before the test for the screen, so the flag goes down for a closed screen too.
        UserData::GetInstance().SetRankBouns(false);
        SeasonRewardMethod* screen = ScreenOf(self);
        if (screen == nullptr) {
            // The server has granted it: booked even though the screen is gone.
            if (value("dansReward") > 0) {
                // Books what the two passes would have booked, under the same condition: with
                // dansReward 50 and a ranking reward of 100 of item 1, it books 100 of item 1 and
                // then 50 of item 2.
                if (rankReward > 0)
                    ItemBooking::Book(rankItem, rankReward);
                ItemBooking::Book(2, value("dansReward"));
            }
            return;
        }
        // Stored before OnReply, which reads m_rankReward to decide whether the first pass is also
        // the last.
        screen->m_rankReward = rankReward;
        screen->m_rankItem = rankItem;
        screen->OnReply(value("dans"), value("stars"), value("ranking"), value("dansReward"));
    });
}

// Without a tier reward no pass is shown and nothing is booked, even when a ranking reward is
// present; the button then keeps the close action from Start.
void SeasonRewardMethod::OnReply(std::int32_t dans, std::int32_t starCount, std::int32_t ranking,
                                 std::int32_t dansReward) {
    const auto last = static_cast<std::int32_t>(GlobalData::DanTextArray.size()) - 1;
    // Limited because the tier's name and picture are looked up by this number: with tiers 0 to
    // 11, a reply of 12 is logged and shown as 11.
    m_dans = std::clamp(dans, 0, last);
    if (m_dans != dans)
        engine::Log::Error(
            fmt::format("season reward: tier {} is outside 0 to {}; shown as {}", dans, last, m_dans));
    m_danStar = starCount;
    m_rank = ranking;
    m_danReward = dansReward;
    if (m_danReward > 0)
        ShowReward(m_rankReward <= 0);
}

// The pass is chosen from m_rankReward and isReceiveReward; isTwice decides just the button's
// picture and its next action. With a ranking reward of 100 and a tier reward of 50, the first
// call has isTwice false and shows x100, the press leads to a call with true that shows x50, and
// the next press closes. Without a ranking reward the first call already has true.
void SeasonRewardMethod::ShowReward(bool isTwice) {
    const bool rankingPass = m_rankReward > 0 && !isReceiveReward;
    engine::GameObject* bg = rewardbg.Get();
    if (lab_danRank)
        lab_danRank->SetText(rankingPass ? "上赛季获得排行" : "上赛季获得段位");
    if (lab_reward)
        lab_reward->SetText(rankingPass ? "赛季排行奖励" : "赛季段位奖励");
    if (lab_rewardNum)
        lab_rewardNum->SetText(fmt::format("x{0}", rankingPass ? m_rankReward : m_danReward));
    activity::SetActive(bg, "danName", !rankingPass);
    activity::SetActive(bg, "danRanking", rankingPass);
    if (rankingPass) {
        if (lab_ranking)
            lab_ranking->SetText(fmt::format("第{0}名", m_rank));
    } else {
        ShowDanStar();
    }
    activity::SetPicture(img_gift.Get(), rankingPass ? PictureOf(m_rankItem) : kDiamond, true);
    if (rankingPass)
        ItemBooking::Book(m_rankItem, m_rankReward);
    else
        ItemBooking::Book(2, m_danReward);
    if (engine::Image* face = ComponentAt<engine::Image>(bt_reward.Get(), "Image")) {
        face->SetColor(
            {1.0f, 1.0f, 1.0f, 1.0f});  // the template keeps it clear until a pass names its picture
        activity::SetPicture(face, isTwice ? kOpen : kCollect, true);
    }
    SetRewardHandler(isTwice);
    // True for a tier pass that follows a ranking pass. A lone tier pass has no animation of its
    // own, since Start already grows in the whole window.
    if (!rankingPass && isReceiveReward && bg != nullptr)
        activity::GrowIn(*bg, {0.5f, 0.5f, 0.0f}, 0.2f);
    engine::Log::Info(fmt::format("\n======= 当前钻石数: {}", UserData::GetInstance().Diamond()));
}

// Adds star copies without removing earlier ones, which relies on the tier pass being shown once
// per screen.
void SeasonRewardMethod::ShowDanStar() {
    activity::SetPicture(img_dan.Get(),
                         fmt::format("Textures/ui/common/big_dan/{0}.png", GlobalData::DanImage(m_dans)));
    if (lab_danName)
        lab_danName->SetText(std::string(GlobalData::DanText(m_dans)));
    engine::GameObject* content = m_StarContent.Get();
    if (lab_starNum)
        lab_starNum->GetGameObject().SetActive(false);
    if (content == nullptr || !stars || m_danStar <= 0)
        return;
    // Up to 9 stars are drawn one by one; above that, one star stands for all beside a number. 9
    // gives nine copies, 12 gives one copy and the text 12, and 0 has already returned.
    const int copies = m_danStar > 9 ? 1 : m_danStar;
    for (int i = 0; i < copies; ++i) {
        engine::GameObject* star = engine::Object::Instantiate(*stars, &content->GetTransform());
        // A copy starts with the template's own active state, which may be off.
        star->SetActive(true);
        star->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        activity::SetPicture(star->GetComponent<engine::Image>(), kStarPicture);
    }
    if (m_danStar > 9 && lab_starNum) {
        lab_starNum->SetText(fmt::format("{0}", m_danStar));
        lab_starNum->GetGameObject().SetActive(true);
    }
}

// Counts whatever lies under the content object, so children already placed there count as well; 0
// when the content was not found.
std::size_t SeasonRewardMethod::StarCount() const {
    const engine::GameObject* content = m_StarContent.Get();
    return content ? content->GetTransform().ChildCount() : 0;
}

// Assigns the handler instead of adding one, so the previous pass's action is gone and one press
// moves one step.
void SeasonRewardMethod::SetRewardHandler(bool isTwice) {
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (UIEventTrigger* button = UIEventTrigger::Get(bt_reward.Get(), true))
        button->onClick = [self, isTwice](engine::GameObject*) {
            if (SeasonRewardMethod* screen = ScreenOf(self))
                screen->OnReward(isTwice);
        };
}

// The first branch is the press on the ranking pass. The flag is set before ShowReward because
// that method reads it; the other way round, the ranking reward would be shown and booked a second
// time.
void SeasonRewardMethod::OnReward(bool isTwice) {
    if (m_rankReward > 0 && !isReceiveReward) {
        isReceiveReward = true;
        ShowReward(true);
    } else if (isTwice) {
        Close();
    }
}

// The manager is asked to hide its danreward screen only if that is this very object. Otherwise
// the call would hit some other screen, so the object destroys itself instead.
void SeasonRewardMethod::Close() {
    UIManager& ui = UIManager::GetInstance();
    if (ui.GetUnderUI(UIType::danreward) == &GetGameObject())
        ui.HideUI(UIType::danreward);
    else
        engine::Object::Destroy(&GetGameObject());
}

void SeasonRewardMethod::OnShareEvent() {
    SoundManager::GetInstance().PlaySound("press");
    engine::GameObject* camera = engine::GameObject::Find("Main Camera");
    // The rectangle is read at the press, so it follows the current screen size; a scene without a
    // Main Camera passes null as the camera.
    Utils::Capture(nullptr, camera ? camera->GetComponent<engine::Camera>() : nullptr,
                   engine::RectInt{0, 0, engine::Screen::Width(), engine::Screen::Height()});
}

void SeasonRewardMethod::OnGetRewardEvent() {
    engine::Log::Info("season reward: the reward button was pressed");
}
