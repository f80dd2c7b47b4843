// The main screen, the lobby's home (screen type main, template "MainUI"): the player's name,
// portrait, tier and stars, the equipped character, flare and weapon; the buttons to the lobby
// screens and the two battle modes; the red dots; the pushes of task progress (19) and mail
// reminders (22); and the operations other screens call when they close.
//
// The set-up runs one frame after the component starts (buttons answer only from then on); every
// 60th frame afterwards the name, portrait, season reward and wishing dot are polled. Pictures and
// templates arrive asynchronously: an arrival for a screen that is gone is destroyed, and a
// character or flare that arrives replaces the one shown before it.
//
// The two push handlers are registered for the run (each new main screen replaces them): they
// update UserData and redraw only through a live main screen, and not while a battle runs.
//
// Thread: main thread only. Lifetime: made by UIManager::ShowMainUI, destroyed with the screen.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

#include "foundation/HotFixBehaviour.h"

class MainUI : public HotFixBehaviour {
public:
    MainUI() : HotFixBehaviour("MainUI") {}

    engine::Ref<engine::GameObject> Role;
    engine::Ref<engine::GameObject> Flare;
    std::string Name;
    std::int32_t flag = 0;
    engine::Ref<engine::GameObject> img_AxeRedPoint;

    // The main screen's component when the screen is open, else none.
    static MainUI* Live();
    // True once the set-up step has run (buttons bound, pushes registered).
    bool SetUpDone() const { return m_SetUpDone; }

    // Operations other screens call.
    void ShowMainButton(bool isShow);
    void ShowChat();
    void ShowRole(bool bShow);
    void ShowWeapon(bool bShow);
    void ChangeWeapon();
    void ShowAxeRedPoint(bool isShow);
    // Under trans ("MainUI(Clone)/mainui/..."): the first-recharge button active exactly when the
    // player has not topped up; the first-sale button active as isShow.
    void HideFirstRechargeUI(engine::Transform* trans);
    void HideFirstSaleUI(engine::Transform* trans, bool isShow);
    void onShowGuides(std::function<void()> action);
    void onRewarddBonusEvent(std::function<void()> action);

    void SetUserName();
    void SetHead();
    // The tier block; a tier outside 0..11 shows as no tier (logged).
    void SetDan();
    void ChangeRole(std::function<void()> action);
    // With no flare equipped (shadow 0) a flare shown before is removed.
    void ChangeFlare();

    void onShowTaskRedPoint();
    void onShowEmailRedPoint();
    void onCheckSigninIsRecvGiftAble();

    // The push handlers (registered by the set-up for the run).
    static void onUpdateTask(std::any push);
    static void onUpdateRemind(std::any push);

    // The buttons.
    void OnSign();
    void OnEmail();
    void OnLottery();
    void OnShare();
    void OnSetting();
    void OnFriend();
    void OnRank();
    void OnShop();
    void OnBag();
    void OnFreeMode();
    void OnTimeMode();
    void OnHead();
    void OnTreasure();
    void OnFirstRecharge();
    void OnFirstSale();
    void OnDescription();

    void OnDestory();

    static void RegisterType();

protected:
    void Awake() override { Init(); }
    void Start() override;
    void Update() override;

private:
    engine::Routine SetUp();
    void BindButtons();
    void Poll();
    // The object at a path under the screen's root, or none.
    engine::GameObject* Child(std::string_view path) const;
    void SetActiveAt(std::string_view path, bool active) const;
    void SetNoTier(engine::GameObject* block);

    bool m_SetUpDone = false;
};
