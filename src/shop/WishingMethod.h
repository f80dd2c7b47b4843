// The wishing well (screen type wishing, template "Wishing/WishingUI"): the player throws one of
// the three axes (730 iron, 731 silver, 732 golden; containers 1, 2, 3) into the well and the server
// answers one reward (`lottery`, raised as "ObtainedLottery"). The character throws, the axe flies
// (x' = x + vx dt, y' = y + vy dt + a dt^2 / 2, vy += a dt; a = -1200, vx = 450, vy = 800 at the
// throw) and lands in the well below y -272 (47 frames at 30 per second), waves show, and once the
// reply is there the deity rises with the tips; at the next frame number divisible by 90 the reward
// panel shows, and its confirm opens the items-obtained popup (or the conversion popup when the
// pieces became currency).
//
// Booking (ItemBooking, rule ConvertAll): coins and diamonds are credited, a fragment with its rows
// goes into the bag unless its item is owned or its price already held (then all pieces become
// currency), and any other id goes into the bag.
//
// The reply may come after the landing: the deity rises when it arrives. A failed wish (an error
// reply, a lost session, or no reply 15 s after the landing) gives the axe back and shows the wish
// buttons again; a reply that still comes afterwards spends the axe again, books its reward and
// shows it. The flight, the deity's timing and the reward panel follow the frame clock.
//
// Main thread only. Owned by the screen's object; load callbacks hold weak handles. The
// "ObtainedLottery" listener and the network error watch live from Start to OnDestroy.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "net/protocol/SprotoType.h"
#include "shop/ItemBooking.h"

namespace engine {
class SkeletonAnimation;
}

class WishingMethod : public engine::Component {
public:
    static constexpr float kAcceleration = -1200.0f;
    static constexpr float kStartVx = 450.0f;
    static constexpr float kStartVy = 800.0f;
    static constexpr float kWellY = -272.0f;
    static constexpr float kReplyWaitSeconds = 15.0f;  // after the landing
    static constexpr const char* kNoAxe = "你的斧子不足，无法许愿!";

    engine::Ref<engine::SkeletonAnimation> m_Skeleton;
    bool isCallback = false;
    bool isCollectEnough = false;
    std::int64_t ADD_DIAMOND_NUM = 0;
    engine::Ref<engine::GameObject> Role;
    engine::Ref<engine::GameObject> spirit;
    engine::Ref<engine::GameObject> tips;
    engine::Ref<engine::GameObject> gift;
    engine::Ref<engine::GameObject> wishingui;
    engine::Ref<engine::Text> goldNum, silveryNum, copperNum;
    engine::Ref<engine::GameObject> bt_gold, bt_silvery, bt_copper;
    engine::Ref<engine::GameObject> bt_confirm;
    const std::array<std::string, 3> img_bomb{"Textures/ui/common/axe/Iron_axe_0.png",
                                              "Textures/ui/common/axe/Silver_axe_0.png",
                                              "Textures/ui/common/axe/Golden_axe_0.png"};
    std::int32_t axeId = 0;
    std::int32_t gift_num = 0;
    std::shared_ptr<ItemBooking::ItemList> list;
    std::int32_t proId = 0;
    bool isLoadingEnd = false;
    float m_acceleration = kAcceleration;
    float m_Vx = kStartVx;
    float m_Vy = kStartVy;
    engine::Ref<engine::GameObject> m_Bullet;
    bool isBulletShow = false;

    // Template-bound handlers.
    void onCloseEvent();
    void onConfirm();
    void onHelp();
    void onEnabledEvent() {}

    // A wish button: its label's count decides between the wish and the toast.
    void OnWishButton(engine::GameObject* button);
    void onClickEvent(engine::GameObject* button);
    void onLoadingAxe();
    void ObtainLotteryAction(std::int32_t pieceId, std::int32_t count);
    void onLoadingSpirit();
    void onShowGifts(std::int32_t id, std::int32_t count);

    // A wish has been sent and neither its reply nor its failure is known.
    bool Waiting() const { return m_Waiting; }
    // The booking of the last reward.
    const Booking& LastBooking() const { return m_Booking; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnLottery(const std::any& id, const std::any& count);
    void SetWishHandlers(bool on);
    void SetHelpEnabled(bool on);
    void FlyAxe(float dt);
    void OnLanded();
    void GiveBack(const char* why);
    void RaiseDeity(engine::GameObject& deity);
    engine::Text* LabelOf(std::int32_t container) const;
    engine::GameObject* Background() const;

    Booking m_Booking;
    bool m_Waiting = false;      // request out, no answer yet
    bool m_Landed = false;       // the current axe has landed
    bool m_GaveBack = false;     // the last wish failed and its axe was given back
    std::int32_t m_LastAxe = 0;  // the container of the last wish sent
    float m_WaitAfterLanding = 0.0f;
    bool m_Listening = false;
    std::uint64_t m_ErrorToken = 0, m_CloseToken = 0;
    std::shared_ptr<std::atomic<bool>> m_NetFailed = std::make_shared<std::atomic<bool>>(false);
};
