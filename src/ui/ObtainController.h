// The items-obtained popup's component (screen type obtain, template "SignIn/Obtain"): lists the
// received items as cells (template "Prefabs/UI/SignIn/gift.prefab": "x" + count in its first label,
// the item's icon on the first image under its child "Image") in the row
// "obtained/Scroll View/Viewport/Content". Up to 5 items the scroll view is off; with more the row is
// aligned middle-left and grows to its preferred width, so it scrolls. Cells are placed in arrival
// order; an item without a table row keeps its count and gets no icon; a cell or icon that does not
// load is missing, the others are unaffected. Icons of items 630 to 634 are 95 x 115 at (-1, 8).
//
// When enabled the panel "obtained" grows from 0.7 with an overshoot in 0.3 s. A tap on
// "obtained_bg" (bound when it starts, added to any handler there, with the click sound) runs the end
// callback, then closes the popup through HideUI(obtain). Close() does the same; a popup that goes
// away otherwise runs the callback when it is destroyed, so it always runs once.
//
// ObtainedUIMethod is the simpler component some reward popups carry: a tap on its "obtained_bg"
// (its handler replaces any there) destroys its own object, without the screen manager. It is not
// on the "SignIn/Obtain" template.
//
// Main thread only. Owned by their objects.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

#include "foundation/HotFixBehaviour.h"

namespace SprotoType {
class Item;
}

class ObtainController : public engine::Component {
public:
    using ItemList = std::shared_ptr<std::vector<std::shared_ptr<SprotoType::Item>>>;

    void SetItems(ItemList list);
    void SetEndAction(std::function<void()> action) { EndAction = std::move(action); }
    // Runs the end callback (once), then closes the popup.
    void Close();

    ItemList Items;
    std::function<void()> EndAction;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RunEndAction();
};

class ObtainedUIMethod : public HotFixBehaviour {
public:
    ObtainedUIMethod() : HotFixBehaviour("ObtainedUIMethod") {}

    void onClickUp(engine::GameObject* object);

protected:
    void Awake() override { Init(); }
    void Start() override;
};
