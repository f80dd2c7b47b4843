/*
 * Runs one wish at a time: a click on an axe button updates the axe count, sends the lottery
 * request and throws an axe, while the gift arrives separately through the ObtainedLottery event.
 * The landing (OnLanded) and the reply (ObtainLotteryAction) can come in either order, and
 * whichever comes second raises the deity. RaiseDeity sets isLoadingEnd, on which Update shows the
 * gift and the confirm button; onConfirm then opens the matching popup and resets the screen. A
 * wish that fails goes through GiveBack, and a reply that still arrives afterwards takes the axe
 * again. The flags m_Waiting, m_Landed, m_GaveBack, isBulletShow and isCallback carry this state
 * between frames and callbacks.
 */
#include "shop/WishingMethod.h"

#include <fmt/format.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/NetWorkManager.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "shop/GoodsUI.h"
#include "shop/ShopWidgets.h"
#include "ui/MainUI.h"
#include "ui/SkeletonLooks.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

namespace {

// Ties a button's object name to the item id of its axe and to the container number that is sent
// to the server.
struct Axe {
    const char* button;
    std::int32_t item;
    std::int32_t container;
};
// Each item id must stay 729 + container (732 = 729 + 3), because Start, GiveBack and
// ObtainLotteryAction compute the id that way instead of reading this table.
constexpr Axe kAxes[] = {{"bt_gold", 732, 3}, {"bt_silvery", 731, 2}, {"bt_copper", 730, 1}};

// Matches by object name, so the names in kAxes must equal those in the prefab. The result points
// into the static table and stays valid; an unknown or null button gives null.
const Axe* AxeOfButton(const engine::GameObject* button) {
    if (button != nullptr)
        for (const Axe& axe : kAxes)
            if (button->Name() == axe.button)
                return &axe;
    return nullptr;
}

void Play(const char* sound) {
    SoundManager::GetInstance().PlaySound(sound);
}

// Callbacks capture the game object's handle and look the component up again when they run, so one
// that fires after the screen has gone gets null instead of a dangling this.
WishingMethod* ScreenOf(const engine::Ref<engine::GameObject>& me) {
    return me ? me->GetComponent<WishingMethod>() : nullptr;
}

// Reads the count back from the shown text. A missing label, text without a leading number and a
// number too large for int all count as 0, which OnWishButton treats as having no axe.
std::int32_t LabelCount(const engine::Text* label) {
    if (label == nullptr)
        return 0;
    try {
        return std::stoi(label->GetText());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// Looked up afresh on each call. The load callbacks also use a null result as the sign that there
// is nothing left to attach their object to.
engine::GameObject* WishingMethod::Background() const {
    return shop::Child(GetTransform(), "wishing_bg");
}

// Containers 1 to 3 map to copper, silver and gold. Any other number, such as the 0 that
// onClickEvent starts from, gives null, so callers test the result.
engine::Text* WishingMethod::LabelOf(std::int32_t container) const {
    switch (container) {
        case 1:
            return copperNum.Get();
        case 2:
            return silveryNum.Get();
        case 3:
            return goldNum.Get();
        default:
            return nullptr;
    }
}

void WishingMethod::Start() {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    engine::GameObject* bg = Background();
    // 1. Scale.
    if (bg != nullptr)
        ScreenUtils::SetScale(bg->GetTransform());
    if (engine::GameObject* help = shop::Child(GetTransform(), "helpUI"))
        ScreenUtils::SetScale(help->GetTransform());
    // 2. The character in the player's skin.
    LoadManager::CreateInstanceAutoRelease(
        GoodsUI::SkinFigurePath(std::to_string(UserData::GetInstance().SkinId())),
        [me](engine::GameObject* role) {
            if (role == nullptr)
                return;
            WishingMethod* screen = ScreenOf(me);
            engine::GameObject* under = screen ? screen->Background() : nullptr;
            if (under == nullptr) {
                // The load can finish after the screen has gone; the new figure then has no parent
                // to go to and must be destroyed here.
                engine::Object::Destroy(role);
                return;
            }
            // Role holds a single figure, so an earlier one is destroyed before the handle is
            // overwritten.
            if (engine::GameObject* earlier = screen->Role.Get())
                engine::Object::Destroy(earlier);
            screen->Role = role;
            role->GetTransform().SetParent(&under->GetTransform(), false);
            if (auto* rect = engine::GetRectTransform(*role))
                rect->SetAnchoredPosition3D({-369.0f, -96.0f, 90.0f});
            role->GetTransform().SetLocalScale({1.2f, 1.2f, 0.0f});
            role->GetTransform().SetAsFirstSibling();
            screen->m_Skeleton = role->GetComponentInChildren<engine::SkeletonAnimation>(true);
            // The figure holds the axe-thrower's weapon in its "bomb" slot (UI figures only).
            if (auto* graphic = dynamic_cast<engine::SkeletonGraphic*>(screen->m_Skeleton.Get()))
                SetBomb(*graphic, "bomb");
        });
    // 3. The panels, buttons and labels.
    if (bg != nullptr) {
        const engine::Transform& b = bg->GetTransform();
        tips = shop::Child(b, "Tips");
        if (tips)
            tips->GetTransform().SetLocalScale({0.3f, 0.3f, 0.0f});
        gift = shop::Child(b, "gifts");
        bt_confirm = shop::Child(b, "bt_confirm");
        wishingui = shop::Child(b, "wishingui");
    }
    if (wishingui) {
        const engine::Transform& w = wishingui->GetTransform();
        bt_gold = shop::Child(w, "axe_gold/bt_gold");
        bt_silvery = shop::Child(w, "axe_silvey/bt_silvery");
        bt_copper = shop::Child(w, "axe_copper/bt_copper");
        goldNum = shop::Find<engine::Text>(w, "axe_gold/lab_num");
        silveryNum = shop::Find<engine::Text>(w, "axe_silvey/lab_num");
        copperNum = shop::Find<engine::Text>(w, "axe_copper/lab_num");
        // The picture index is the container number minus 1 (gold is 3 - 1 = 2), the same rule by
        // which onLoadingAxe picks the picture of the thrown axe.
        for (const auto& [path, picture] :
             {std::pair{"axe_gold/img_axe", 2}, std::pair{"axe_silvey/img_axe", 1},
              std::pair{"axe_copper/img_axe", 0}})
            shop::LoadPicture(shop::Find<engine::Image>(w, path), img_bomb[static_cast<std::size_t>(picture)],
                              false);
    }
    // 4. The counts.
    UserData& user = UserData::GetInstance();
    // Passing 0 reads the count without a change, where a wish passes -1 and a give-back 1.
    // Container 1 reads item 730.
    for (std::int32_t container = 1; container <= 3; ++container)
        if (engine::Text* label = LabelOf(container))
            label->SetText(std::to_string(user.GetAxeValue(729 + container, 0)));
    // 5. The handlers and the reply.
    SetWishHandlers(true);
    if (engine::GameObject* close = shop::Child(GetTransform(), "helpUI/help_bg/help/bt_close"))
        if (UIEventTrigger* trigger = UIEventTrigger::Get(close, false))
            trigger->onClick = [me](engine::GameObject*) {
                WishingMethod* screen = ScreenOf(me);
                if (screen == nullptr)
                    return;
                Play("press");
                shop::SetActive(screen->GetTransform(), "helpUI", false);
            };
    // OnDestroy has to remove this listener with the same object and method pair, since the
    // dispatcher would otherwise keep a pointer to a destroyed screen.
    EventsDispatcher::AddEventListener(NormalEvent::ObtainedLottery,
                                       EventListener<std::any, std::any>(this, &WishingMethod::OnLottery));
    m_Listening = true;
    // Failures of the wish never reach its reply: watch the session for them.
    auto failed = m_NetFailed;
    NetWorkManager& net = NetWorkManager::GetInstance();
    // The handlers hold the flag and not the screen, and do nothing but set it. Update acts on it
    // in its own turn, and only while a wish is waiting.
    m_ErrorToken = net.OnRequestError.Subscribe([failed](const std::any&) { failed->store(true); });
    m_CloseToken = net.OnSocketClose.Subscribe([failed](const std::any&) { failed->store(true); });
}

// Undoes just what Start registered: m_Listening and the non-zero tokens tell whether it ran.
// Clearing them makes a second call harmless.
void WishingMethod::OnDestroy() {
    if (m_Listening)
        EventsDispatcher::RemoveEventListener(
            NormalEvent::ObtainedLottery, EventListener<std::any, std::any>(this, &WishingMethod::OnLottery));
    m_Listening = false;
    NetWorkManager& net = NetWorkManager::GetInstance();
    if (m_ErrorToken != 0)
        net.OnRequestError.Unsubscribe(m_ErrorToken);
    if (m_CloseToken != 0)
        net.OnSocketClose.Unsubscribe(m_CloseToken);
    m_ErrorToken = m_CloseToken = 0;
}

// Switching off clears the click handlers from the throw until the wish is over, so a second wish
// cannot start and overwrite m_LastAxe and the flags of the first.
void WishingMethod::SetWishHandlers(bool on) {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    for (engine::GameObject* button : {bt_gold.Get(), bt_silvery.Get(), bt_copper.Get()}) {
        if (button == nullptr)
            continue;
        if (UIEventTrigger* trigger = UIEventTrigger::Get(button, false)) {
            if (!on) {
                trigger->onClick = nullptr;
                continue;
            }
            trigger->onClick = [me](engine::GameObject* obj) {
                if (WishingMethod* screen = ScreenOf(me))
                    screen->OnWishButton(obj);
            };
        }
    }
}

// Switched together with the wish handlers, so the help panel cannot be opened in the middle of a
// wish.
void WishingMethod::SetHelpEnabled(bool on) {
    if (wishingui)
        if (auto* help = shop::Find<engine::Button>(wishingui->GetTransform(), "bt_help"))
            help->SetEnabled(on);
}

// The number on the label decides whether a wish may start, so each change of the axe count must
// also be written to its label.
void WishingMethod::OnWishButton(engine::GameObject* button) {
    const Axe* axe = AxeOfButton(button);
    if (axe != nullptr && LabelCount(LabelOf(axe->container)) != 0) {
        onClickEvent(button);
        return;
    }
    Play("press");
    UIManager::GetInstance().ShowToastUI(kNoAxe);
}

// Takes the axe at once, before the server has answered. GiveBack reverses this if the wish fails,
// which is why the container is also kept in m_LastAxe.
void WishingMethod::onClickEvent(engine::GameObject* button) {
    Play("press");
    axeId = 0;
    if (const Axe* axe = AxeOfButton(button)) {
        // The -1 here is balanced by the 1 that GiveBack passes for the same item.
        const std::int64_t left = UserData::GetInstance().GetAxeValue(axe->item, -1);
        if (engine::Text* label = LabelOf(axe->container))
            label->SetText(std::to_string(left));
        platform::stats::Statistics::Record("use", fmt::format("item={} amount=1 price=1", axe->item));
        axeId = axe->container;
    }
    onLoadingAxe();
    SetWishHandlers(false);
    SetHelpEnabled(false);
    if (wishingui)
        wishingui->SetActive(false);
    m_Waiting = true;
    m_GaveBack = false;
    m_Landed = false;
    m_WaitAfterLanding = 0.0f;
    m_LastAxe = axeId;
    // Cleared before the request goes out: an error from before this wish must not fail it, and
    // clearing afterwards could wipe out an error raised by the request itself.
    m_NetFailed->store(false);
    RequestManager::GetLottery(axeId);
}

// Starts the throwing animation and puts the axe at its starting point. The flight itself is done
// by FlyAxe, once isBulletShow is set.
void WishingMethod::onLoadingAxe() {
    if (engine::SkeletonAnimation* skeleton = m_Skeleton.Get()) {
        engine::Ref<engine::SkeletonAnimation> held(skeleton);
        // "attack" plays once, and its completion callback returns the figure to the looping
        // "idle"; without that the figure would not go back to idling after a throw.
        if (auto entry = skeleton->SetAnimation(0, "attack", false))
            entry->onComplete = [held](engine::TrackEntry&) {
                if (held)
                    held->SetAnimation(0, "idle", true);
            };
    } else if (Role) {
        // Figures without a skeleton swing their throwing arm.
        if (engine::Transform* arm = Role->GetTransform().Find("Arm_R")) {
            arm->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
            // Two yoyo loops of 0.2 s swing the arm to 120 degrees and back in 0.4 s. The lambdas
            // hold a raw pointer to the arm, so the tween is linked to the arm's object.
            engine::Tweens::To([arm] { return arm->LocalEulerAngles().z; },
                               [arm](float z) {
                                   arm->SetLocalEulerAngles({0.0f, 0.0f, z});
                               },
                               120.0f, 0.2f)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetLink(&arm->GetGameObject());
        }
    }
    // Reset for each throw, because FlyAxe changes m_Vy during the flight and the next axe would
    // otherwise start with the falling speed of the last.
    m_Vx = kStartVx;
    m_Vy = kStartVy;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // Captured by value below, so a prefab that loads late still gets the picture of this throw.
    // Container 3 gives index 2; a number outside 1 to 3 falls back to 0.
    const std::size_t picture = axeId >= 1 && axeId <= 3 ? static_cast<std::size_t>(axeId - 1) : 0;
    // Shared by the first throw, which loads the prefab, and by later ones, which reuse the axe
    // OnLanded has hidden. It therefore resets position, scale and rotation, and sets isBulletShow
    // last, when the axe is ready to fly.
    auto ready = [me, picture](engine::GameObject& axe) {
        WishingMethod* screen = ScreenOf(me);
        engine::GameObject* under = screen ? screen->Background() : nullptr;
        if (under == nullptr)
            return;
        shop::LoadPicture(axe.GetComponent<engine::Image>(), screen->img_bomb[picture], false);
        axe.SetName("axe");
        axe.GetTransform().SetParent(&under->GetTransform(), false);
        axe.GetTransform().SetLocalPosition({-395.0f, -60.0f, -120.0f});
        axe.GetTransform().SetLocalScale({-1.0f, 1.0f, 1.0f});
        axe.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        axe.SetActive(true);
        screen->isBulletShow = true;
    };
    if (engine::GameObject* axe = m_Bullet.Get()) {
        ready(*axe);
        return;
    }
    LoadManager::CreateInstanceAutoRelease("Prefabs/UI/Wishing/Golden_axe_0.prefab",
                                           [me, ready](engine::GameObject* axe) {
                                               WishingMethod* screen = ScreenOf(me);
                                               if (axe == nullptr)
                                                   return;
                                               if (screen == nullptr) {
                                                   engine::Object::Destroy(axe);
                                                   return;
                                               }
                                               // Stored before ready runs, because FlyAxe finds the
                                               // axe through m_Bullet and ends the flight when that
                                               // is empty.
                                               screen->m_Bullet = axe;
                                               ready(*axe);
                                           });
}

// The flight comes first, so an axe that lands in this frame already counts as landed in the wait
// check below.
void WishingMethod::Update() {
    const float dt = engine::Time::DeltaTime();
    if (isBulletShow)
        FlyAxe(dt);
    if (m_Waiting) {
        // A failed wish never answers: the session says so, or the wait runs out.
        bool lost = m_NetFailed->load() || !UserHelper::GetInstance().IsConnected();
        // The reply timeout counts from the landing, not from the click. An error or a lost
        // session ends the wait even while the axe is in the air.
        if (m_Landed) {
            m_WaitAfterLanding += dt;
            lost = lost || m_WaitAfterLanding >= kReplyWaitSeconds;
        }
        if (lost)
            GiveBack(m_NetFailed->load()                        ? "an error reply or a closed session"
                     : !UserHelper::GetInstance().IsConnected() ? "no lobby session"
                                                                : "no reply");
    }
    // The gift appears on the next frame whose number is a multiple of 90, so the pause varies: a
    // flag set in frame 100 shows at 180, one set in frame 179 a single frame later.
    if (isLoadingEnd && engine::Time::FrameCount() % 90 == 0) {
        onShowGifts(proId, gift_num);
        if (bt_confirm)
            bt_confirm->SetActive(true);
        isLoadingEnd = false;
    }
}

// Moves the axe by constant acceleration: the height uses the speed from before this frame plus
// half a * dt * dt, and only then is m_Vy advanced. Swapping the two would make the path depend on
// the frame rate.
void WishingMethod::FlyAxe(float dt) {
    engine::GameObject* axe = m_Bullet.Get();
    if (axe == nullptr) {
        isBulletShow = false;
        return;
    }
    engine::Transform& t = axe->GetTransform();
    const engine::Vector3 p = t.LocalPosition();
    const float y = p.y + m_Vy * dt + 0.5f * m_acceleration * dt * dt;
    const float x = p.x + m_Vx * dt;
    t.SetLocalPosition({x, y, -120.0f});
    // The axe spins as it flies.
    t.SetLocalEulerAngles({0.0f, 0.0f, t.LocalEulerAngles().z + 540.0f * dt});
    m_Vy += m_acceleration * dt;
    if (y < kWellY)
        OnLanded();
}

// Has three outcomes: with the reply already in, the deity rises; after a give-back, the buttons
// return; otherwise nothing more happens here, and ObtainLotteryAction or GiveBack carries on
// later.
void WishingMethod::OnLanded() {
    if (engine::GameObject* axe = m_Bullet.Get())
        axe->SetActive(false);
    isBulletShow = false;
    m_Landed = true;
    UIManager::GetInstance().ShowWave(&GetTransform());
    if (isCallback) {
        onLoadingSpirit();
        if (bt_confirm)
            bt_confirm->SetActive(false);
    } else if (m_GaveBack) {
        // The wish failed while the axe flew: the buttons come back now.
        SetWishHandlers(true);
        SetHelpEnabled(true);
        if (wishingui)
            wishingui->SetActive(true);
    }
}

// Clearing m_Waiting makes this run once per wish. m_GaveBack stays set so that OnLanded can
// restore the buttons and a late reply can be recognised.
void WishingMethod::GiveBack(const char* why) {
    m_Waiting = false;
    m_GaveBack = true;
    m_NetFailed->store(false);
    engine::Log::Warning(fmt::format(
        "wishing well: the wish with axe container {} failed ({}); the axe is given back", m_LastAxe, why));
    if (m_LastAxe >= 1 && m_LastAxe <= 3) {
        const std::int64_t left = UserData::GetInstance().GetAxeValue(729 + m_LastAxe, 1);
        if (engine::Text* label = LabelOf(m_LastAxe))
            label->SetText(std::to_string(left));
    }
    // While the axe still flies the buttons stay away, and OnLanded brings them back; a new throw
    // now would reuse the axe that is in the air.
    if (!isBulletShow) {
        SetWishHandlers(true);
        SetHelpEnabled(true);
        if (wishingui)
            wishingui->SetActive(true);
    }
}

void WishingMethod::OnLottery(const std::any& id, const std::any& count) {
    // The pointer form of any_cast returns null unless the stored type is exactly std::int32_t, so
    // a value sent as another integer type ends up in the error branch instead of throwing.
    const auto* pieceId = std::any_cast<std::int32_t>(&id);
    const auto* num = std::any_cast<std::int32_t>(&count);
    if (pieceId == nullptr || num == nullptr) {
        engine::Log::Error("wishing well: a lottery result without an item id and count; ignored");
        return;
    }
    ObtainLotteryAction(*pieceId, *num);
}

void WishingMethod::ObtainLotteryAction(std::int32_t pieceId, std::int32_t count) {
    // Must be read before m_Waiting is cleared on the next line, or a reply in good time could not
    // be told from one that follows a give-back.
    const bool afterGiveBack = m_GaveBack && !m_Waiting;
    m_Waiting = false;
    if (afterGiveBack) {
        // The server spent the axe after all.
        m_GaveBack = false;
        if (m_LastAxe >= 1 && m_LastAxe <= 3) {
            // Over the whole wish the calls for this axe then pass -1, 1 and -1, which leaves one
            // axe spent.
            const std::int64_t left = UserData::GetInstance().GetAxeValue(729 + m_LastAxe, -1);
            if (engine::Text* label = LabelOf(m_LastAxe))
                label->SetText(std::to_string(left));
        }
    }
    // Tells OnLanded that the gift is known, and onConfirm that there is one to show.
    isCallback = true;
    proId = pieceId;
    gift_num = count;
    auto item = std::make_shared<SprotoType::Item>();
    item->SetId(pieceId);
    item->SetNum(count);
    list = std::make_shared<ItemBooking::ItemList>();
    list->push_back(item);
    // Written before the booking, so the logged diamonds do not yet include what a conversion
    // credits.
    engine::Log::Info(fmt::format("\n======= 当前钻石数: {}", UserData::GetInstance().Diamond()));
    // The gift is booked as soon as the reply arrives; onConfirm only presents the result. The
    // exchanged flag later chooses between the conversion popup and the items-obtained popup.
    m_Booking = ItemBooking::Book(pieceId, count, FragmentRule::ConvertAll);
    isCollectEnough = m_Booking.exchanged;
    ADD_DIAMOND_NUM = m_Booking.credited;
    UserData::GetInstance().onAddFinishTask(5);
    // The axe landed before the reply (or the wish had been given up): the deity rises now.
    if (m_Landed && !isBulletShow) {
        // Repeated here because a give-back may have brought the buttons back before this reply
        // came.
        SetWishHandlers(false);
        SetHelpEnabled(false);
        if (wishingui)
            wishingui->SetActive(false);
        onLoadingSpirit();
        if (bt_confirm)
            bt_confirm->SetActive(false);
    }
}

// Loads the deity once and reuses it for later wishes.
void WishingMethod::onLoadingSpirit() {
    if (engine::GameObject* deity = spirit.Get()) {
        RaiseDeity(*deity);
        return;
    }
    engine::Ref<engine::GameObject> me(&GetGameObject());
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/Wishing/deity.prefab", [me](engine::GameObject* deity) {
            if (deity == nullptr)
                return;
            WishingMethod* screen = ScreenOf(me);
            engine::GameObject* under = screen ? screen->Background() : nullptr;
            if (under == nullptr) {
                engine::Object::Destroy(deity);
                return;
            }
            // Two loads can overlap if a second wish starts before the first has finished. The
            // earlier deity is kept and the new one destroyed, so that only one is shown.
            if (engine::GameObject* earlier = screen->spirit.Get()) {
                engine::Object::Destroy(deity);
                screen->RaiseDeity(*earlier);
                return;
            }
            deity->GetTransform().SetParent(&under->GetTransform(), false);
            deity->GetTransform().SetLocalScale({1.4f, 1.4f, 1.0f});
            deity->GetTransform().SetLocalPosition({308.0f, -469.0f, 0.0f});
            screen->spirit = deity;
            screen->RaiseDeity(*deity);
        });
}

// Puts the deity back at the bottom first, since a reused one still stands where its last rise
// ended. It then climbs 212 units in one second, from -469 to -257.
void WishingMethod::RaiseDeity(engine::GameObject& deity) {
    engine::Transform& t = deity.GetTransform();
    t.SetLocalPosition({308.0f, -469.0f, 0.0f});
    deity.SetActive(true);
    engine::Tweens::LocalMove(t, {308.0f, -257.0f, 0.0f}, 1.0f).SetEase(engine::Ease::Flash);
    t.SetAsFirstSibling();
    if (auto* glow = deity.GetComponentInChildren<engine::SkeletonGraphic>(true)) {
        engine::Ref<engine::SkeletonGraphic> held(glow);
        glow->SetTint({1.0f, 1.0f, 1.0f, 0.0f});
        // Fades the glow in from transparent. Once the glow is gone the getter returns 1, the
        // target value, and the setter does nothing.
        engine::Tweens::To([held] { return held ? held->Tint().a : 1.0f; },
                           [held](float a) {
                               if (held)
                                   held->SetTint({1.0f, 1.0f, 1.0f, a});
                           },
                           1.0f, 1.0f)
            .SetEase(engine::Ease::Flash)
            .SetLink(&glow->GetGameObject());
    }
    // Set only after the deity is there, so the gift cannot show while its prefab is still
    // loading.
    isLoadingEnd = true;
    if (engine::GameObject* shown = tips.Get()) {
        shown->GetTransform().SetLocalScale({0.3f, 0.3f, 0.0f});
        shown->SetActive(true);
        engine::Tweens::Scale(shown->GetTransform(), {1.0f, 1.0f, 1.0f}, 2.0f).SetEase(engine::Ease::InSine);
    }
}

void WishingMethod::onShowGifts(std::int32_t id, std::int32_t count) {
    // Recorded before the panel is looked up, so the gift is counted even when there is no panel
    // to show it.
    platform::stats::Statistics::Record("bonus",
                                        fmt::format("item={} amount={} price=1 source=2", id, count));
    engine::GameObject* panel = gift.Get();
    if (panel == nullptr)
        return;
    panel->SetActive(true);
    panel->GetTransform().SetLocalScale({0.0f, 0.0f, 0.0f});
    const engine::Transform& g = panel->GetTransform();
    if (engine::GameObject* image = shop::Child(g, "Image")) {
        std::string path;
        // An id without a row in the item table, or without a texture path, leaves the path empty.
        if (const ItemData* row = GameConfigManager::GetInstance().GetItemDataByID(id))
            path = FileUtils::GetItemTexturePath(row->Type(), id).value_or("");
        shop::LoadPicture(image->GetComponent<engine::Image>(), path, false);
        // Tests proId and not the id parameter; the two agree because Update passes proId. Items 1
        // and 2 are drawn larger than the rest.
        image->GetTransform().SetLocalScale(proId == 1 || proId == 2 ? engine::Vector3{1.2f, 1.2f, 1.0f}
                                                                     : engine::Vector3{0.8f, 0.85f, 1.0f});
    }
    shop::SetText(g, "Text", std::to_string(count));
    // The growth starts from 0.7, and OutBack carries it slightly past 1.5 before it settles
    // there.
    panel->GetTransform().SetLocalScale({0.7f, 0.7f, 0.0f});
    engine::Tweens::Scale(panel->GetTransform(), {1.5f, 1.5f, 1.0f}, 1.0f).SetEase(engine::Ease::OutBack);
}

// The handlers return at once, but the axe panel stays hidden until the popup calls showButtons,
// so no new wish can start behind the popup.
void WishingMethod::onConfirm() {
    Play("press");
    for (engine::GameObject* o : {bt_confirm.Get(), tips.Get(), gift.Get(), spirit.Get()})
        if (o != nullptr)
            o->SetActive(false);
    SetWishHandlers(true);
    SetHelpEnabled(true);
    engine::Ref<engine::GameObject> me(&GetGameObject());
    auto showButtons = [me] {
        if (WishingMethod* screen = ScreenOf(me)) {
            screen->isCollectEnough = false;
            if (screen->wishingui)
                screen->wishingui->SetActive(true);
        }
    };
    if (isCallback && !isCollectEnough) {
        Play("purchase");
        UIManager::GetInstance().ShowObtain(list, showButtons);
    } else if (isCollectEnough) {
        // A converted gift gets the popup built from m_Booking instead of the items-obtained one,
        // and without the "purchase" sound.
        ItemBooking::ShowConversion(m_Booking, &GetTransform(), showButtons);
    } else {
        showButtons();
    }
    // Cleared last, since the branches above read it. Left set, it would make the next axe raise
    // the deity on landing with the old gift.
    isCallback = false;
}

// Refreshes the main screen's axe marker before the screen is hidden. MainUI is first sought under
// the same parent by its instance name, then through MainUI::Live.
void WishingMethod::onCloseEvent() {
    const bool anyAxe = UserData::GetInstance().SetAxeRedPoint();
    MainUI* main = nullptr;
    if (engine::Transform* parent = GetTransform().Parent())
        if (engine::Transform* found = parent->Find("MainUI(Clone)"))
            main = found->GetGameObject().GetComponent<MainUI>();
    if (main == nullptr)
        main = MainUI::Live();
    if (main != nullptr)
        main->ShowAxeRedPoint(anyAxe);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::wishing);
    Play("press");
}

void WishingMethod::onHelp() {
    Play("press");
    shop::SetActive(GetTransform(), "helpUI", true);
}
