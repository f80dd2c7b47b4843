/*
 * Binds component names to C++ types, one Register call per type, and chains named fields and
 * methods onto that call as member pointers where a type has them to offer. Other types are left
 * to their own RegisterType, or to RegisterActivityComponents. No component is created here.
 */
#include "shop/ShopServices.h"

#include "engine/core/ComponentRegistry.h"

#include "shop/ActivityComponents.h"
#include "shop/CoinListView.h"
#include "shop/DiamondBar.h"
#include "shop/FirstSaleMethod.h"
#include "shop/GoodsUI.h"
#include "shop/PackUI.h"
#include "shop/PayController.h"
#include "shop/PropsItem.h"
#include "shop/PurchaseUI.h"
#include "shop/RowItem.h"
#include "shop/ShopListView.h"
#include "shop/TreasureUI.h"
#include "shop/WishingMethod.h"

void InstallShopServices() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<DiamondBar>("DiamondBar");
    registry.Register<RowItem>("RowItem");
    registry.Register<ShopUI>("ShopUI");
    // Taking the address of content_ from this free function compiles only while that field stays
    // public.
    registry.Register<ShopListView>("ShopListView").Field("content_", &ShopListView::content_);
    registry.Register<GoodsUI>("GoodsUI");
    registry.Register<PropsItem>("PropsItem");
    registry.Register<PropsUI>("PropsUI");
    registry.Register<CoinListView>("CoinListView")
        .Field("content_", &CoinListView::content_)
        .Field("item_template_", &CoinListView::item_template_);
    registry.Register<PackUI>("PackUI");
    registry.Register<PackListView>("PackListView")
        .Field("content_", &PackListView::content_)
        .Field("item_template_", &PackListView::item_template_);
    // The compiler checks the member pointers but not the quoted names, so after a rename in C++
    // the string must still match what the templates use.
    registry.Register<WishingMethod>("WishingMethod")
        .Method("onCloseEvent", &WishingMethod::onCloseEvent)
        .Method("onConfirm", &WishingMethod::onConfirm)
        .Method("onHelp", &WishingMethod::onHelp)
        .Method("onEnabledEvent", &WishingMethod::onEnabledEvent);
    registry.Register<TreasureUI>("TreasureUI").Field("m_ObjFrame", &TreasureUI::m_ObjFrame);
    PurchaseUI::RegisterType();
    DiamondListView::RegisterType();
    FirstSaleMethod::RegisterType();
    FirstRechargeMethod::RegisterType();
    PayReceiver::RegisterType();
    RegisterActivityComponents();
}
