// ObtainSkinController: presents the items of a reward one after another, each in its own popup
// ("Prefabs/UI/Shop/ObtainedPropsUI.prefab", placed beside the caller's node) with the item's name
// and its figure or picture, and then runs the caller's completion, which credits them.
//
// Shown: the event-only skins 629 to 634 (name and figure from the skin row) and the weapon 723
// (Chinese name and picture from the weapon row); any other id keeps the template's name and shows
// nothing more. Each popup's confirm button destroys it and presents the next entry; the last one
// runs the completion once.
//
// The completion is never lost: a popup template that does not arrive, or a caller's node that is
// gone when it does, ends the presentation at once and runs the completion. An empty list, or a
// start index at or past its end, presents nothing and runs nothing.
//
// Thread: main thread only. Lifetime: a presentation keeps its state in the callbacks of its popups
// and ends with the last confirm (or the first failure); it holds the caller's node weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace SprotoType {
class Item;
}

class ObtainSkinController {
public:
    using ItemList = std::vector<std::shared_ptr<SprotoType::Item>>;

    static constexpr const char* kTemplate = "Prefabs/UI/Shop/ObtainedPropsUI.prefab";

    // Presents list from entry index to its end beside node (under node's parent), then runs
    // completion (when given).
    static void ShowObtainedPropsUI(std::int32_t index, ItemList list, engine::GameObject* node,
                                    std::function<void()> completion);
    // Fills the card "obtained" of a popup for the item propsId (index is not used).
    static void Change(engine::Transform& obtained, std::int64_t propsId, std::int32_t index);
    // The skin figure of skin id strID under trans, growing from 1 to 1.5.
    static void setGoodsSkeleton(const std::string& strID, engine::Transform* trans);
    // The weapon picture "Textures/ui/weapon/" + strPath + ".png" on the picture holder of trans.
    static void SetGoodsImage(const std::string& strPath, engine::Transform* trans);
};
