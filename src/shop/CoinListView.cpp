/*
 * Builds the rows of coin packs and turns a tap on a tile into a purchase. UpdateList empties
 * content_ and refills it from the config table, with the tiles arriving later through load
 * callbacks. A press stores ClickPos; the release compares against it to tell a tap from a scroll,
 * then stores ItemID and calls BuyCoin. From there the work runs through nested callbacks:
 * confirmation, server request, reward popup, hide event. Those callbacks carry copied numbers
 * instead of the view, so they don't depend on it still being there.
 */
#include "shop/CoinListView.h"

#include <cmath>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "shop/RowItem.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

std::string CoinListView::ConfirmText(std::int32_t diamond, std::int32_t num) {
    return fmt::format("是否花费{}钻石   购买{}金币?", diamond, num);
}

void CoinListView::Start() {
    // The handlers hold a Ref to the object and look the component up at each event, so a pointer
    // event that arrives after the object is destroyed does nothing.
    engine::Ref<engine::GameObject> me(&GetGameObject());
    if (UIEventTrigger* trigger = UIEventTrigger::Get(&GetGameObject(), true)) {
        trigger->onPointerDown = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<CoinListView>() : nullptr)
                view->OnClickDown(data);
        };
        trigger->onPointerUp = [me](engine::PointerEventData& data) {
            if (auto* view = me ? me->GetComponent<CoinListView>() : nullptr)
                view->OnClickUp(data);
        };
    }
    GoodsType = ItemType::COIN;
    UpdateList();
}

void CoinListView::RemoveAllListViewItem() {
    if (!content_)
        return;
    for (std::size_t i = 0; i < content_->ChildCount(); ++i)
        engine::Object::Destroy(&content_->GetChild(i)->GetGameObject());
}

void CoinListView::UpdateList() {
    // Clearing comes before the template check, so a missing template leaves an empty list instead
    // of stale rows.
    RemoveAllListViewItem();
    if (!content_ || !item_template_)
        return;
    const RowList<CoinData> packs = GameConfigManager::GetInstance().GetCoinData();
    const std::size_t n = packs.size();
    // Rounds up to whole rows: 7 packs give 7 / 3 = 2 plus 1 for the remainder, so 3 rows, the
    // last with one tile. No packs give no rows.
    const std::size_t rows = n / 3 + (n % 3 != 0 ? 1 : 0);
    std::size_t k = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        engine::GameObject* row = engine::Object::Instantiate(*item_template_, content_.Get(), false);
        row->SetActive(true);
        engine::Ref<engine::Transform> container(&row->GetTransform());
        for (std::size_t j = 0; j < 3 && k < n; ++j, ++k) {
            const std::int32_t id = packs[k]->Id();
            LoadManager::CreateInstanceAutoRelease(
                "Prefabs/UI/Shop/RowItem.prefab", [container, id, j](engine::GameObject* tile) {
                    if (tile == nullptr)
                        return;
                    // A later UpdateList can destroy the row while its tile is still loading. The
                    // tile then has no place to go and is destroyed here.
                    if (!container) {
                        engine::Object::Destroy(tile);
                        return;
                    }
                    tile->GetTransform().SetParent(container.Get(), false);
                    tile->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                    if (auto* item = tile->GetComponent<RowItem>()) {
                        item->ItemID = id;
                        item->GoodsType = ItemType::COIN;
                        item->UpdateGoodsData();
                    }
                    // The column was captured when the load was requested, so tiles land in table
                    // order whichever loads first: x is 40, 286 or 532.
                    if (auto* rect = engine::GetRectTransform(*tile))
                        rect->SetAnchoredPosition3D({40.0f + 246.0f * static_cast<float>(j), 0.0f, 0.0f});
                });
        }
    }
    content_->SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void CoinListView::OnClickDown(engine::PointerEventData& eventData) {
    ClickPos = eventData.position;
}

void CoinListView::OnClickUp(engine::PointerEventData& eventData) {
    engine::GameObject* over = eventData.pointerCurrentRaycast.gameObject.Get();
    // More than 6 units of vertical travel counts as a scroll: pressed at y 100, a release at 106
    // is still a tap, one at 107 is not. Sideways travel is not checked.
    if (over == nullptr || std::abs(eventData.position.y - ClickPos.y) > 6.0f)
        return;
    // The raycast may hit a graphic inside the tile, so the direct parent is tried as well, one
    // level up and no further.
    RowItem* tile = over->GetComponent<RowItem>();
    if (tile == nullptr && over->GetTransform().Parent() != nullptr)
        tile = over->GetTransform().Parent()->GetGameObject().GetComponent<RowItem>();
    if (tile == nullptr)
        return;
    ItemID = tile->ItemID;
    engine::Log::Info(fmt::format("============Click{}============", ItemID));
    BuyCoin(ItemID);
}

void CoinListView::BuyCoin(std::int64_t) {
    const CoinData* pack = GameConfigManager::GetInstance().GetCoinDataByID(ItemID);
    if (pack == nullptr)
        return;
    // Copied out so that the callbacks below don't depend on the pack pointer. The lookup above
    // goes by the ItemID member, which OnClickUp sets just before the call.
    const std::int32_t id = ItemID, type = pack->Type(), num = pack->Num(), diamond = pack->Diamond();
    UIManager::GetInstance().ShowTipsTwoUi(
        ConfirmText(diamond, num), "取消", nullptr, "确定", [id, type, num, diamond] {
            RequestManager::BuyCoin(id, [type, num, diamond] {
                // The reply has set both balances already.
                platform::stats::Statistics::Record("buy",
                                                    fmt::format("item=1 amount={} price={}", num, diamond));
                SoundManager::GetInstance().PlaySound("purchase");
                auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
                auto item = std::make_shared<SprotoType::Item>();
                // The popup entry takes the pack's Type as its item id; the pack's own id serves
                // only for the request.
                item->SetId(type);
                item->SetNum(num);
                list->push_back(std::move(item));
                UIManager::GetInstance().ShowObtain(std::move(list), [] {
                    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::purchase);
                });
            });
        });
}
