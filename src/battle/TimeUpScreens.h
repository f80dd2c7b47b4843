// The end of a time-mode battle and its three screens, each opened when the one before it closes:
//
// - FightTimeUp::TimeOver, the handler of the server's time-up push (installed by the battle
//   services): with the player's placing (1-based; last when the list lacks the player) it stops the
//   battle loop, stops every actor, records the finish of level "level2" with the usage statistics
//   and opens the final placing screen; that one's close opens the tier screen, whose close opens the
//   result list.
// - FinalRankController ("FightUI/FinalRankUI", popup layer): "第" + placing + "名"; closable by a
//   click on its mask only after 3 s. Its "share" button (shown only on the channel "QB_TENCENT")
//   captures the battle and the interface and opens the share screen.
// - DanUIController ("FightUI/DanUI", popup layer): applies the placing to the player's tier and
//   stars (UserData::UpdateRankStar), shows the badge and name of the new tier (a tier outside
//   0..11 shows no badge and no name, logged), the falling mark when the tier went down, and the
//   tier's stars on an arc over the badge, the first Rankstar of them lit from the left. Closable at
//   once.
// - TimeResultController ("FightUI/FightTimeModeUI", normal layer) with its rows TimeResultItem
//   ("FightUI/TimeResultItem"): one row per roommate in the server's order with place, medal, name,
//   score, kills and coins (the MVP mark with its bonus); the player's own row adds its coins to the
//   player once and has no like or follow button. A roommate who has left the room (no actor) keeps
//   a row with an empty name; like and follow go by the roommate's uid. Follow is not sent for a
//   robot; like is not sent for a robot either (a robot's uid is no account to like). The return
//   button leaves the room, back to the lobby.
//
// Thread: main thread only. Lifetime: components of their screens; each popup is destroyed by its
// own close, the result list by leaving the room.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"
#include "net/FightRequest.h"
#include "ui/UIEventTrigger.h"

class EntityActor;

namespace UdpSprotoType {
class Roommate;
}

class FightTimeUp {
public:
    FightTimeUp() = delete;
    // The time-up in its order (see above).
    static void TimeOver(std::int32_t place, FightRequest::Roommates roommates);
};

class FinalRankController : public HotFixBehaviour {
public:
    FinalRankController() : HotFixBehaviour("FinalRankController") {}

    // Seconds before the screen can be closed.
    static constexpr float kWait = 3.0f;

    engine::Ref<engine::Image> m_Mask;
    engine::Ref<engine::Text> m_RankText;
    std::function<void()> Action;
    std::int32_t Rank = 0;

    // The 3-s wait, then InitView.
    engine::Routine MyContinue();
    void InitView();
    bool Closable() const { return m_Closable; }

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    bool m_Closable = false;
};

class DanUIController : public HotFixBehaviour {
public:
    DanUIController() : HotFixBehaviour("DanUIController") {}

    static constexpr const char* kFalling = "Textures/ui/period_of/period_falling.png";
    static constexpr const char* kStarOn = "Textures/ui/period_of/duan_xx.png";
    static constexpr const char* kStarOff = "Textures/ui/period_of/duan_00.png";

    engine::Ref<engine::Image> m_Mask;
    engine::Ref<engine::Text> m_DanText;
    engine::Ref<engine::Image> m_DanImage;
    engine::Ref<engine::Image> m_UpOrDown;
    std::function<void()> Action;
    std::int32_t Rank = 0;

    // By x, for the scripts.
    static int Compare(const CircleInfo& a, const CircleInfo& b) { return UIUtils::Compare(a, b); }
    // The stars' places around a badge of height h (centre at the origin), left to right.
    static std::vector<CircleInfo> StarLayout(std::int32_t count, float badgeHeight);
    // The star objects made under the badge, left to right.
    std::vector<engine::Ref<engine::GameObject>> Stars;

protected:
    void Awake() override { Init(); }
    void Start() override;
};

class TimeResultItem : public HotFixBehaviour {
public:
    TimeResultItem() : HotFixBehaviour("TimeResultItem") {}

    engine::Ref<engine::Image> m_RankImage;
    engine::Ref<engine::Text> m_RankText;
    engine::Ref<engine::Image> m_SexBoy, m_SexGirl;
    engine::Ref<engine::Text> m_NameText, m_Score, m_KillNum, m_Award;
    engine::Ref<engine::Button> m_Like, m_Attention;
    engine::Ref<engine::Image> m_Mvp;
    // The row's actor; none for a roommate who has left the room.
    std::shared_ptr<EntityActor> Entity;
    // The roommate's uid (like and follow go by it, also without an actor).
    std::int64_t Uid = 0;

    void ClickAttention();
    void ClickLike();

protected:
    void Awake() override { Init(); }
};

class TimeResultController : public HotFixBehaviour {
public:
    TimeResultController() : HotFixBehaviour("TimeResultController") {}

    static constexpr const char* kItem = "Prefabs/UI/FightUI/TimeResultItem.prefab";

    engine::Ref<engine::GameObject> m_Content;
    FightRequest::Roommates ResultList;
    std::vector<std::string> TextureList{"Textures/ui/common/common/gold.png",
                                         "Textures/ui/common/common/silver.png",
                                         "Textures/ui/common/common/copper.png"};

    // Makes the row of a roommate at a 1-based place; callback gets the filled row.
    void CreateItem(std::int32_t place, std::shared_ptr<UdpSprotoType::Roommate> mate,
                    std::function<void(engine::GameObject*)> callback);
    void ClickReturen();
    // For the scripts: roommates by score (higher first), actors by MaxExp (lower first).
    static int Compare(const UdpSprotoType::Roommate& a, const UdpSprotoType::Roommate& b);
    static int Compare(const EntityActor& a, const EntityActor& b);

    // Fills a row (the steps of a row's arrival).
    void FillItem(engine::GameObject* row, std::int32_t place, const UdpSprotoType::Roommate& mate);

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    // Rows that arrived, by place, so they stand in placing order under the content.
    std::vector<std::pair<std::int32_t, engine::Ref<engine::GameObject>>> m_Rows;
    bool m_Leaving = false;
};

// Registers the components above with the component registry.
void RegisterTimeUpComponents();
