/*
 * Runs the shop window: ShopUI adds the balance bar and the close button, ShopListView switches
 * between tile lists and the flash-sale panel. A tab sets GoodsType and shows its list, whose
 * tiles are built through asynchronous loads, then kept and hidden, shown or refilled. Sale tiles
 * are instead rebuilt from the goods list in UserData, after a flash-sale reply or a RefreshSale
 * event. Load, reply, timer and input callbacks hold weak handles, as they can come after the shop
 * has closed. A tap on a tile opens the goods popup for its item.
 */
#include "shop/ShopListView.h"

#include <any>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/DiamondBar.h"
#include "shop/GoodsUI.h"
#include "shop/PropsItem.h"
#include "shop/RowItem.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// OnToggle's switch goes by the position in this array, so a change of order here needs the same
// change there.
constexpr const char* kToggles[] = {"Toggle_Weapon", "Toggle_Skin", "Toggle_New", "Toggle_Gifts",
                                    "Toggle_Pendant"};

void PlayPress() {
    SoundManager::GetInstance().PlaySound("press");
}

}  // namespace

// --- ShopUI ----------------------------------------------------------------------------------------

void ShopUI::Awake() {
    Init();
}

void ShopUI::Start() {
    engine::Transform& root = GetTransform();
    root.SetSiblingIndex(2);
    ScreenUtils::SetScale(root);
    if (engine::GameObject* close = shop::Child(root, "Button_Close")) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(close, true)) {
            engine::Ref<engine::GameObject> self(&GetGameObject());
            trigger->onClick = [self](engine::GameObject* obj) {
                if (auto* ui = self ? self->GetComponent<ShopUI>() : nullptr)
                    ui->OnClose(obj);
            };
        }
    }
    engine::Ref<engine::Transform> self(&root);
    LoadManager::CreateInstanceAutoRelease("Prefabs/UI/Shop/DiamondBar.prefab",
                                           [self](engine::GameObject* bar) {
                                               if (bar == nullptr)
                                                   return;
                                               // The bar can arrive after the shop is gone. It then
                                               // has no parent to own it and would stay in the
                                               // scene, so it is destroyed.
                                               if (!self) {
                                                   engine::Object::Destroy(bar);
                                                   return;
                                               }
                                               bar->GetTransform().SetParent(self.Get(), false);
                                               // Scale and position are local to the shop, so they
                                               // are set after the bar has its parent.
                                               bar->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                                               bar->GetTransform().SetLocalPosition({0.0f, -50.0f, 0.0f});
                                               if (auto* diamondBar = bar->GetComponent<DiamondBar>())
                                                   diamondBar->SetBarPos(UIType::shop);
                                           });
}

// Asks for closing through an event and does not destroy the object itself, so the handler of
// HideUI does the closing.
void ShopUI::OnClose(engine::GameObject*) {
    engine::Log::Info("\n==========OnClose==========");
    PlayPress();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::shop);
}

void ShopUI::OnAddDiamond(engine::GameObject*) {
    engine::Log::Info("\n==========AddDiomond==========");
}

void ShopUI::OnAddCoin(engine::GameObject*) {
    engine::Log::Info("\n==========OnAddCoin==========");
}

// --- ShopListView: the lists ------------------------------------------------------------------------

void ShopListView::Awake() {
    Init();
}

// The labels, the toggles and the sale panel are looked up before UpdateShop, whose reply writes
// to them. The shop opens on the flash sale, because GoodsType is set to FRAGMENT right before
// that call.
void ShopListView::Start() {
    engine::Transform& self = GetTransform();
    engine::Ref<engine::GameObject> me(&GetGameObject());
    if (UIEventTrigger* trigger = UIEventTrigger::Get(&GetGameObject(), true)) {
        trigger->onPointerDown = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
                view->OnClickDown(data);
        };
        trigger->onPointerUp = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
                view->OnClickUp(data);
        };
    }
    // The scroll view is expected two levels above the content. Without it scrollBar stays empty
    // and the jump to the top is skipped.
    if (content_ && content_->Parent() && content_->Parent()->Parent()) {
        srollRect = content_->Parent()->Parent()->GetGameObject().GetComponent<engine::ScrollRect>();
        if (srollRect)
            scrollBar = srollRect->VerticalScrollbar();
    }

    // The flash-sale panel, a sibling of the list.
    engine::Transform* panel = self.Parent();
    // OnReplaceUI switches this object off while the sale is shown. The sale panel and the toggles
    // lie beside it under the same parent, so they stay usable.
    if (panel != nullptr) {
        if (engine::GameObject* sale = shop::Child(*panel, "NewGoods")) {
            newGoods = sale;
            engine::Transform& saleRoot = sale->GetTransform();
            if (auto* button = shop::Find<engine::Button>(saleRoot, "Bottom/bt_refresh")) {
                bt_refresh = button;
                button->onClick.AddListener([me] {
                    if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
                        view->onClickRefresh();
                });
            }
            lab_refreshPrice = shop::Find<engine::Text>(saleRoot, "Bottom/bt_refresh/Text");
            lab_refreshNum = shop::Find<engine::Text>(saleRoot, "Bottom/refreshNum/lab_num");
            lab_time = shop::Find<engine::Text>(saleRoot, "Bottom/refreshTime/lab_time");
        }
    }
    RequestManager::GetServerTimeRequest([me](std::int64_t recvtime, std::int64_t) {
        // A reply after the shop closed starts no countdown.
        if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
            view->onRefreshTime(recvtime);
    });
    if (panel != nullptr) {
        for (std::size_t i = 0; i < std::size(kToggles); ++i) {
            auto* toggle = shop::Find<engine::Toggle>(*panel, kToggles[i]);
            // A missing toggle still takes its place as an empty handle, so m_Toggles[i] keeps
            // matching kToggles[i].
            m_Toggles.emplace_back(toggle);
            if (toggle == nullptr)
                continue;
            toggle->onValueChanged.AddListener([me, i](bool isOn) {
                if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
                    view->OnToggle(i, isOn);
            });
        }
    }
    // Holds the tile template for the life of the list, since many copies are made from it. The
    // flag lets OnDestroy release it just when this line has run.
    LoadManager::PreLoadResource(kRowItem);
    m_Preloaded = true;

    GoodsType = ItemType::FRAGMENT;
    UpdateShop();
    // This listener holds a bare this pointer, unlike the callbacks above, so OnDestroy has to
    // remove it.
    EventsDispatcher::AddEventListener(NormalEvent::RefreshSale,
                                       EventListener<>(this, &ShopListView::onRefreshSale));
    m_Listening = true;
}

// Undoes what Start and onRefreshTime set up, each part under its own mark, since an object can be
// destroyed before Start has run.
void ShopListView::OnDestroy() {
    if (m_Preloaded)
        LoadManager::ReleaseResource(kRowItem);
    // The timer belongs to GlobalManager and would go on ticking after the shop has closed; -1
    // stands for no timer.
    if (m_TimerId != -1) {
        GlobalManager::TimerInterval().Remove(m_TimerId);
        m_TimerId = -1;
    }
    // Built from the same object and method as in Start, so that it names the same listener.
    if (m_Listening)
        EventsDispatcher::RemoveEventListener(NormalEvent::RefreshSale,
                                              EventListener<>(this, &ShopListView::onRefreshSale));
    HotFixBehaviour::OnDestroy();
}

// Handles the toggle that goes off as well as the one that goes on: both get their caption colour,
// and the one going off stops there.
void ShopListView::OnToggle(std::size_t index, bool isOn) {
    PlayPress();
    engine::Toggle* toggle = index < m_Toggles.size() ? m_Toggles[index].Get() : nullptr;
    if (toggle != nullptr)
        if (auto* label = shop::Find<engine::Text>(toggle->GetTransform(), "Label"))
            label->SetColor(isOn ? engine::Color{1.0f, 1.0f, 1.0f, 1.0f}
                                 : engine::Color{90.0f / 255.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f});
    if (!isOn)
        return;
    // The value 1 is the top end of the vertical bar.
    auto toTop = [this] {
        if (scrollBar)
            scrollBar->SetValue(1.0f);
    };
    switch (index) {
        case 0:
            GoodsType = ItemType::WEAPON;
            UpdateWeapon();
            toTop();
            break;
        case 1:
            GoodsType = ItemType::SKIN;
            UpdateSkin(ItemType::SKIN, 1);
            toTop();
            break;
        case 2:
            // Shows the goods already held in UserData. No request is sent, unlike UpdateShop with
            // FRAGMENT.
            GoodsType = ItemType::FRAGMENT;
            UpdateNewSale();
            break;
        case 3:
            GoodsType = ItemType::GIFTS;
            OnReplaceUI(true);
            toTop();
            break;
        case 4:
            OnReplaceUI(true);
            break;
        default:
            break;
    }
}

// Shows the list named by GoodsType. The sale waits for a server reply; weapons, skins and flares
// come from the config tables at once.
void ShopListView::UpdateShop() {
    switch (GoodsType) {
        case ItemType::SKIN:
            UpdateSkin(ItemType::SKIN, 1);
            break;
        case ItemType::WEAPON:
            UpdateWeapon();
            break;
        case ItemType::FRAGMENT: {
            engine::Ref<engine::GameObject> me(&GetGameObject());
            RequestManager::GetFlashSale(false, [me](std::int32_t refreshNum) {
                auto* view = me ? me->GetComponent<ShopListView>() : nullptr;
                if (view == nullptr)
                    return;
                view->SetRefreshTexts(refreshNum);
                // The reply counts the refreshes already used, while REFRESH_COUNT holds those
                // left: after 3 it is kRefreshTimes - 3.
                view->REFRESH_COUNT = kRefreshTimes - refreshNum;
                view->UpdateNewSale();
            });
            break;
        }
        case ItemType::FLARE:
            UpdateSkin(ItemType::FLARE, 2);
            break;
        default:
            break;
    }
}

// The list and the sale panel exclude each other. Hiding the list switches off this component's
// own object, so work that must go on meanwhile, such as the countdown, runs from GlobalManager's
// timer.
void ShopListView::OnReplaceUI(bool isShowList) {
    GetGameObject().SetActive(isShowList);
    if (newGoods)
        newGoods->SetActive(!isShowList);
}

// First shows and refills the tiles that exist, then builds them if there are none.
void ShopListView::UpdateWeapon() {
    OnReplaceUI(true);
    onHiddenEvent(true, false, false);
    // Tiles still loading count as built. Without the pending check, a second tap on the tab
    // before the first tile arrives would create the whole list twice.
    if (!weapon_tiles.empty() || m_PendingWeapon > 0)
        return;
    std::vector<std::int32_t> ids;
    for (const auto& row : GameConfigManager::GetInstance().GetWeaponData()) {
        // Stops at the first id of 750 or more, so it relies on rows in rising order of id: with
        // 748, 751, 749 the last row would be left out.
        if (row->Id() >= 750)
            break;
        ids.push_back(row->Id());
    }
    BuildTiles(ItemType::WEAPON, ids);
}

// The number chooses both the table rows and the tile list: 2 gives flares and 1 gives skins.
// itemType plays no part.
void ShopListView::UpdateSkin(ItemType itemType, std::int32_t type) {
    OnReplaceUI(true);
    onHiddenEvent(false, type == 1, type != 1);
    const bool flare = type == 2;
    if (flare ? (!flare_tiles.empty() || m_PendingFlare > 0) : (!skin_tiles.empty() || m_PendingSkin > 0))
        return;
    (void)itemType;
    BuildTiles(flare ? ItemType::FLARE : ItemType::SKIN, LoadDataList(type));
}

// Sends one load per id and adds each tile as it arrives, so the tiles stand in order of arrival,
// which need not be the order of ids.
void ShopListView::BuildTiles(ItemType type, const std::vector<std::int32_t>& ids) {
    std::size_t& pending = type == ItemType::WEAPON  ? m_PendingWeapon
                           : type == ItemType::FLARE ? m_PendingFlare
                                                     : m_PendingSkin;
    // Raised for the whole batch before the first load, so a callback that runs at once already
    // finds its share to take off.
    pending += ids.size();
    engine::Ref<engine::GameObject> me(&GetGameObject());
    for (std::int32_t id : ids) {
        LoadManager::CreateInstanceAutoRelease(kRowItem, [me, type, id](engine::GameObject* tile) {
            auto* view = me ? me->GetComponent<ShopListView>() : nullptr;
            if (view == nullptr) {
                engine::Object::Destroy(tile);
                return;
            }
            std::size_t& left = type == ItemType::WEAPON  ? view->m_PendingWeapon
                                : type == ItemType::FLARE ? view->m_PendingFlare
                                                          : view->m_PendingSkin;
            // Taken off before the null check, so a failed load counts as finished. If a whole
            // batch fails, the pending count is 0 and the tile list is empty, and the next tap on
            // the tab builds it again.
            if (left > 0)
                --left;
            if (tile == nullptr)
                return;
            tile->GetTransform().SetParent(view->content_.Get(), false);
            tile->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            auto& ids_ = type == ItemType::WEAPON  ? view->weaponId
                         : type == ItemType::FLARE ? view->flareId
                                                   : view->skinId;
            auto& tiles = type == ItemType::WEAPON  ? view->weapon_tiles
                          : type == ItemType::FLARE ? view->flare_tiles
                                                    : view->skin_tiles;
            // The id is added in the same callback as its tile, and a failed load adds neither.
            // Both vectors therefore match position by position whatever the order of arrival, and
            // onHideListItem can find a tile's id by its index.
            ids_.push_back(id);
            if (auto* item = tile->GetComponent<RowItem>()) {
                item->ItemID = id;
                item->GoodsType = type;
                item->UpdateGoodsData();
            }
            tiles.emplace_back(tile);
            // A tile of a list that is no longer the one shown arrives hidden.
            tile->SetActive(view->m_ShownList == type);
        });
    }
}

// Kinds other than weapon and flare get the skin count, the same fallback as in BuildTiles.
std::size_t ShopListView::PendingTiles(ItemType type) const {
    return type == ItemType::WEAPON  ? m_PendingWeapon
           : type == ItemType::FLARE ? m_PendingFlare
                                     : m_PendingSkin;
}

// Keeps the rows whose Type equals the argument, in table order. No match gives an empty list, for
// which BuildTiles sends no load.
std::vector<std::int32_t> ShopListView::LoadDataList(std::int32_t type) {
    std::vector<std::int32_t> ids;
    for (const auto& row : GameConfigManager::GetInstance().GetSkinData())
        if (row->Type() == type)
            ids.push_back(row->Id());
    return ids;
}

// Callers pass one true flag. COIN stands for none of the three lists, as no tile list here has
// that kind. m_ShownList is what tiles still loading are compared with on arrival.
void ShopListView::onHiddenEvent(bool isWeapon, bool isSkin, bool isFlare) {
    m_ShownList = isWeapon  ? ItemType::WEAPON
                  : isSkin  ? ItemType::SKIN
                  : isFlare ? ItemType::FLARE
                            : ItemType::COIN;
    onHideListItem(weapon_tiles, isWeapon, ItemType::WEAPON);
    onHideListItem(skin_tiles, isSkin, ItemType::SKIN);
    onHideListItem(flare_tiles, isFlare, ItemType::FLARE);
}

// Tiles being shown are refilled, so ownership and piece counts that changed while they were
// hidden are picked up; hidden ones are just switched off. A destroyed tile leaves an empty handle
// that keeps its index, which GetItemId depends on.
void ShopListView::onHideListItem(std::vector<engine::Ref<engine::GameObject>>& list, bool isShow,
                                  ItemType type) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* tile = list[i].Get();
        if (tile == nullptr)
            continue;
        tile->SetActive(isShow);
        if (!isShow)
            continue;
        if (auto* item = tile->GetComponent<RowItem>()) {
            item->ItemID = GetItemId(type, i);
            item->GoodsType = type;
            item->UpdateGoodsData();
        }
    }
}

// Gives 0 for a kind without a tile list and for an index past the end.
std::int32_t ShopListView::GetItemId(ItemType itemType, std::size_t index) const {
    const std::vector<std::int32_t>* ids = itemType == ItemType::SKIN     ? &skinId
                                           : itemType == ItemType::FLARE  ? &flareId
                                           : itemType == ItemType::WEAPON ? &weaponId
                                                                          : nullptr;
    return ids != nullptr && index < ids->size() ? (*ids)[index] : 0;
}

void ShopListView::UpdateGifts() {
    OnReplaceUI(true);
}

void ShopListView::UpdatePendant() {
    OnReplaceUI(true);
}

void ShopListView::RemoveAllListViewItem() {
    if (!content_)
        return;
    for (std::size_t i = 0; i < content_->ChildCount(); ++i)
        engine::Object::Destroy(&content_->GetChild(i)->GetGameObject());
}

void ShopListView::OnClickDown(engine::PointerEventData& data) {
    ClickPos = data.position;
}

// Tells a tap from a scroll by the vertical distance since OnClickDown: pressed at y 300, a
// release at 305 is a tap and one at 307 is not. Sideways movement does not count.
void ShopListView::OnClickUp(engine::PointerEventData& data) {
    const engine::Vector2 d{data.position.x - ClickPos.x, data.position.y - ClickPos.y};
    engine::GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    if (over == nullptr || std::abs(d.y) > 6.0f)
        return;
    // isEnough was worked out by the tile's last fill and is handed on together with the item id.
    if (auto* tile = over->GetComponent<RowItem>())
        ShowGoodsUI(tile->ItemID, tile->isEnough);
    // The pointer can land on a direct child of the tile, such as its picture, so the parent is
    // asked as well.
    if (engine::Transform* parent = over->GetTransform().Parent())
        if (auto* tile = parent->GetGameObject().GetComponent<RowItem>())
            ShowGoodsUI(tile->ItemID, tile->isEnough);
}

// The index is the tile's item id, not a position in the list. The kind is copied at the tap,
// since a tab change can alter GoodsType before the popup has loaded.
void ShopListView::ShowGoodsUI(std::int32_t index, bool isEnough) {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    const ItemType type = GoodsType;
    LoadManager::CreateInstanceAutoRelease(kGoodsUI, [me, index, isEnough, type](engine::GameObject* popup) {
        if (popup == nullptr)
            return;
        // The popup goes beside the list, under the shared parent. If that is gone, nothing would
        // own the popup, so it is destroyed.
        engine::Transform* parent = me ? me->GetTransform().Parent() : nullptr;
        if (parent == nullptr) {
            engine::Object::Destroy(popup);
            return;
        }
        popup->GetTransform().SetParent(parent, false);
        popup->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        shop::Grow(popup->GetTransform().Find("GoodsBg"), {1.0f, 1.0f, 1.0f}, {1.3f, 1.3f, 1.0f}, 0.3f);
        if (auto* goods = popup->GetComponent<GoodsUI>())
            goods->SetGoodsData(index, type, isEnough);
    });
}

// --- ShopListView: the flash sale -------------------------------------------------------------------

void ShopListView::SetRefreshTexts(std::int32_t refreshNum) {
    // Turns the refreshes used into those left. onClickRefresh reads this text back by cutting off
    // its last three characters, so the part from the slash on must keep that length.
    if (lab_refreshNum)
        lab_refreshNum->SetText(fmt::format("{}/10", kRefreshTimes - refreshNum));
    // This is the price of the next refresh, found by the number already used.
    if (lab_refreshPrice)
        lab_refreshPrice->SetText(std::to_string(getRefreshPrice(refreshNum)) + "钻石");
}

void ShopListView::UpdateNewSale() {
    OnReplaceUI(false);
    const auto list = UserData::GetInstance().GoodsList();
    // With no goods list yet, the panel is shown but its tiles are left as they are.
    if (!list)
        return;
    for (auto& tile : m_SaleTiles)
        engine::Object::Destroy(tile.Get());
    m_SaleTiles.clear();
    // A new number for each fill: a tile of an older fill that loads late carries the old number
    // and is destroyed on arrival, so the goods of two sales do not mix.
    const std::uint64_t fill = ++m_SaleFill;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    for (std::size_t k = 0; k < list->size(); ++k) {
        // The shared pointer keeps the goods alive for the callback even if UserData gets a new
        // list meanwhile.
        std::shared_ptr<SprotoType::Goods> good = (*list)[k];
        LoadManager::CreateInstanceAutoRelease(kPropsItem, [me, fill, k, good](engine::GameObject* tile) {
            if (tile == nullptr)
                return;
            auto* view = me ? me->GetComponent<ShopListView>() : nullptr;
            // A tile of an earlier fill, or of a closed shop, is dropped.
            if (view == nullptr || !view->newGoods || fill != view->m_SaleFill || !good) {
                engine::Object::Destroy(tile);
                return;
            }
            tile->GetTransform().SetParent(&view->newGoods->GetTransform(), false);
            tile->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            const SaleLook look = view->LookOf(good->itemid());
            if (auto* item = tile->GetComponent<PropsItem>()) {
                item->Index = static_cast<std::int32_t>(k);
                item->m_Goods = good;
                item->ItemId = static_cast<std::int32_t>(good->itemid());
                item->SetPropsNum(static_cast<std::int32_t>(good->num()));
                item->SetTitle(look.title);
                item->SetPropsImg(look.path);
                item->IsFragment = look.isFragment;
            }
            // Two rows of three, with the middle column at 0: k = 4 gives 1 * 333 - 333 = 0 and y
            // = -109, the middle of the lower row. The layout has places for six goods.
            const float x = static_cast<float>(k % 3) * 333.0f - 333.0f;
            const float y = k < 3 ? 153.0f : -109.0f;
            if (auto* rect = engine::GetRectTransform(*tile))
                rect->SetAnchoredPosition3D({x, y, 0.0f});
            view->m_SaleTiles.emplace_back(tile);
        });
    }
}

// The index alone does not name the goods, since both id ranges start at 0; the test against 801
// tells them apart. Item 731 gives entry 1 of the axe arrays, item 805 entry 4 of the fragment
// arrays.
ShopListView::SaleLook ShopListView::LookOf(std::int64_t itemId) const {
    SaleLook look;
    const std::int32_t i = getPropsIndex(itemId);
    if (i >= 0 && itemId < 801) {
        look.title = AxeNameArray[static_cast<std::size_t>(i)];
        look.path = fmt::format("Textures/ui/common/axe/{}", AxeImgArray[static_cast<std::size_t>(i)]);
    } else if (i >= 0) {
        look.title = FragmentNameArray[static_cast<std::size_t>(i)];
        look.path =
            fmt::format("Textures/ui/debris/{}", GlobalData::FragmentImgArray[static_cast<std::size_t>(i)]);
    } else {
        // Not one of the sale's own goods: the item table gives the picture.
        const auto id = static_cast<std::int32_t>(itemId);
        const ItemType kind = GameConfigManager::GetInstance().getItemTypeByID(id);
        look.path =
            FileUtils::GetItemTexturePath(static_cast<std::int32_t>(kind), id).value_or(std::string());
        engine::Log::Warning(
            fmt::format("flash sale: item {} is not one of the sale's goods; its picture comes from "
                        "the item table",
                        itemId));
    }
    // The part Textures/ui/ takes characters 0 to 11, so a folder named debris fills 12 to 17. The
    // length is tested first because compare throws when its start lies past the end of the
    // string.
    look.isFragment = look.path.size() >= 18 && look.path.compare(12, 6, "debris") == 0;
    return look;
}

// Nothing is requested here, so the goods list in UserData has to be up to date before the event
// is raised.
void ShopListView::onRefreshSale() {
    UpdateNewSale();
}

// refreshNum is the number of refreshes used so far and picks the price row of the next one. The
// result is 0 once all are used or when the table has no such row.
std::int64_t ShopListView::getRefreshPrice(std::int32_t refreshNum) {
    if (refreshNum == kRefreshTimes)
        return 0;
    const IncrementData* row = GameConfigManager::GetInstance().GetIncrementDataByType(refreshNum, false);
    return row != nullptr ? row->Money() : 0;
}

// Gives the position within the id's range, both ends included: 0 to 2 for 730 to 732 and 0 to 17
// for 801 to 818. Other ids give -1, which LookOf tests before it indexes an array.
std::int32_t ShopListView::getPropsIndex(std::int64_t itemId) {
    if (itemId >= 730 && itemId <= 732)
        return static_cast<std::int32_t>(itemId - 730);
    if (itemId >= 801 && itemId <= 818)
        return static_cast<std::int32_t>(itemId - 801);
    return -1;
}

// Checks the refreshes left and then the diamonds before the server is asked. The goods, the
// labels and the local balance change in the reply, not at the tap.
void ShopListView::onClickRefresh() {
    PlayPress();
    if (lab_refreshNum) {
        const std::string text = lab_refreshNum->GetText();
        // The count left is read back from the label: 7/10 gives 7 and 10/10 gives 10, while a
        // text of three characters or fewer counts as 0. Without a label the earlier REFRESH_COUNT
        // stands.
        const std::string number = text.size() > 3 ? text.substr(0, text.size() - 3) : std::string();
        REFRESH_COUNT = number.empty() ? 0 : std::atoi(number.c_str());
    }
    // At 0 the button is switched off, but the tap that finds this out still goes on to show the
    // message below.
    if (bt_refresh)
        bt_refresh->SetInteractable(REFRESH_COUNT != 0);
    if (REFRESH_COUNT == 0) {
        engine::Transform* parent = newGoods ? newGoods->GetTransform().Parent() : nullptr;
        UIManager::GetInstance().ShowToastUI("你的刷新次数已经用完啦~(˘•ω•˘)", parent);
        return;
    }
    // Price rows go by refreshes used, so the count left is turned back into that number.
    const std::int64_t price = getRefreshPrice(kRefreshTimes - REFRESH_COUNT);
    // Item 2 is the diamond. A true result ends the tap before any request is sent.
    if (shop::ShortOf(2, price, GetTransform().Parent()))
        return;
    engine::Ref<engine::GameObject> me(&GetGameObject());
    RequestManager::GetFlashSale(true, [me](std::int32_t n) {
        auto* view = me ? me->GetComponent<ShopListView>() : nullptr;
        if (view == nullptr)
            return;
        view->SetRefreshTexts(n);
        UserData& user = UserData::GetInstance();
        // The reply's n already counts this refresh, so the price paid is the one at n - 1: with 3
        // used before, the check above took the row for 3, the reply brings 4, and the row for 3
        // is taken off the balance.
        user.SetDiamond(user.Diamond() - getRefreshPrice(n - 1));
        view->UpdateNewSale();
        platform::stats::Statistics::Record("shop_refresh");
    });
}

// Takes milliseconds since 1970 and gives the time of day in the device's own zone, which
// SecondsToRefresh builds on.
std::tm ShopListView::StampToDateTime(std::int64_t stampMs) {
    // The zone rules of the instant itself (not of 1970), so a zone that changed its offset since
    // then shows the right time of day.
    std::int64_t seconds = stampMs / 1000;
    // Integer division rounds towards zero, so a negative stamp with a remainder moves down one
    // second: -1 ms first gives 0 and then -1, the second it lies in.
    if (stampMs % 1000 < 0)
        --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Writes into the caller's own struct, where plain localtime would use a buffer shared by the
    // whole process.
    localtime_r(&t, &local);
    engine::Log::Info(fmt::format("\n===== toNow Time: {} ms, current: {:04}-{:02}-{:02} {:02}:{:02}:{:02}",
                                  stampMs, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec));
    return local;
}

// The hour counts within its block of six: 14:30:15 gives 2 * 3600 + 30 * 60 + 15 = 9015 seconds
// elapsed, which are taken from kRefreshPeriod. At the exact start of a block the result is the
// full period, not 0.
std::int32_t ShopListView::SecondsToRefresh(const std::tm& t) {
    const std::int32_t elapsed = (t.tm_hour % 6) * 3600 + t.tm_min * 60 + t.tm_sec;
    return kRefreshPeriod - elapsed;
}

// 12585 seconds give 3 hours, 209 % 60 = 29 minutes and 45 seconds, so 03:29:45. The argument must
// not be negative; TickCountdown wraps its count before calling.
std::string ShopListView::ClockText(std::int32_t seconds) {
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Takes the starting point from the server's clock, so a wrong device clock does not shift the
// countdown. From then on the seconds are counted locally.
void ShopListView::onRefreshTime(std::int64_t revTime) {
    GlobalData::ServerTime = revTime;
    const std::tm t = StampToDateTime(GlobalData::ServerTime);
    engine::Log::Info(fmt::format("\n===== times: {:02}:{:02}:{:02}, long time: {}", t.tm_hour, t.tm_min,
                                  t.tm_sec, revTime));
    const std::int32_t remaining = SecondsToRefresh(t);
    if (lab_time)
        lab_time->SetText(ClockText(remaining));
    m_TotalTime = remaining;
    // An earlier timer has to go first, or two would tick and the clock would run at double speed.
    if (m_TimerId != -1)
        GlobalManager::TimerInterval().Remove(m_TimerId);
    engine::Ref<engine::GameObject> me(&GetGameObject());
    // TickCountdown takes off one second per call, so the 1.0f has to match that step.
    m_TimerId = GlobalManager::TimerInterval().Add(0.0f, 1.0f, [me] {
        if (auto* view = me ? me->GetComponent<ShopListView>() : nullptr)
            view->TickCountdown();
    });
}

// 00:00:00 stays on show for one tick. The next takes the count to -1, and it starts again at the
// full kRefreshPeriod.
void ShopListView::TickCountdown() {
    --m_TotalTime;
    if (m_TotalTime < 0)
        m_TotalTime = kRefreshPeriod;
    if (lab_time)
        lab_time->SetText(ClockText(m_TotalTime));
}
