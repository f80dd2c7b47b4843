// The items-obtained popup's component (screen type obtain): holds the received items and the
// caller's end callback. Close() runs the callback once and then closes the popup through
// HideUI(obtain); a popup that goes away otherwise runs it when it is destroyed. The cells of the
// items are built by the lobby popups' own code.
//
// Main thread only. Owned by its object.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace SprotoType {
class Item;
}

class ObtainController : public engine::Component {
public:
    using ItemList = std::shared_ptr<std::vector<std::shared_ptr<SprotoType::Item>>>;

    void SetItems(ItemList list) { Items = std::move(list); }
    void SetEndAction(std::function<void()> action) { EndAction = std::move(action); }
    // Runs the end callback (once), then closes the popup.
    void Close();

    ItemList Items;
    std::function<void()> EndAction;

protected:
    void OnDestroy() override;

private:
    void RunEndAction();
};
