// ShowAttribute: draws the ability points of skins and flares in the bag, either as pips in the six
// rows of the bag's attribute panel ("Attribute/<row>/Scroll View/Viewport/Content", rows "blood",
// "speed", "attack", "scope", "distance", "defense" for abilities 1 to 6) or as icons stacked down one
// tile ("img" + i at (-88, 68 - 38 i)).
//
// An ability list fills at most 5 slots: entries past the fifth are dropped, and ids outside 1 to 6
// are skipped; either is logged once per drawing. Only the latest panel drawing counts: pips of an
// earlier drawing that arrive after a later one has cleared the rows are destroyed.
//
// Main thread only. A plain object made for one drawing; the pips and icons it creates belong to the
// scene (their load callbacks hold weak handles).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class ShowAttribute {
public:
    static constexpr std::size_t kSlots = 5;
    // Ability ids less 1, in list order, and how many slots are used.
    struct IndexArray {
        std::array<std::int32_t, kSlots> slots{};
        std::size_t count = 0;
    };

    engine::Ref<engine::Transform> transform;
    const std::array<std::string, 6> img_attributeArray{
        "Textures/ui/gaming/attribute_hp.png",       "Textures/ui/gaming/attribute_speed.png",
        "Textures/ui/gaming/attribute_attack.png",   "Textures/ui/gaming/attribute_scope.png",
        "Textures/ui/gaming/attribute_distance.png", "Textures/ui/gaming/attribute_defense.png"};
    const std::array<std::string, 6> str_attribute{"blood", "speed",    "attack",
                                                   "scope", "distance", "defense"};

    // Redraws the panel under panel for the skin's and the flare's lists (none: nothing of it).
    void onSetAttribute(const std::vector<std::int32_t>* skin, const std::vector<std::int32_t>* flare,
                        engine::Transform* panel);
    // Draws the icons of the list on one tile (none or empty: nothing).
    void onLoadAttributeImage(const std::vector<std::int32_t>* list, engine::Transform* tile);
    static IndexArray onAddAttribute(const std::vector<std::int32_t>& list);
    void onRemoveAllItem();
    void onShowAttributeValue(const IndexArray& indexes);
    void onLoadingAttribute(const IndexArray& indexes);

    // The row Content of index under the panel (none when missing).
    engine::Transform* RowContent(std::size_t index) const;

private:
    // A counter per panel node: bumped by every redraw, read by arriving pips.
    std::uint64_t m_Drawing = 0;
};
