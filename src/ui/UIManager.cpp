/*
 * Opens, tracks and closes the game's UI screens, dialogs and per-actor panels, all built from
 * prefabs that LoadManager delivers through callbacks. ShowUI turns an event into a Show method.
 * That method goes through OpenScreen or OpenBattleScreen to CreateUIByName, which loads the
 * template, rejects a duplicate, and puts the object into its layer under the root canvas. Screens
 * are held in m_UnderUIDic and are destroyed on closing, while shared dialogs stay in
 * m_CommonUIDic and are reused; actor panels have their own table keyed by uid. Objects can vanish
 * during a load or by other means, so callbacks hold Ref handles and test them before use. Small
 * popups take a separate path, LoadUnder, which attaches them to a caller's transform and records
 * them in no table.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "ui/BarPlacement.h"
#include "ui/Dialogs.h"
#include "ui/NoticeController.h"
#include "ui/NotificationController.h"
#include "ui/ObtainController.h"
#include "ui/ShortageUIMethod.h"
#include "ui/TopUpWindow.h"

namespace {

int TypeValue(UIType type) {
    return static_cast<int>(type);
}

// Offsets min and max (0, 0): the screen covers its anchors' span.
void StretchOffsets(engine::GameObject& object) {
    // An object without a RectTransform is left as it is. The offsets are measured from the
    // anchors, so zero on both fills the parent only when the anchors themselves span it.
    if (engine::RectTransform* rect = engine::GetRectTransform(object)) {
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
    }
}

}  // namespace

// The instance is created on first use and never deleted, so no destructor takes its event
// listeners away; Clear does that.
UIManager& UIManager::GetInstance() {
    static UIManager* instance = new UIManager();  // lives for the run
    return *instance;
}

UIManager::UIManager() {
    // The numbers rank the layers from back to front. GetUILayer uses them for the sibling index
    // and for the z position, so a new layer needs an entry here before any template can name it.
    m_OrderDic = {{UIOrder::actorinfo, 0}, {UIOrder::normal, 1}, {UIOrder::popup, 2},
                  {UIOrder::loading, 3},   {UIOrder::warn, 4},   {UIOrder::topside, 5}};
    const auto add = [this](UIType type, const char* name, const char* order) {
        // emplace keeps the first entry for a type, so adding the same type twice would leave the
        // later line without effect.
        m_UIInfo.emplace(type, UIInfo(name, order));
    };
    add(UIType::tips, "Common/TipsUI", UIOrder::topside);
    add(UIType::tipsone, "Common/TipsOneUI", UIOrder::warn);
    add(UIType::tipstwo, "Common/TipsTwoUI", UIOrder::warn);
    add(UIType::toast, "UserInfo/toast", UIOrder::topside);
    add(UIType::notification, "Common/Notification", UIOrder::topside);
    add(UIType::busying, "Busying/BusyingUI", UIOrder::topside);
    add(UIType::loading, "Load/Loading", UIOrder::loading);
    add(UIType::login, "Login/LoginUI", UIOrder::normal);
    add(UIType::touchlayer, "TouchLayer", UIOrder::normal);
    add(UIType::main, "MainUI", UIOrder::normal);
    add(UIType::setting, "Setting/SettingUI", UIOrder::normal);
    add(UIType::rank, "Rank/RankUI", UIOrder::normal);
    add(UIType::notice, "Notice/NoticeUI", UIOrder::loading);
    add(UIType::userinfo, "UserInfo/UserInfoUI", UIOrder::normal);
    add(UIType::signin, "SignIn/SignInOfWeekUI", UIOrder::normal);
    add(UIType::wishing, "Wishing/WishingUI", UIOrder::normal);
    add(UIType::email, "Email/EmailUI", UIOrder::normal);
    add(UIType::recharge, "FirstRecharge/FirstRechargeUI", UIOrder::normal);
    add(UIType::firstsale, "FirstSale/FirstSaleUI", UIOrder::normal);
    add(UIType::fastfightui, "FightUI/FastFightUI", UIOrder::normal);
    add(UIType::actorinfo, "FightUI/InfoPanel", UIOrder::actorinfo);
    add(UIType::fightresult, "FightUI/FastResultUI", UIOrder::normal);
    add(UIType::timeresult, "FightUI/FightTimeModeUI", UIOrder::normal);
    add(UIType::finalrank, "FightUI/FinalRankUI", UIOrder::popup);
    add(UIType::danui, "FightUI/DanUI", UIOrder::popup);
    add(UIType::shop, "Shop/ShopUI", UIOrder::normal);
    add(UIType::pack, "Pack/PackUI", UIOrder::normal);
    add(UIType::social, "Social/SocialUI", UIOrder::normal);
    add(UIType::purchase, "Shop/PurchaseUI", UIOrder::normal);
    // Shares its template with purchase: both are one window opened on different tabs.
    // CreateUIByName therefore also maps coin to the purchase key, so the two count as the same
    // open screen.
    add(UIType::coin, "Shop/PurchaseUI", UIOrder::normal);
    add(UIType::diamondbar, "Shop/DiamondBar", UIOrder::normal);
    add(UIType::update, "Update/UpdateUI", UIOrder::normal);
    add(UIType::minichat, "Chat/MiniChatUI", UIOrder::normal);
    add(UIType::chat, "Chat/ChatUI", UIOrder::normal);
    add(UIType::treasure, "Treasure/TreasureUI", UIOrder::normal);
    add(UIType::obtain, "SignIn/Obtain", UIOrder::normal);
    add(UIType::guide, "Guide/GuideUI", UIOrder::normal);
    add(UIType::desciption, "Description/DescriptionUI", UIOrder::normal);
    add(UIType::danreward, "Rank/RankRewardUI", UIOrder::normal);
    add(UIType::share, "Share/ShareUI", UIOrder::popup);
    add(UIType::sharetips, "Share/ShareTipsUI", UIOrder::popup);

    // From here on other code can open and close screens by dispatching these events, without
    // calling the manager. Clear takes off the same two object-and-method pairs, so a listener
    // added here needs its counterpart there.
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::AddEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

// Builds the path in the shared GlobalData::StrBuff and returns a copy, so the result stays valid
// when the buffer is next reused. For tips it gives Prefabs/UI/Common/TipsUI.prefab; an
// unregistered type gives an empty string.
std::string UIManager::TemplatePath(UIType type) const {
    const auto found = m_UIInfo.find(type);
    if (found == m_UIInfo.end())
        return {};
    std::string& buffer = GlobalData::StrBuff;
    buffer.clear();
    buffer.append("Prefabs/UI/").append(found->second.name).append(".prefab");
    return buffer;
}

// Drops entries whose object has been destroyed elsewhere. Without this a dead entry would still
// satisfy contains() in CreateUIByName, and the screen could not be opened again.
void UIManager::Purge(std::map<UIType, engine::Ref<engine::GameObject>>& table) {
    std::erase_if(table, [](const auto& entry) { return !entry.second; });
}

// Finds the layer by name among the canvas's direct children and creates it on first need. Returns
// null, after logging, for a name missing from m_OrderDic or when there is no root canvas, so
// callers must test the result.
engine::GameObject* UIManager::GetUILayer(std::string_view order) {
    const auto layerOrder = m_OrderDic.find(order);
    if (layerOrder == m_OrderDic.end()) {
        engine::Log::Error(fmt::format("UIManager: \"{}\" is no layer", order));
        return nullptr;
    }
    engine::Canvas* canvas = GlobalManager::GetUICanvas();
    if (canvas == nullptr) {
        engine::Log::Error(fmt::format("UIManager: no root canvas \"Canvas\" for the layer \"{}\"", order));
        return nullptr;
    }
    engine::Transform& root = canvas->GetTransform();
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (child->GetGameObject().Name() == order)
            return &child->GetGameObject();
    }

    engine::GameObject* layer = engine::GameObject::Create(std::string(order), &root);
    auto* rect = layer->AddComponent<engine::RectTransform>();
    // Anchors at the two opposite corners, together with the zero offsets set below, make the
    // layer cover the whole canvas and follow its size.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    // Below every layer of a higher order: the index counts the layers of a lower one.
    std::size_t index = 0;
    // The new layer is already a child here but does not count itself, since its rank is not lower
    // than its own. Children that are no layers are skipped. With actorinfo (0), normal (1) and
    // loading (3) present, a new popup layer (2) gets index 2 and lands just before loading.
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        const auto other = m_OrderDic.find(root.GetChild(i)->GetGameObject().Name());
        if (other != m_OrderDic.end() && other->second < layerOrder->second)
            ++index;
    }
    rect->SetSiblingIndex(index);
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, 0.0f});
    // The layer's rank doubles as its z, so popup sits at z 2 and topside at z 5.
    rect->SetAnchoredPosition3D({0.0f, 0.0f, static_cast<float>(layerOrder->second)});
    rect->SetLocalScale({1.0f, 1.0f, 1.0f});
    layer->SetLayer(engine::Layers::NameToLayer("UI"));
    return layer;
}

// Loads the template of a type and hands the placed object to action. The failed callback runs
// when the type has no template or when no object arrives. When an object does arrive but is
// destroyed here as a duplicate or for want of a layer, neither callback runs. Recording the
// object in a table is left to action.
void UIManager::CreateUIByName(UIType type, ObjectAction action, std::function<void()> failed) {
    const auto entry = m_UIInfo.find(type);
    if (entry == m_UIInfo.end()) {
        engine::Log::Error(fmt::format("UIManager: the screen type {} has no template", TypeValue(type)));
        if (failed)
            failed();
        return;
    }
    // Held as a Ref because the layer may be destroyed before the template arrives; the callback
    // then sees an empty handle and looks the layer up again by the copied order name.
    engine::Ref<engine::GameObject> layer = GetUILayer(entry->second.order);
    const std::string order = entry->second.order;
    const std::string path = TemplatePath(type);
    // The key for the duplicate test below. Opening coin while purchase is open finds the purchase
    // entry, so the new copy is destroyed and the open window stays on its current tab.
    const UIType key = type == UIType::coin ? UIType::purchase : type;
    LoadManager::CreateInstanceAutoRelease(
        path, [this, key, layer, order, path, action = std::move(action),
               failed = std::move(failed)](engine::GameObject* object) mutable {
            if (object == nullptr) {
                engine::Log::Error(fmt::format("UIManager: no screen arrived for {}", path));
                if (failed)
                    failed();
                return;
            }
            // Purging comes before the duplicate test, so that an entry left by a destroyed screen
            // does not cause the fresh object to be thrown away.
            Purge(m_UnderUIDic);
            Purge(m_CommonUIDic);
            // The test runs on arrival, not at the request: two quick requests for one screen may
            // both load, and the first to be registered wins. It relies on action having put the
            // object into a table.
            if (m_UnderUIDic.contains(key) || m_CommonUIDic.contains(key)) {
                engine::Object::Destroy(object);
                return;
            }
            if (!layer)
                layer = GetUILayer(order);  // the canvas or the layer went away while it loaded
            if (!layer) {
                engine::Log::Error(
                    fmt::format("UIManager: {} arrived without a layer to go into; destroyed", path));
                engine::Object::Destroy(object);
                return;
            }
            engine::Transform& transform = object->GetTransform();
            // The false argument drops the world position instead of keeping it; the local
            // position and scale are then set outright, so the screen starts at its layer's origin
            // at full size.
            transform.SetParent(&layer->GetTransform(), false);
            transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
            transform.SetLocalScale({1.0f, 1.0f, 1.0f});
            if (action)
                action(object);
        });
}

// Runs action on the one shared dialog of a type, loading it if needed. A held dialog gets the
// action before this call returns; during a load the action is queued, and the queue runs in
// request order on arrival. Since the dialog is reused, an action must set whatever an earlier
// caller may have changed.
void UIManager::GetCommonUI(UIType type, ObjectAction action) {
    Purge(m_CommonUIDic);
    if (const auto held = m_CommonUIDic.find(type); held != m_CommonUIDic.end()) {
        if (action)
            action(held->second.Get());
        return;
    }
    // An entry in m_PendingCommon means that a load is under way, so a second request joins it
    // instead of loading a second copy, which CreateUIByName would destroy along with its action.
    if (const auto loading = m_PendingCommon.find(type); loading != m_PendingCommon.end()) {
        loading->second.push_back(std::move(action));
        return;
    }
    // Queued before the load starts, so that an arrival inside the CreateUIByName call already
    // finds this action waiting.
    m_PendingCommon[type].push_back(std::move(action));
    CreateUIByName(
        type,
        [this, type](engine::GameObject* object) {
            m_CommonUIDic[type] = object;
            // The dialog is registered and the queue is taken out before anything runs. An action
            // that asks for the same dialog again then finds it held, and does not append to a
            // list that is being walked.
            const std::vector<ObjectAction> waiting = std::move(m_PendingCommon[type]);
            m_PendingCommon.erase(type);
            // One of the actions may destroy the dialog; the handle then turns empty and the
            // remaining actions are skipped.
            engine::Ref<engine::GameObject> dialog(object);
            for (const ObjectAction& run : waiting) {
                if (run && dialog)
                    run(dialog.Get());
            }
        },
        [this, type] { m_PendingCommon.erase(type); });
}

// Looks without loading. Null means that the dialog was never loaded or has been destroyed since;
// a hidden dialog is still returned.
engine::GameObject* UIManager::VerifyCommonUI(UIType type) {
    const auto held = m_CommonUIDic.find(type);
    return held == m_CommonUIDic.end() ? nullptr : held->second.Get();
}

engine::GameObject* UIManager::GetUnderUI(UIType type) {
    const auto held = m_UnderUIDic.find(type);
    return held == m_UnderUIDic.end() ? nullptr : held->second.Get();
}

void UIManager::HideCommonUI(UIType type) {
    if (engine::GameObject* dialog = VerifyCommonUI(type))
        dialog->SetActive(false);
}

// Expects the key under which the screen was registered: the coin window is held under purchase. A
// type that is not open is ignored.
void UIManager::RemoveUnderByType(UIType type) {
    const auto held = m_UnderUIDic.find(type);
    if (held == m_UnderUIDic.end())
        return;
    engine::Object::Destroy(held->second.Get());
    m_UnderUIDic.erase(held);
}

// The four listed dialogs are only deactivated, so the next GetCommonUI can reuse them without a
// load. Other types are taken as screens and destroyed. Unused assets are unloaded after either
// path, even if nothing was open.
void UIManager::HideUI(UIType type) {
    switch (type) {
        case UIType::tips:
        case UIType::tipsone:
        case UIType::tipstwo:
        case UIType::notification:
            HideCommonUI(type);
            break;
        default:
            RemoveUnderByType(type);
            break;
    }
    engine::AssetBundle::UnloadUnusedAssets();
}

// Destroys the registered screens except the one given, the loading screen included. Unlike
// RemoveAllUI it unloads no assets.
void UIManager::ClearOtherUI(UIType type) {
    for (auto it = m_UnderUIDic.begin(); it != m_UnderUIDic.end();) {
        if (it->first == type) {
            ++it;
            continue;
        }
        engine::Object::Destroy(it->second.Get());
        // erase returns the next valid iterator; advancing the erased one would be undefined
        // behaviour.
        it = m_UnderUIDic.erase(it);
    }
}

void UIManager::RemoveAllUI() {
    // The keys are copied first because HideUI erases from m_UnderUIDic, which would invalidate
    // the iterator of a loop over the map itself. The loading screen is left out and so stays up
    // while the others go.
    std::vector<UIType> keys;
    for (const auto& [key, object] : m_UnderUIDic) {
        if (key != UIType::loading)
            keys.push_back(key);
    }
    for (UIType key : keys)
        HideUI(key);
}

// Destroys the dialogs themselves, where HideUI merely hides some of them. Requests still waiting
// in m_PendingCommon are untouched, and their dialog is registered anew when it arrives.
void UIManager::ClearAllCommonUI() {
    for (auto& [key, object] : m_CommonUIDic)
        engine::Object::Destroy(object.Get());
    m_CommonUIDic.clear();
}

// Takes the loading screen too, which RemoveAllUI spares.
void UIManager::ClearAllUnderUseUI() {
    for (auto& [key, object] : m_UnderUIDic)
        engine::Object::Destroy(object.Get());
    m_UnderUIDic.clear();
}

// Undoes just the event registration of the constructor. Open screens and the tables stay as they
// are; the ClearAll methods and RemoveAllUI deal with those.
void UIManager::Clear() {
    EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, EventListener(this, &UIManager::ShowUI));
    EventsDispatcher::RemoveEventListener(NormalEvent::HideUI, EventListener(this, &UIManager::HideUI));
}

// The entry point for the ShowUI event. The payload in obj is read for userinfo, diamondbar and
// chat, and ignored for the other types. any_cast matches the exact type, with no conversion: a
// plain int for chat or a string literal for userinfo counts as the wrong payload.
void UIManager::ShowUI(UIType type, std::any obj) {
    const auto entry = m_UIInfo.find(type);
    if (entry == m_UIInfo.end()) {
        engine::Log::Error(fmt::format("ShowUI: the screen type {} has no screen; ignored", TypeValue(type)));
        return;
    }
    // Tracks the latest request for the normal layer, set at once and not when the template
    // arrives. A screen from another layer, such as share in popup, leaves it alone.
    if (entry->second.order == UIOrder::normal)
        m_CurrentUI = type;
    // A payload of the wrong type: logged, nothing opens.
    const auto wrongPayload = [type](const char* expected) {
        engine::Log::Error(fmt::format("ShowUI: the screen type {} takes {} as its payload; ignored",
                                       TypeValue(type), expected));
    };
    switch (type) {
        case UIType::login:
            LoadingLoginUI(nullptr);
            break;
        case UIType::main:
            ShowMainUI(nullptr);
            break;
        case UIType::userinfo:
            // An empty payload is a valid request here and differs from a wrong one: it opens the
            // screen with no opener's name.
            if (!obj.has_value())
                ShowUserInfoUI(std::nullopt);
            else if (const auto* entryUI = std::any_cast<std::string>(&obj))
                ShowUserInfoUI(*entryUI);
            else
                wrongPayload("a screen name or nothing");
            break;
        case UIType::diamondbar:
            if (const auto* forType = std::any_cast<UIType>(&obj))
                ShowDiamondBar(*forType);
            else
                wrongPayload("a screen type");
            break;
        case UIType::chat:
            if (!obj.has_value())
                ShowChatUI(std::nullopt);
            else if (const auto* partner = std::any_cast<std::int64_t>(&obj))
                ShowChatUI(*partner);
            else
                wrongPayload("a 64-bit uid or nothing");
            break;
        case UIType::setting:
            ShowSettingUI();
            break;
        case UIType::rank:
            ShowRankUI();
            break;
        case UIType::notice:
            ShowNoticeUI();
            break;
        case UIType::signin:
            ShowSigninUI();
            break;
        case UIType::wishing:
            ShowWishingUI();
            break;
        case UIType::email:
            ShowEmailUI();
            break;
        case UIType::recharge:
            ShowFirstRechage();
            break;
        case UIType::firstsale:
            ShowFirstSale();
            break;
        case UIType::shop:
            ShowShopUI();
            break;
        case UIType::pack:
            ShowPackUI();
            break;
        case UIType::social:
            ShowSocialUI();
            break;
        case UIType::purchase:
            ShowPurchaseUI();
            break;
        case UIType::coin:
            ShowCoinUI();
            break;
        case UIType::update:
            ShowUpdateUI();
            break;
        case UIType::minichat:
            ShowMiniChatUI();
            break;
        case UIType::treasure:
            ShowTreasureUI();
            break;
        case UIType::guide:
            ShowGuides();
            break;
        case UIType::desciption:
            ShowDescription();
            break;
        case UIType::danreward:
            ShowDanReward();
            break;
        case UIType::share:
            ShowShare();
            break;
        case UIType::sharetips:
            ShowShareTips();
            break;
        default:
            break;  // the dialogs, loading, touch layer, battle screens and obtain open by direct calls
    }
}

void UIManager::OpenScreen(UIType type, bool stretch, ObjectAction setUp) {
    OpenScreen(type, type, stretch, std::move(setUp));
}

// Loads the template of type but registers the screen under key; the two differ only for the coin
// window. The object is registered before setUp runs, so a setUp that calls ClearOtherUI finds the
// new screen in the table under its key and keeps it.
void UIManager::OpenScreen(UIType type, UIType key, bool stretch, ObjectAction setUp) {
    CreateUIByName(type, [this, key, stretch, setUp = std::move(setUp)](engine::GameObject* object) {
        if (stretch)
            StretchOffsets(*object);
        m_UnderUIDic[key] = object;
        if (setUp)
            setUp(object);
    });
}

// Differs from OpenScreen in its order: setUp runs first and the screen is registered afterwards,
// if it still exists. With registered false it enters no table, so HideUI and the clearing methods
// do not reach it, and closing it is up to its opener.
void UIManager::OpenBattleScreen(UIType type, bool registered, ObjectAction setUp) {
    CreateUIByName(type, [this, type, registered, setUp = std::move(setUp)](engine::GameObject* object) {
        StretchOffsets(*object);
        engine::Ref<engine::GameObject> screen(object);
        if (setUp)
            setUp(object);
        // setUp may have destroyed the screen; the handle is tested so that no dead entry goes
        // into the table.
        if (registered && screen)
            m_UnderUIDic[type] = screen;
    });
}

void UIManager::ShowLoadingUI(ObjectAction setUp) {
    OpenBattleScreen(UIType::loading, true, std::move(setUp));
}

void UIManager::ShowFastFightUI(ObjectAction setUp) {
    OpenBattleScreen(UIType::fastfightui, true, std::move(setUp));
}

// A ready-made text wins over the killer's name. Otherwise the name is placed in red inside the
// sentence, and kLeftKillerName stands in when there is none. The name is escaped so that tag
// characters in it appear as text instead of changing the formatting.
std::string UIManager::KillText(const std::optional<std::string>& killerName, const std::string& text) {
    if (!text.empty())
        return text;
    return "你被 <color=#ff0000ff>" + engine::RichText::Escape(killerName.value_or(kLeftKillerName)) +
           "</color> 击败了";
}

void UIManager::ShowResultUI(std::optional<std::string> killerName, std::string text, std::int64_t rewardCoin,
                             ResultSetUp setUp) {
    // An open result screen is just brought back to view. Returning here also keeps the coins from
    // being credited a second time for the same screen.
    if (engine::GameObject* open = GetUnderUI(UIType::fightresult)) {
        open->SetActive(true);
        engine::Log::Error("fight result ui is exist，this is abnormal");
        return;
    }
    if (!killerName && text.empty())
        engine::Log::Warning("ShowResultUI: the killer has left the room; the kill line names nobody");
    // The texts are built now and moved into the callback, so they do not depend on what the
    // caller does while the template loads.
    ResultContent content{std::to_string(rewardCoin), KillText(killerName, text)};
    OpenBattleScreen(
        UIType::fightresult, true,
        [rewardCoin, content = std::move(content), setUp = std::move(setUp)](engine::GameObject* screen) {
            UserData& user = UserData::GetInstance();
            // Credited when the screen arrives and before setUp runs, so setUp already reads the
            // new balance: 100 coins and a reward of 30 give 130.
            user.SetCoin(user.Coin() + rewardCoin);
            if (setUp)
                setUp(screen, content);
        });
}

void UIManager::ShowTimeResultUI(ObjectAction setUp) {
    OpenBattleScreen(UIType::timeresult, true, std::move(setUp));
}

// Left unregistered, as is ShowDanUI: RemoveAllUI and ClearOtherUI pass over both of them.
void UIManager::ShowFinalRankUI(ObjectAction setUp) {
    OpenBattleScreen(UIType::finalrank, false, std::move(setUp));
}

void UIManager::ShowDanUI(ObjectAction setUp) {
    OpenBattleScreen(UIType::danui, false, std::move(setUp));
}

void UIManager::LoadingLoginUI(std::function<void()> action) {
    OpenScreen(UIType::login, true, [this, action = std::move(action)](engine::GameObject*) {
        // The other screens go only once login has arrived, so the old picture stays visible
        // during the load. The caller's action runs last, when login is the one registered screen
        // left. ShowMainUI follows the same order.
        ClearOtherUI(UIType::login);
        if (action)
            action();
    });
}

void UIManager::ShowTouchUI() {
    OpenScreen(UIType::touchlayer, true);
}

void UIManager::ShowMainUI(std::function<void()> action) {
    OpenScreen(UIType::main, true, [this, action = std::move(action)](engine::GameObject*) {
        ClearOtherUI(UIType::main);
        if (action)
            action();
    });
}

void UIManager::ShowSettingUI() {
    OpenScreen(UIType::setting, true);
}

void UIManager::ShowRankUI() {
    OpenScreen(UIType::rank, true);
}

void UIManager::ShowNoticeUI() {
    OpenScreen(UIType::notice, true,
               [](engine::GameObject* screen) { screen->AddComponent<NoticeController>(); });
}

void UIManager::ShowUserInfoUI(std::optional<std::string> entryUI, std::function<void()> action) {
    OpenScreen(UIType::userinfo, true, [entryUI, action = std::move(action)](engine::GameObject* screen) {
        if (entryUI)  // the profile screen's component takes the opener's name (it is then not the own)
            screen->SendMessage("SetEntryUI", *entryUI);
        if (action)
            action();
    });
}

void UIManager::ShowSigninUI() {
    OpenScreen(UIType::signin, true);
}

void UIManager::ShowWishingUI() {
    OpenScreen(UIType::wishing, true);
}

void UIManager::ShowEmailUI() {
    OpenScreen(UIType::email, true);
}

void UIManager::ShowFirstRechage() {
    OpenScreen(UIType::recharge, true);
}

void UIManager::ShowFirstSale() {
    OpenScreen(UIType::firstsale, false);
}

void UIManager::ShowShopUI() {
    OpenScreen(UIType::shop, true);
}

void UIManager::ShowPackUI() {
    OpenScreen(UIType::pack, true);
}

void UIManager::ShowSocialUI() {
    OpenScreen(UIType::social, true);
}

namespace {

// Makes the setup that both top-up entries share. The flag is set before UpdateUI so that the
// refresh already works with the chosen tab; a window without the interface opens unchanged.
UIManager::ObjectAction ChooseTopUpTab(bool isShowCoin) {
    return [isShowCoin](engine::GameObject* object) {
        if (auto* window = object->GetComponent<ITopUpWindow>()) {
            window->SetIsShowCoin(isShowCoin);
            window->UpdateUI();
        }
    };
}

}  // namespace

void UIManager::ShowPurchaseUI() {
    OpenScreen(UIType::purchase, UIType::purchase, true, ChooseTopUpTab(false));
}

void UIManager::ShowCoinUI() {
    // Loaded as coin, registered as purchase: HideUI with purchase therefore closes the window
    // whichever way it was opened.
    OpenScreen(UIType::coin, UIType::purchase, true, ChooseTopUpTab(true));
}

void UIManager::ShowDiamondBar(UIType forType) {
    // Passes false for stretch because the setup does its own placing: SetBarPos first, then the
    // position, and the offsets as the last step.
    OpenScreen(UIType::diamondbar, false, [forType](engine::GameObject* object) {
        if (auto* bar = object->GetComponent<IBarPlacement>())
            bar->SetBarPos(forType);
        object->GetTransform().SetLocalPosition({34.0f, -49.0f, 0.0f});
        StretchOffsets(*object);
    });
}

void UIManager::ShowUpdateUI() {
    OpenScreen(UIType::update, false, [](engine::GameObject* object) {
        object->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        StretchOffsets(*object);
    });
}

void UIManager::ShowMiniChatUI() {
    OpenScreen(UIType::minichat, false, [](engine::GameObject* object) {
        if (engine::RectTransform* rect = engine::GetRectTransform(*object))
            rect->SetAnchoredPosition({0.0f, 0.0f});
    });
}

void UIManager::ShowChatUI(std::optional<std::int64_t> partner) {
    OpenScreen(UIType::chat, true, [partner](engine::GameObject* object) {
        // The uid travels as decimal text, so the receiver has to turn it back into a number.
        if (partner)  // before the window starts: it opens on that conversation
            object->SendMessage("OpenOnPartner", std::to_string(*partner));
    });
}

void UIManager::ShowTreasureUI() {
    OpenScreen(UIType::treasure, true);
}

void UIManager::ShowGuides() {
    OpenScreen(UIType::guide, false);
}

void UIManager::ShowDescription() {
    OpenScreen(UIType::desciption, true);
}

void UIManager::ShowDanReward() {
    OpenScreen(UIType::danreward, false);
}

void UIManager::ShowShare() {
    OpenScreen(UIType::share, false);
}

void UIManager::ShowShareTips() {
    OpenScreen(UIType::sharetips, false);
}

// Further calls reuse the same dialog, so a new text replaces the one on show instead of stacking
// a second box.
void UIManager::ShowTipsUI(std::string text) {
    GetCommonUI(UIType::tips, [text = std::move(text)](engine::GameObject* dialog) {
        dialog->SetActive(true);
        if (auto* tips = dialog->GetComponent<TipsController>(); tips && tips->m_Text)
            tips->m_Text->SetText(text);
    });
}

void UIManager::ShowToastUI(std::string str, engine::Transform* trans) {
    (void)trans;
    GetCommonUI(UIType::toast, [str = std::move(str)](engine::GameObject* dialog) {
        dialog->SetActive(true);
        // The width follows the text: 24 per UTF-16 unit plus 45 for the margin, at a fixed height
        // of 45. A text of 2 Chinese characters gives 93, one of 10 Latin letters 285. A character
        // outside the basic plane takes two units and so counts double.
        if (engine::RectTransform* rect = engine::GetRectTransform(*dialog))
            rect->SetSizeDelta({24.0f * static_cast<float>(engine::Utf16Length(str)) + 45.0f, 45.0f});
        if (auto* tips = dialog->GetComponent<TipsController>(); tips && tips->m_Text)
            tips->m_Text->SetText(str);
    });
}

void UIManager::ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                              std::function<void()> btnaction) {
    GetCommonUI(UIType::tipsone, [text = std::move(text), btntext = std::move(btntext),
                                  btnaction = std::move(btnaction)](engine::GameObject* dialog) {
        dialog->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        dialog->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        dialog->SetActive(true);
        auto* box = dialog->GetComponent<TipsOneController>();
        if (box == nullptr) {
            engine::Log::Error("ShowTipsOneUI: the box has no TipsOneController");
            return;
        }
        if (box->m_ShowText)
            box->m_ShowText->SetText(text);
        // Without btntext the label keeps whatever it shows already, since the box is reused
        // between calls.
        if (btntext && box->m_BtnText)
            box->m_BtnText->SetText(*btntext);
        // Assigned even when empty, so that the action of an earlier caller cannot run from this
        // box.
        box->m_BtnAction = btnaction;
    });
}

void UIManager::ShowTipsTwoUi(std::string text, std::string ltext, std::function<void()> laction,
                              std::string rtext, std::function<void()> raction) {
    GetCommonUI(UIType::tipstwo,
                [text = std::move(text), ltext = std::move(ltext), laction = std::move(laction),
                 rtext = std::move(rtext), raction = std::move(raction)](engine::GameObject* dialog) {
                    dialog->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
                    dialog->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                    dialog->SetActive(true);
                    auto* box = dialog->GetComponent<TipsTwoController>();
                    if (box == nullptr) {
                        engine::Log::Error("ShowTipsTwoUi: the box has no TipsTwoController");
                        return;
                    }
                    if (box->m_ShowText)
                        box->m_ShowText->SetText(text);
                    if (box->m_LfBtnText)
                        box->m_LfBtnText->SetText(ltext);
                    if (box->m_RtBtnText)
                        box->m_RtBtnText->SetText(rtext);
                    // Both handlers are replaced on each call, empty ones included, because the
                    // box may still hold those of the previous question.
                    box->LeftBtnClick = laction;
                    box->RightBtnClick = raction;
                });
}

// Handles three states of the bar. A started ticker is only refreshed, one that has not started
// gets its bar shown, and a bar without a ticker is shown and then given one.
void UIManager::ShowNotificationUI() {
    GetCommonUI(UIType::notification, [](engine::GameObject* bar) {
        if (engine::RectTransform* rect = engine::GetRectTransform(*bar))
            rect->SetAnchoredPosition({0.0f, 230.0f});
        auto* ticker = bar->GetComponent<NotificationController>();
        if (ticker != nullptr && ticker->Started()) {
            // A running ticker shows its bar itself while a text scrolls: showing the idle bar
            // would stop it for good (it waits for the bar to hide before the next text).
            ticker->Refresh();
            return;
        }
        bar->SetActive(true);
        if (ticker == nullptr)
            bar->AddComponent<NotificationController>();
    });
}

void UIManager::ShowShortageTips(engine::Transform* trans, bool isDiamond) {
    LoadUnder("Prefabs/UI/Shop/CurrencyShortageUI.prefab", trans, [isDiamond](engine::GameObject* popup) {
        // A template arrives at the canvas's origin, its lower-left corner: kept there, the popup
        // would sit off its caller. It covers its caller instead.
        popup->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        if (auto* method = popup->GetComponent<ShortageUIMethod>())
            method->isDiamond = isDiamond;
        else
            engine::Log::Error("ShowShortageTips: the popup has no ShortageUIMethod");
        // The panel pops from 0.7 to full size over 0.3. The animation is optional: a popup
        // without a child of that name simply appears at its size.
        if (engine::Transform* panel = popup->GetTransform().Find("Shortage"))
            engine::Tweens::Scale(*panel, {1.0f, 1.0f, 1.0f}, 0.3f).From({0.7f, 0.7f, 1.0f});
    });
}

// Counts requests for the busy indicator in busyconference and shows it while some are open;
// isBusying marks a template load under way. Example: two shows during the load make the count 2,
// one hide makes it 1, and the indicator arrives visible. A second hide brings it to 0 and hides
// it. If both hides come before the arrival, it arrives hidden.
void UIManager::ShowBusyingUI(bool isshow, std::string_view type) {
    if (!isshow) {
        if (--busyconference > 0)
            return;
        // A hide without a matching show would leave the count at -1 and swallow the next show;
        // resetting it to 0 keeps the count from going negative.
        busyconference = 0;
        if (engine::GameObject* indicator = VerifyCommonUI(UIType::busying))
            indicator->SetActive(false);
        return;
    }
    ++busyconference;
    if (isBusying)
        return;  // its template is loading: only counted
    engine::Log::Info(fmt::format("eeeeeeeeeeeeeeeeeeeeee={}", type));
    // An indicator destroyed elsewhere must leave the table first, so that the lookup below
    // returns null and a new one is loaded.
    Purge(m_CommonUIDic);
    engine::GameObject* indicator = VerifyCommonUI(UIType::busying);
    if (indicator == nullptr) {
        // Set before the load starts, because an arrival within the call clears it again.
        isBusying = true;
        engine::Log::Info(fmt::format("ddddddddddddddddddd={}", type));
        CreateUIByName(
            UIType::busying,
            [this, name = std::string(type)](engine::GameObject* arrived) {
                engine::Log::Info(fmt::format("aaaaaaaaaaaaaaaaaaaaaaaaaaaaa={}", name));
                isBusying = false;
                StretchOffsets(*arrived);
                if (busyconference <= 0)
                    arrived->SetActive(false);  // every request was answered while it loaded
                // Registered even when it arrives hidden, so the next show can reuse it without a
                // load.
                m_CommonUIDic[UIType::busying] = arrived;
            },
            [this] { isBusying = false; });
        return;
    }
    // A show on an existing indicator leaves the count as it was.
    if (--busyconference > 0)
        return;
    busyconference = 0;
    indicator->SetActive(true);
}

void UIManager::BusyingClosedItself() {
    // The entry goes first, so the hide that follows finds no indicator to touch and merely
    // settles the count.
    m_CommonUIDic.erase(UIType::busying);
    ShowBusyingUI(false);
}

// Hands the panel of one actor to action. A held panel is passed at once, and a load under way
// queues the action whatever create says. Otherwise create decides between a new load and an
// immediate null, so an action must accept null when create is false. Panels have their own table,
// so the duplicate test by type in CreateUIByName allows one for each uid.
void UIManager::GetActorInfoPanel(std::int64_t uid, ObjectAction action, bool create) {
    if (const auto held = m_ActorInfoUI.find(uid); held != m_ActorInfoUI.end()) {
        if (engine::GameObject* panel = held->second.Get()) {
            if (action)
                action(panel);
            return;
        }
        m_ActorInfoUI.erase(held);  // its panel went away by other means
    }
    if (const auto loading = m_PanelLoads.find(uid); loading != m_PanelLoads.end()) {
        loading->second.waiting.push_back(std::move(action));
        return;
    }
    if (!create) {
        if (action)
            action(nullptr);
        return;
    }
    // The id tells apart two loads for the same uid. Say load 7 is cancelled by
    // RemoveActorInfoPanel and a new request starts load 8: when the panel of load 7 arrives, the
    // ids differ and it is destroyed, while load 8 keeps its waiting actions.
    const std::uint64_t id = ++m_NextPanelLoad;
    m_PanelLoads[uid] = PanelLoad{id, {std::move(action)}};
    // Closes the load's entry and returns its waiting actions, or nothing if the entry was removed
    // or belongs to a newer load. The entry is erased before the actions run, so an action that
    // asks for the same panel finds it held.
    const auto finished = [this, uid, id]() -> std::optional<std::vector<ObjectAction>> {
        const auto load = m_PanelLoads.find(uid);
        if (load == m_PanelLoads.end() || load->second.id != id)
            return std::nullopt;  // removed while it loaded
        std::vector<ObjectAction> waiting = std::move(load->second.waiting);
        m_PanelLoads.erase(load);
        return waiting;
    };
    CreateUIByName(
        UIType::actorinfo,
        [this, uid, finished](engine::GameObject* panel) {
            std::optional<std::vector<ObjectAction>> waiting = finished();
            if (!waiting) {
                engine::Object::Destroy(panel);
                return;
            }
            m_ActorInfoUI[uid] = panel;
            // An action may remove the panel, for instance through RemoveActorInfoPanel; the
            // emptied handle stops the rest from receiving a dead object.
            engine::Ref<engine::GameObject> held(panel);
            for (const ObjectAction& run : *waiting) {
                if (run && held)
                    run(held.Get());
            }
        },
        [finished] { finished(); });
}

void UIManager::RemoveActorInfoPanel(std::int64_t uid) {
    // Erasing the load entry is what cancels a load: the template still arrives, finds no matching
    // id and is destroyed. This must happen even if no panel is held yet.
    m_PanelLoads.erase(uid);
    const auto held = m_ActorInfoUI.find(uid);
    if (held == m_ActorInfoUI.end())
        return;
    engine::Object::Destroy(held->second.Get());
    m_ActorInfoUI.erase(held);
}

void UIManager::RemoveAllActorInfoPanel() {
    // Cancels the loads under way as well; otherwise their panels would appear after everything
    // had been removed.
    m_PanelLoads.clear();
    for (auto& [uid, panel] : m_ActorInfoUI)
        engine::Object::Destroy(panel.Get());
    m_ActorInfoUI.clear();
}

// Hides a panel that is already there and keeps it for GetActorInfoPanel. It does not affect one
// that is still loading.
void UIManager::HideActorInfoUI(std::int64_t uid) {
    const auto held = m_ActorInfoUI.find(uid);
    if (held != m_ActorInfoUI.end() && held->second)
        held->second->SetActive(false);
}

// Attaches a popup to the caller's transform instead of a layer. If that owner is null or has been
// destroyed when the object arrives, the popup is destroyed and setUp does not run. A failed load
// is only logged.
void UIManager::LoadUnder(const std::string& path, engine::Transform* parent, ObjectAction setUp) {
    engine::Ref<engine::Transform> owner(parent);
    LoadManager::CreateInstanceAutoRelease(
        path, [owner, path, setUp = std::move(setUp)](engine::GameObject* object) {
            if (object == nullptr) {
                engine::Log::Error(fmt::format("UIManager: no popup arrived for {}", path));
                return;
            }
            if (!owner) {
                engine::Log::Warning(
                    fmt::format("UIManager: the owner of {} is gone; the popup is destroyed", path));
                engine::Object::Destroy(object);
                return;
            }
            // The true argument keeps the world position, so the popup does not move to its owner
            // by itself; the setups passed in set the local position they need. The scale is reset
            // because keeping the world transform can alter it.
            object->GetTransform().SetParent(owner.Get(), true);
            object->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            if (setUp)
                setUp(object);
        });
}

void UIManager::ShowWave(engine::Transform* transform) {
    LoadUnder("Prefabs/UI/Wishing/waves.prefab", transform, [](engine::GameObject* wave) {
        wave->GetTransform().SetLocalPosition({306.0f, -266.0f, -100.0f});
        // Schedules its own removal with a delay of 5, so the caller has nothing to close.
        engine::Object::Destroy(wave, 5.0f);
    });
}

// Shows the conversion popup with a picture, a text and a confirm button. Each part is looked up
// by its path and skipped if absent. addNum appears only in the default text, which is used when
// text is empty.
void UIManager::ShowFullTips(int addNum, std::string path, engine::Transform* trans,
                             std::function<void()> action, std::string text) {
    LoadUnder(
        "Prefabs/UI/Wishing/ConvertUI.prefab", trans,
        [addNum, path = std::move(path), action = std::move(action),
         text = std::move(text)](engine::GameObject* popup) {
            engine::Transform& root = popup->GetTransform();
            root.SetLocalPosition({0.0f, 0.0f, 0.0f});
            if (engine::Transform* picture = root.Find("convert/img_fragment")) {
                // The picture loads separately and may come after the popup has been closed, hence
                // the handle. If no sprite arrives, the image keeps the one from the template.
                engine::Ref<engine::Image> image(picture->GetGameObject().GetComponent<engine::Image>());
                LoadManager::LoadResourceAutoRelease<engine::Sprite>(
                    path, [image](std::shared_ptr<engine::Sprite> sprite) {
                        if (image && sprite)
                            image->SetOverrideSprite(std::move(sprite));
                    });
            }
            if (engine::Transform* label = root.Find("convert/lab_description")) {
                if (auto* labelText = label->GetGameObject().GetComponent<engine::Text>())
                    labelText->SetText(
                        text.empty()
                            ? fmt::format("该碎片已集满或已兑换过商品，将自动兑换成钻石: {} 颗钻石", addNum)
                            : text);
            }
            if (engine::Transform* confirm = root.Find("convert/bt_confirm")) {
                if (auto* button = confirm->GetGameObject().GetComponent<engine::Button>()) {
                    // A handle instead of a raw pointer, since the listener may run after
                    // something else has destroyed the popup. The caller's action runs before the
                    // popup goes.
                    engine::Ref<engine::GameObject> self(popup);
                    button->onClick.AddListener([self, action] {
                        if (action)
                            action();
                        engine::Object::Destroy(self.Get());
                    });
                }
            }
            // Grows from 0.7 to full size in 0.3 s (easing out).
            if (engine::Transform* box = root.Find("convert")) {
                engine::Ref<engine::Transform> grow(box);
                // Shared so that the running time lives on with the task after this callback has
                // returned.
                auto elapsed = std::make_shared<float>(0.0f);
                // Set at once, so the box does not appear at full size before the task first runs.
                box->SetLocalScale({0.7f, 0.7f, 1.0f});
                // The task returns true to be run again and false to end, which it does at full
                // size or as soon as the box is gone.
                box->StartTask([grow, elapsed] {
                    if (!grow)
                        return false;
                    *elapsed += engine::Time::DeltaTime();
                    // Capped at 1, so a long frame lands exactly on full size instead of
                    // overshooting. Halfway, at 0.15 s, t is 0.5 and the scale is 0.7 + 0.3 * 0.75
                    // = 0.925, well past the middle because the growth slows towards the end.
                    const float t = std::min(*elapsed / 0.3f, 1.0f);
                    const float s = 0.7f + 0.3f * (1.0f - (1.0f - t) * (1.0f - t));
                    grow->SetLocalScale({s, s, 1.0f});
                    return t < 1.0f;
                });
            }
            engine::Log::Info(fmt::format("\n======= 当前钻石数: {}", UserData::GetInstance().Diamond()));
        });
}

void UIManager::CreateGiftView(engine::Transform* transform, ObjectAction arrived) {
    LoadUnder("Prefabs/UI/SignIn/GiftViewUI.prefab", transform,
              [arrived = std::move(arrived)](engine::GameObject* view) {
                  view->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
                  if (arrived)
                      arrived(view);
              });
}

// Returns the view only if it arrives during the call; a load that finishes later gives null here,
// although the view is still attached when it comes. Use the overload with a callback to get it in
// both cases. CreateTaskItem has the same limit.
engine::GameObject* UIManager::CreateGiftView(engine::Transform* transform) {
    // Shared with the callback, which may outlive this call; a reference to a local variable would
    // then dangle.
    auto got = std::make_shared<engine::Ref<engine::GameObject>>();
    CreateGiftView(transform, [got](engine::GameObject* view) { *got = view; });
    return got->Get();
}

engine::GameObject* UIManager::CreateTaskItem(engine::Transform* transform) {
    auto got = std::make_shared<engine::Ref<engine::GameObject>>();
    LoadUnder("Prefabs/UI/SignIn/task_item.prefab", transform,
              [got](engine::GameObject* item) { *got = item; });
    return got->Get();
}

// Converts screen pixels to canvas units by dividing by the canvas scale. The factor is worked out
// on the first success and kept for later calls. On failure the input comes back unchanged and
// nothing is stored, so the next call tries again.
engine::Vector2 UIManager::ScreenToCanvasPointer(engine::Vector2 vec) {
    if (!m_UIScaleFactor) {
        engine::Canvas* canvas = GlobalManager::GetUICanvas();
        const engine::CanvasScaler* scaler = canvas ? canvas->GetComponent<engine::CanvasScaler>() : nullptr;
        // Both reference sides must be positive because they are divisors below.
        if (scaler == nullptr || scaler->ReferenceResolution().x <= 0.0f ||
            scaler->ReferenceResolution().y <= 0.0f) {
            engine::Log::Error("ScreenToCanvasPointer: the root canvas has no scaler");
            return vec;
        }
        const float m = scaler->MatchWidthOrHeight();
        const engine::Vector2 reference = scaler->ReferenceResolution();
        // Blends the width and height ratios: m of 0 uses the width alone, 1 the height alone. For
        // a 1500 by 1200 screen, a 1000 by 1000 reference and m of 0.5, f is 0.75 + 0.6 = 1.35,
        // and the point (270, 135) becomes (200, 100).
        const float f = (1.0f - m) * (static_cast<float>(engine::Screen::Width()) / reference.x) +
                        m * (static_cast<float>(engine::Screen::Height()) / reference.y);
        if (f <= 0.0f)
            return vec;
        m_UIScaleFactor = f;
    }
    return {vec.x / *m_UIScaleFactor, vec.y / *m_UIScaleFactor};
}

// Lets one reward popup show at a time. While one is open or loading, further lists wait in
// m_ObtainQueue in the order they came, each with its own end callback.
void UIManager::ShowObtain(ItemList list, std::function<void()> endcallback) {
    if (m_ObtainLoading || GetUnderUI(UIType::obtain) != nullptr) {
        m_ObtainQueue.emplace_back(std::move(list), std::move(endcallback));
        return;
    }
    OpenObtain(std::move(list), std::move(endcallback));
}

void UIManager::OpenObtain(ItemList list, std::function<void()> endcallback) {
    // Set before the load, because the popup is not in m_UnderUIDic until it arrives; in that gap
    // this flag alone makes ShowObtain queue.
    m_ObtainLoading = true;
    // Shared because both the arrival and the failure callback need it, and only one of them will
    // use it.
    auto callback = std::make_shared<std::function<void()>>(std::move(endcallback));
    CreateUIByName(
        UIType::obtain,
        [this, list, callback](engine::GameObject* popup) {
            m_ObtainLoading = false;
            if (engine::RectTransform* rect = engine::GetRectTransform(*popup)) {
                rect->SetOffsetMax({0.0f, 0.0f});
                rect->SetOffsetMin({0.0f, 0.0f});
            }
            auto* obtain = popup->AddComponent<ObtainController>();
            obtain->SetItems(list);
            if (*callback)
                obtain->SetEndAction(std::move(*callback));
            // From here the table entry takes over from the loading flag in holding back further
            // popups.
            m_UnderUIDic[UIType::obtain] = popup;
        },
        [this, callback] {
            // The flag has to be cleared before ObtainGone, which returns at once while it is set.
            // The end callback runs even though nothing was shown, so a caller waiting for it can
            // go on, and then the next list gets its turn.
            m_ObtainLoading = false;
            if (*callback)
                (*callback)();
            ObtainGone();
        });
}

// Opens the next waiting popup, one for each call. It has to be called after the previous popup
// has been destroyed or has left m_UnderUIDic; before that it does nothing and the queue stays as
// it is.
void UIManager::ObtainGone() {
    if (m_ObtainQueue.empty() || m_ObtainLoading)
        return;
    if (GetUnderUI(UIType::obtain) != nullptr)
        return;  // one is still open
    // The entry is moved out and erased before OpenObtain, which can come back here through its
    // failure path and must then find the next entry at the front.
    auto [list, endcallback] = std::move(m_ObtainQueue.front());
    m_ObtainQueue.erase(m_ObtainQueue.begin());
    OpenObtain(std::move(list), std::move(endcallback));
}
