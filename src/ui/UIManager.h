// The screen manager: opens every lobby and battle screen by type from its screen template into one
// of six drawing layers under the root canvas "Canvas", keeps at most one open instance per type,
// and holds the reusable dialogs (tips, message boxes, toast, busy indicator), which are loaded once
// and afterwards only hidden and shown.
//
// Templates load asynchronously through LoadManager ("Prefabs/UI/" + name + ".prefab"); every
// set-up of a screen runs in the arrival callback. The one-instance rule is applied on arrival: a
// screen whose type (for coin: purchase) is already held by a live object is destroyed and its
// set-up does not run. Entries whose object was destroyed by other means are purged before every
// such check, so a dialog destroyed elsewhere appears again on the next request.
//
// The events "ShowUI" (UIType, std::any) and "HideUI" (UIType) of the event bus reach ShowUI and
// HideUI: the listeners are added when the manager is created and removed by Clear().
// InstallScreenServices() (ui/ScreenServices.h) makes the manager the screen service that the
// layers below call.
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run; its
// tables hold weak handles (engine::Ref), the scene tree owns the screens.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include "ui/UIType.h"

namespace SprotoType {
class Item;
}

// The six layer names, drawn in this order (a later one above an earlier one).
namespace UIOrder {
inline constexpr const char* actorinfo = "actorinfo";
inline constexpr const char* normal = "normal";
inline constexpr const char* popup = "popup";
inline constexpr const char* loading = "loading";
inline constexpr const char* warn = "warn";
inline constexpr const char* topside = "topside";
}  // namespace UIOrder

// One entry of the screen table: the template name relative to "Prefabs/UI/" without ".prefab",
// and the name of its layer.
struct UIInfo {
    UIInfo(std::string name_, std::string order_) : name(std::move(name_)), order(std::move(order_)) {}
    std::string name;
    std::string order;
};

class UIManager {
public:
    using ObjectAction = std::function<void(engine::GameObject*)>;

    static UIManager& GetInstance();

    // "ShowUI": sets CurrentUI for a type of the "normal" layer, then opens the lobby screens that
    // the event opens (login, main and the lobby screens); every other type only changes
    // CurrentUI. A type without a table entry (tipspop, shortage) or a payload of the wrong type is
    // logged and ignored.
    void ShowUI(UIType type, std::any obj);
    // "HideUI" and the one close operation: tips, tipsone, tipstwo and notification are hidden and
    // kept; any other type held among the open screens is destroyed. Then the assets nothing uses
    // any more are let go.
    void HideUI(UIType type);

    // The last "normal"-layer type requested through "ShowUI"; tips at start.
    UIType CurrentUI() const { return m_CurrentUI; }
    void SetCurrentUI(UIType type) { m_CurrentUI = type; }

    // Loads the type's template into its layer; on arrival (one-instance rule passed) places it
    // under the layer at position 0, scale 1, and runs action on it. A missing template, a missing
    // root canvas or a type without table entry is logged; the action does not run then, failed
    // (when given) does instead. An arrival dropped by the one-instance rule runs neither.
    void CreateUIByName(UIType type, ObjectAction action, std::function<void()> failed = nullptr);
    // A reusable dialog: the live one held for the type at once, otherwise loaded, held and then
    // handed to action (when given). Requests made while its template loads wait for that one load
    // and are handed the one dialog in request order.
    void GetCommonUI(UIType type, ObjectAction action);
    // The live reusable dialog of the type, or none.
    engine::GameObject* VerifyCommonUI(UIType type);
    void HideCommonUI(UIType type);
    // Destroys the open screen of the type and forgets it, when held.
    void RemoveUnderByType(UIType type);
    // The live open screen of the type, or none.
    engine::GameObject* GetUnderUI(UIType type);
    // The layer object of that name under the root canvas, created when missing; none (logged) when
    // there is no root canvas or the name is no layer.
    engine::GameObject* GetUILayer(std::string_view order);
    // Destroys and forgets every open screen except the one of type.
    void ClearOtherUI(UIType type);
    // HideUI for every open screen except the loading screen.
    void RemoveAllUI();
    void ClearAllCommonUI();
    void ClearAllUnderUseUI();
    // Removes the "ShowUI" / "HideUI" listeners.
    void Clear();

    // Open operations of the screen types; each loads its template and registers the arrival under
    // its type (ShowCoinUI under purchase).
    //
    // The battle's screens: their components belong to the battle, which gives them through setUp
    // (run on arrival after the screen is stretched, before it is registered). finalrank and danui
    // are not registered (each request gives one more popup, which closes itself).
    void ShowLoadingUI(ObjectAction setUp = nullptr);
    void ShowFastFightUI(ObjectAction setUp = nullptr);
    // The free-mode death screen. killerName: the killer's name as the battle has it at call time,
    // none when the killer has left the room (kLeftKillerName stands in). text: the kill line, or
    // empty for "你被 <color=#ff0000ff>" + name + "</color> 击败了", the name escaped so it shows
    // as it stands and cannot add markup. On arrival (stretched) rewardCoin is credited to the
    // player's coins, then setUp fills the screen's own component with the content, then it is
    // registered. With a live result screen it is only activated again and logged: nothing is
    // credited and setUp does not run.
    struct ResultContent {
        std::string awardText;  // rewardCoin in decimal
        std::string killText;   // rich text
    };
    using ResultSetUp = std::function<void(engine::GameObject*, const ResultContent&)>;
    static constexpr const char* kLeftKillerName = "已离开的玩家";
    void ShowResultUI(std::optional<std::string> killerName, std::string text, std::int64_t rewardCoin,
                      ResultSetUp setUp);
    // The kill line of the death screen (see ShowResultUI).
    static std::string KillText(const std::optional<std::string>& killerName, const std::string& text);
    void ShowTimeResultUI(ObjectAction setUp);
    void ShowFinalRankUI(ObjectAction setUp);
    void ShowDanUI(ObjectAction setUp);

    void LoadingLoginUI(std::function<void()> action);
    void ShowTouchUI();
    void ShowMainUI(std::function<void()> action = nullptr);
    void ShowSettingUI();
    void ShowRankUI();
    void ShowNoticeUI();
    // entryUI: the name of the screen the profile was opened from, none for the own profile.
    void ShowUserInfoUI(std::optional<std::string> entryUI, std::function<void()> action = nullptr);
    void ShowSigninUI();
    void ShowWishingUI();
    void ShowEmailUI();
    void ShowFirstRechage();
    void ShowFirstSale();
    void ShowShopUI();
    void ShowPackUI();
    void ShowSocialUI();
    void ShowPurchaseUI();
    void ShowCoinUI();
    // forType: the screen the balance bar is placed for.
    void ShowDiamondBar(UIType forType);
    void ShowUpdateUI();
    void ShowMiniChatUI();
    // partner: the private-chat partner's uid, none for the world chat.
    void ShowChatUI(std::optional<std::int64_t> partner);
    void ShowTreasureUI();
    void ShowGuides();
    void ShowDescription();
    void ShowDanReward();
    void ShowShare();
    void ShowShareTips();

    // The shared dialogs (components in ui/Dialogs.h).
    //
    // The rising tips text; shown again while it rises, only the text changes.
    void ShowTipsUI(std::string text);
    // The toast: 24 x L + 45 by 45 canvas pixels for L UTF-16 units of str; rises like the tips.
    // trans is not used.
    void ShowToastUI(std::string str, engine::Transform* trans = nullptr);
    // The one-button box. The button text changes only when given; the action is replaced by the
    // given one (cleared when none is given). The button hides the box, then runs the action.
    void ShowTipsOneUI(std::string text, std::optional<std::string> btntext = std::nullopt,
                       std::function<void()> btnaction = nullptr);
    // The two-button box: texts and actions replaced in place; each button hides the box, then
    // runs its action (none: it only closes).
    void ShowTipsTwoUi(std::string text, std::string ltext, std::function<void()> laction, std::string rtext,
                       std::function<void()> raction);
    // The notification ticker's bar at anchored position (0, 230), with its NotificationController
    // (added when the template has none). Once the ticker runs, a further call only asks it to run
    // the queue: its bar shows while a text scrolls and hides between texts.
    void ShowNotificationUI();
    // The currency-shortage popup under trans (destroyed when trans is gone on arrival): isDiamond
    // true for diamonds, false for coins; its panel "Shortage" grows from 0.7 to full size in 0.3 s.
    void ShowShortageTips(engine::Transform* trans, bool isDiamond);
    // The items-obtained popup with list and the end callback (run when the popup is closed). While
    // one is loading or open, later requests wait and open one after the other as each closes; a
    // template that does not arrive still runs the request's callback.
    using ItemList = std::shared_ptr<std::vector<std::shared_ptr<SprotoType::Item>>>;
    void ShowObtain(ItemList list, std::function<void()> endcallback = nullptr);
    // The open popup went away: the next waiting request opens.
    void ObtainGone();
    std::size_t ObtainWaiting() const { return m_ObtainQueue.size(); }
    // Busy indicator: true for one more outstanding request, false for one less. `type` (a message
    // type, may be empty) only feeds log lines. Requests made before the indicator first exists
    // are counted one by one; once it exists a show makes it visible with the count left as it
    // was. The count never goes below 0.
    void ShowBusyingUI(bool isshow, std::string_view type = {});
    // The indicator destroyed itself after its safety wait: forgotten (a later show loads a new
    // one), and counted as one hide.
    void BusyingClosedItself();
    int BusyCount() const { return busyconference; }
    bool BusyLoading() const { return isBusying; }

    // A screen point (pixels) in root-canvas units. The scale is taken from the root canvas's
    // scaler on the first call, blending width and height ratios linearly by its match weight, and
    // kept for later calls even when the screen size changes; (vec unchanged while there is no
    // scaler yet).
    engine::Vector2 ScreenToCanvasPointer(engine::Vector2 vec);

    // Popups loaded by path under a caller's object (in no screen table; they close themselves).
    // Each arrives as a child of the given transform keeping its world position, at local scale 1;
    // one whose parent is gone on arrival is destroyed.
    //
    // The wishing wave effect: at local position (306, -266, -100), gone 5 s (game time) later.
    void ShowWave(engine::Transform* transform);
    // The fragment-converted popup: the fragment's picture from the sprite at path, the count of
    // addNum diamonds in its label; its confirm button runs action (when given), then destroys it.
    // text, when given, replaces the diamonds wording (a conversion credited in coins says so).
    void ShowFullTips(int addNum, std::string path, engine::Transform* trans,
                      std::function<void()> action = nullptr, std::string text = {});
    // The gift view (at local position 0) and the task item: the new object when the loader completed
    // within the call, else none (it is still placed when it arrives). The callback form hands it
    // over on arrival, also when that is later.
    engine::GameObject* CreateGiftView(engine::Transform* transform);
    void CreateGiftView(engine::Transform* transform, ObjectAction arrived);
    engine::GameObject* CreateTaskItem(engine::Transform* transform);

    // Battle info panels, one per actor uid (template "FightUI/InfoPanel", layer "actorinfo").
    using ActorPanels = std::map<std::int64_t, engine::Ref<engine::GameObject>>;
    ActorPanels& ActorInfoUI() { return m_ActorInfoUI; }
    void SetActorInfoUI(ActorPanels panels) { m_ActorInfoUI = std::move(panels); }
    // Hands the live panel of uid to action. Without one: with create false, action gets none;
    // otherwise one panel is loaded for the uid (requests made while it loads wait for it and get
    // the same panel, in order) and handed over on arrival. An entry whose panel is gone is
    // dropped first.
    void GetActorInfoPanel(std::int64_t uid, ObjectAction action, bool create = true);
    // Destroys and forgets the uid's panel; a panel still loading for it is dropped on arrival.
    void RemoveActorInfoPanel(std::int64_t uid);
    // The same for every uid.
    void RemoveAllActorInfoPanel();
    // Deactivates the uid's panel; it stays for reuse.
    void HideActorInfoUI(std::int64_t uid);

    // The screen table (41 entries; tipspop and shortage have none) and the layer order.
    const std::map<UIType, UIInfo>& ScreenTable() const { return m_UIInfo; }
    const std::map<std::string, int, std::less<>>& OrderDic() const { return m_OrderDic; }
    // "Prefabs/UI/" + name + ".prefab" of a type with a table entry; empty otherwise.
    std::string TemplatePath(UIType type) const;

private:
    UIManager();

    // Loads a popup by path under parent (see ShowWave); setUp runs on it once placed.
    void LoadUnder(const std::string& path, engine::Transform* parent, ObjectAction setUp);
    // Drops the entries of a table whose object is gone.
    static void Purge(std::map<UIType, engine::Ref<engine::GameObject>>& table);
    // Opens an ordinary screen: stretches it when asked, runs setUp, registers it under key.
    void OpenScreen(UIType type, bool stretch, ObjectAction setUp = nullptr);
    void OpenScreen(UIType type, UIType key, bool stretch, ObjectAction setUp);
    void OpenBattleScreen(UIType type, bool registered, ObjectAction setUp);

    std::map<std::string, int, std::less<>> m_OrderDic;
    std::map<UIType, UIInfo> m_UIInfo;
    std::map<UIType, engine::Ref<engine::GameObject>> m_CommonUIDic;
    std::map<UIType, engine::Ref<engine::GameObject>> m_UnderUIDic;
    UIType m_CurrentUI = UIType::tips;
    // Requests for a reusable dialog whose template is loading, per type, in request order.
    std::map<UIType, std::vector<ObjectAction>> m_PendingCommon;
    void OpenObtain(ItemList list, std::function<void()> endcallback);
    std::vector<std::pair<ItemList, std::function<void()>>> m_ObtainQueue;
    bool m_ObtainLoading = false;
    std::optional<float> m_UIScaleFactor;
    ActorPanels m_ActorInfoUI;
    // Panel loads under way per uid: the load's number and the requests waiting for it.
    struct PanelLoad {
        std::uint64_t id = 0;
        std::vector<ObjectAction> waiting;
    };
    std::map<std::int64_t, PanelLoad> m_PanelLoads;
    std::uint64_t m_NextPanelLoad = 0;
    bool isBusying = false;  // the indicator's template is loading
    int busyconference = 0;  // the busy count
};
