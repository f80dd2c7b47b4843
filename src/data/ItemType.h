// ItemType: the kind of an item (ItemData::Type and GameConfigManager::getItemTypeByID).
#pragma once

#include <cstdint>

enum class ItemType : std::int32_t {
    COIN = 1,        // coins: the balance is the count of item 1
    DIAMOND = 2,     // diamonds: the balance is the count of item 2
    RESOURCE = 3,    // battle pick-up adding the item's Value to the actor's experience
    ADDBLOOD = 4,    // battle pick-up adding the item's Value to the actor's hit points
    STRENGTHEN = 5,  // battle prop
    SKIN = 6,        // a skin; details in the skin table
    WEAPON = 7,      // a weapon; details in the weapon table
    AXE = 8,         // lottery axes 730, 731, 732
    FRAGMENT = 9,    // fragments, a currency for exchanges
    FLARE = 10,      // flares; details in the skin table
    GIFTS = 11,      // gift items
};
