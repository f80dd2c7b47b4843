#include "shop/ShopServices.h"

#include "engine/core/ComponentRegistry.h"

#include "shop/ActivityComponents.h"
#include "shop/CoinListView.h"
#include "shop/DiamondBar.h"
#include "shop/GoodsUI.h"
#include "shop/PropsItem.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"

void InstallShopServices() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<DiamondBar>("DiamondBar");
    registry.Register<RowItem>("RowItem");
    registry.Register<ShopUI>("ShopUI");
    registry.Register<ShopListView>("ShopListView").Field("content_", &ShopListView::content_);
    registry.Register<GoodsUI>("GoodsUI");
    registry.Register<PropsItem>("PropsItem");
    registry.Register<PropsUI>("PropsUI");
    registry.Register<CoinListView>("CoinListView")
        .Field("content_", &CoinListView::content_)
        .Field("item_template_", &CoinListView::item_template_);
    RegisterActivityComponents();
}
