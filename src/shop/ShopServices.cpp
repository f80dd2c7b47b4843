#include "shop/ShopServices.h"

#include "engine/core/ComponentRegistry.h"

void InstallShopServices() {
    auto& registry = engine::ComponentRegistry::Instance();
    (void)registry;
}
