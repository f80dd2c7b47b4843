// SeasonRewardMethod: the season reward screen (screen type danreward, template "Rank/RankRewardUI").
// It asks the server for last season's rewards (`recvrankbonus`) and shows them in one or two
// passes: the ranking reward first when there is one, then the tier reward; each pass books its
// reward when it is shown (by item id, through ItemBooking). The reward button goes from the
// ranking pass to the tier pass and closes the screen after the last pass.
//
// Until a pass is shown (no reply yet, an error reply, or no tier reward) the reward button closes
// the screen, so it can always be left. The screen closes through the screen manager. The waiting
// flag UserData::RankBouns is cleared when the successful reply arrives, not before; a reply that
// arrives after the screen is gone is still booked. The tier is clamped to the tier tables (0..11).
//
// Thread: main thread only. Lifetime: owned by the screen's object; the reply holds it weakly.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class SeasonRewardMethod : public engine::Component {
public:
    static constexpr const char* kGold = "Textures/ui/mall/gold.png";
    static constexpr const char* kDiamond = "Textures/ui/mall/diamond.png";
    static constexpr const char* kOpen = "Textures/ui/reward/reward_kai.png";
    static constexpr const char* kCollect = "Textures/ui/reward/reward_lq.png";

    std::int32_t m_dans = 0;
    std::int32_t m_danStar = 0;
    std::int32_t m_rank = 0;
    std::int32_t m_danReward = 0;
    std::int32_t m_rankReward = 0;
    std::int32_t m_rankItem = 1;  // the ranking reward's item (its first entry)

    engine::Ref<engine::GameObject> bt_reward;
    engine::Ref<engine::GameObject> bt_share;
    engine::Ref<engine::Text> lab_danRank;
    engine::Ref<engine::Text> lab_reward;
    engine::Ref<engine::Text> lab_rewardNum;
    engine::Ref<engine::Text> lab_danName;
    engine::Ref<engine::Text> lab_starNum;
    engine::Ref<engine::Text> lab_ranking;
    engine::Ref<engine::Image> img_dan;
    engine::Ref<engine::Image> img_gift;
    engine::Ref<engine::GameObject> rewardui;
    engine::Ref<engine::GameObject> rewardbg;
    // The star copied once per star (set by the template).
    engine::Ref<engine::GameObject> stars;
    // The picture of each star of the tier.
    static constexpr const char* kStarPicture = "Textures/ui/period_of/duan_xx.png";
    bool isReceiveReward = false;

    // Shows one pass (see the header comment); isTwice: this pass is the last.
    void ShowReward(bool isTwice);
    void ShowDanStar();
    // The reward button's handler of the pass shown (isTwice as it was shown with).
    void OnReward(bool isTwice);
    void OnShareEvent();
    // The button's own click event: a log line.
    void OnGetRewardEvent();
    // Closes the screen through the screen manager.
    void Close();
    // The number of star copies under the stars' content.
    std::size_t StarCount() const;

protected:
    void Start() override;

private:
    void FindChildren();
    void SetRewardHandler(bool isTwice);
    void OnReply(std::int32_t dans, std::int32_t stars, std::int32_t ranking, std::int32_t dansReward);

    engine::Ref<engine::GameObject> m_StarContent;
};
