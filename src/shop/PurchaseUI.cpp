/*
 * Runs the top-up window: two toggles choose between a diamond panel and a coin panel, and the
 * diamond list turns the pay table into rows of three tiles. The list tells a tap from a scroll by
 * the pointer's height at press and release, finds the product of the tapped tile and hands its id
 * to PayController. It keeps no order itself; payment messages arrive through registered method
 * names and go on to the same controller, to which the list is attached from Start until
 * OnDestroy.
 */
#include "shop/PurchaseUI.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "shop/PayController.h"
#include "shop/RowItem.h"
#include "shop/ShopWidgets.h"
#include "ui/MainUI.h"
#include "ui/UIEventTrigger.h"

namespace {

constexpr engine::Color kSelected{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kUnselected{90.0f / 255.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f};

void Caption(const engine::Transform& root, std::string_view toggle, bool selected) {
    if (auto* text = shop::Find<engine::Text>(root, std::string(toggle) + "/Label"))
        text->SetColor(selected ? kSelected : kUnselected);
}

}  // namespace

// ---- the window ----------------------------------------------------------------------------------

void PurchaseUI::UpdateUI() {
    // Both panels follow the one flag, so one is switched on as the other goes off. Code that
    // changes m_IsShowCoin must call this afterwards.
    const engine::Transform& root = GetTransform();
    shop::SetActive(root, "Image/Diamond", !m_IsShowCoin);
    shop::SetActive(root, "Image/Coin", m_IsShowCoin);
}

void PurchaseUI::Start() {
    engine::Transform& root = GetTransform();
    if (engine::Transform* body = root.Find("Image"))
        ScreenUtils::SetScale(*body);
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (UIEventTrigger* close = UIEventTrigger::Get(shop::Child(root, "Image/Button_Close"), true))
        close->onClick = [self](engine::GameObject* obj) {
            if (auto* window = self ? self->GetComponent<PurchaseUI>() : nullptr)
                window->OnClose(obj);
        };
    auto* diamond = shop::Find<engine::Toggle>(root, "Image/Toggle_diamond");
    auto* coin = shop::Find<engine::Toggle>(root, "Image/Toggle_coin");
    // The toggles are set silently and before the listeners are added, since a notification would
    // run OnToggle and play the press sound on opening. The captions are therefore coloured by
    // hand below.
    if (diamond != nullptr)
        diamond->SetIsOnWithoutNotify(!m_IsShowCoin);
    if (coin != nullptr)
        coin->SetIsOnWithoutNotify(m_IsShowCoin);
    Caption(root, "Image/Toggle_diamond", !m_IsShowCoin);
    Caption(root, "Image/Toggle_coin", m_IsShowCoin);
    if (diamond != nullptr)
        diamond->onValueChanged.AddListener([self](bool on) {
            if (auto* window = self ? self->GetComponent<PurchaseUI>() : nullptr)
                window->OnToggle(false, on);
        });
    if (coin != nullptr)
        coin->onValueChanged.AddListener([self](bool on) {
            if (auto* window = self ? self->GetComponent<PurchaseUI>() : nullptr)
                window->OnToggle(true, on);
        });
}

// Runs for a toggle going off as well as on. Going off plays the sound and dims the caption; the
// toggle going on chooses the panel, so it does not matter which of the two reports first.
void PurchaseUI::OnToggle(bool coinTab, bool on) {
    SoundManager::GetInstance().PlaySound("press");
    Caption(GetTransform(), coinTab ? "Image/Toggle_coin" : "Image/Toggle_diamond", on);
    if (!on)
        return;
    m_IsShowCoin = coinTab;
    UpdateUI();
}

void PurchaseUI::OnClose(engine::GameObject*) {
    engine::Log::Info("\n==========OnClose==========");
    SoundManager::GetInstance().PlaySound("press");
    // The main screen is looked up beside this window by its instance name. When it is absent
    // ChangeWeapon is skipped and the hide events are still raised.
    if (engine::Transform* parent = GetTransform().Parent())
        if (engine::Transform* main = parent->Find("MainUI(Clone)"))
            if (auto* mainUI = main->GetGameObject().GetComponent<MainUI>())
                mainUI->ChangeWeapon();
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::diamondbar);
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::purchase);
}

// The balance in the reply replaces the diamond count and is not added to it, so a repeated call
// with the same balance leaves the count as it is. The argument is not used.
void PurchaseUI::TencentPayCallback(const std::string&) {
    RequestManager::TencentPay([](std::int64_t balance) {
        engine::Log::Info(fmt::format("\n 服务器 余额为：{}", balance));
        UserData::GetInstance().SetDiamond(balance);
    });
}

void PurchaseUI::RegisterType() {
    engine::ComponentRegistry::Instance()
        .Register<PurchaseUI>("PurchaseUI")
        .Method("TencentPayCallback", &PurchaseUI::TencentPayCallback);
}

// ---- the diamond list ----------------------------------------------------------------------------

void DiamondListView::Start() {
    engine::Ref<engine::GameObject> me(&GetGameObject());
    if (UIEventTrigger* trigger = UIEventTrigger::Get(&GetGameObject(), true)) {
        trigger->onPointerDown = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<DiamondListView>() : nullptr)
                view->OnClickDown(data);
        };
        trigger->onPointerUp = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<DiamondListView>() : nullptr)
                view->OnClickUp(data);
        };
    }
    GoodsType = ItemType::DIAMOND;
    UpdateList();
    PayController::Instance().Attach(PayController::Buyer::DiamondList);
}

void DiamondListView::OnDestroy() {
    PayController::Instance().Detach(PayController::Buyer::DiamondList);
}

void DiamondListView::RemoveAllListViewItem() {
    if (!content_)
        return;
    // Counting upward reaches each child as long as Destroy does not shorten the child list during
    // the loop. A template kept under content_ would be destroyed along with the rows.
    for (std::size_t i = 0; i < content_->ChildCount(); ++i)
        engine::Object::Destroy(&content_->GetChild(i)->GetGameObject());
}

void DiamondListView::UpdateList() {
    RemoveAllListViewItem();
    if (!content_ || !item_template_)
        return;
    const RowList<PayData> products = GameConfigManager::GetInstance().GetPayData();
    const std::size_t n = products.size();
    // Rounds up: 7 products give 2 full rows plus 1, while 6 give exactly 2.
    const std::size_t rows = n / 3 + (n % 3 != 0 ? 1 : 0);
    std::size_t k = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        engine::GameObject* row = engine::Object::Instantiate(*item_template_, content_.Get(), false);
        // The copy is switched on explicitly so that the template itself may stay inactive.
        row->SetActive(true);
        engine::Ref<engine::Transform> container(&row->GetTransform());
        // k runs on across the rows while j restarts, so with 7 products the third row gets one
        // tile. The callback takes copies of id and j, because it may run after the loop has moved
        // on.
        for (std::size_t j = 0; j < 3 && k < n; ++j, ++k) {
            const std::int32_t id = products[k]->Id();
            LoadManager::CreateInstanceAutoRelease(
                "Prefabs/UI/Shop/RowItem.prefab", [container, id, j](engine::GameObject* tile) {
                    if (tile == nullptr)
                        return;  // the slot stays empty
                    // The row can be gone by the time the tile is loaded, for instance when
                    // UpdateList has rebuilt the list. The tile then has no place and is
                    // destroyed.
                    if (!container) {
                        engine::Object::Destroy(tile);
                        return;
                    }
                    tile->GetTransform().SetParent(container.Get(), false);
                    tile->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                    if (auto* item = tile->GetComponent<RowItem>()) {
                        item->ItemID = id;
                        item->GoodsType = ItemType::DIAMOND;
                        item->UpdateGoodsData();
                    }
                    // The x position comes from the column, giving 40, 286 and 532, and not from
                    // the order of arrival, so a tile that loads late still takes its own slot.
                    if (auto* rect = engine::GetRectTransform(*tile))
                        rect->SetAnchoredPosition3D({40.0f + 246.0f * static_cast<float>(j), 0.0f, 0.0f});
                });
        }
    }
    content_->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

// Searches the pay table anew on each call and passes over empty rows. The pointer is borrowed;
// OnClickUp uses it at once and hands on the id alone.
const PayData* DiamondListView::ProductOf(std::int32_t itemId) {
    const RowList<PayData> products = GameConfigManager::GetInstance().GetPayData();
    auto it = std::find_if(products.begin(), products.end(),
                           [itemId](const auto& p) { return p != nullptr && p->Id() == itemId; });
    return it != products.end() ? it->get() : nullptr;
}

void DiamondListView::OnClickDown(engine::PointerEventData& eventData) {
    ClickPos = eventData.position;
}

void DiamondListView::OnClickUp(engine::PointerEventData& eventData) {
    engine::GameObject* over = eventData.pointerCurrentRaycast.gameObject.Get();
    // More than 6 units of vertical movement counts as a scroll: a press at 300 released at 305 is
    // a tap, released at 307 it is not. Sideways movement is not looked at.
    if (over == nullptr || std::abs(eventData.position.y - ClickPos.y) > 6.0f)
        return;
    RowItem* tile = nullptr;
    // A touch can land on the picture inside the tile, whose RowItem sits on the parent. For an
    // object of another name the component is looked for on the object itself.
    if (over->Name() == "Skeleton_Image" && over->GetTransform().Parent() != nullptr)
        tile = over->GetTransform().Parent()->GetGameObject().GetComponent<RowItem>();
    else
        tile = over->GetComponent<RowItem>();
    if (tile == nullptr)
        return;
    engine::Log::Info(fmt::format("============Click{}============", tile->ItemID));
    const PayData* product = ProductOf(tile->ItemID);
    if (product == nullptr) {
        engine::Log::Warning(fmt::format("top-up: tile {} names no product of the list", tile->ItemID));
        return;
    }
    PayController::Instance().Buy(PayController::Buyer::DiamondList, product->Id());
}

void DiamondListView::PaySuccess(const std::string& arg) {
    PayController::Instance().HostPaid(PayController::Buyer::DiamondList, arg);
}

void DiamondListView::IOSToU(const std::string& text) {
    engine::Log::Info("[MsgFrom ios]" + text);
}

void DiamondListView::ShowProductList(const std::string& text) {
    productInfo.push_back(text);
}

void DiamondListView::SetProductID(const std::string& storeId) {
    PayController::Instance().SetProductID(PayController::Buyer::DiamondList, storeId);
}

void DiamondListView::ProvideContent(const std::string& receipt) {
    PayController::Instance().ProvideContent(PayController::Buyer::DiamondList, receipt);
}

// Methods and fields are bound by these strings, so changing one breaks its callers although the
// code still compiles. While content_ or item_template_ is empty, UpdateList builds no rows.
void DiamondListView::RegisterType() {
    engine::ComponentRegistry::Instance()
        .Register<DiamondListView>("DiamondListView")
        .Field("content_", &DiamondListView::content_)
        .Field("item_template_", &DiamondListView::item_template_)
        .Method("PaySuccess", &DiamondListView::PaySuccess)
        .Method("IOSToU", &DiamondListView::IOSToU)
        .Method("ShowProductList", &DiamondListView::ShowProductList)
        .Method("SetProductID", &DiamondListView::SetProductID)
        .Method("ProvideContent", &DiamondListView::ProvideContent);
}
