// The currency-shortage popup ("Prefabs/UI/Shop/CurrencyShortageUI.prefab", loaded by
// UIManager::ShowShortageTips under the caller's object; in no screen table). Its confirm button
// destroys it and opens the top-up window on the diamond tab (isDiamond) or the coin tab; its cancel
// button only destroys it. Both buttons ("Shortage/bt_confirm", "Shortage/bt_cancel") are bound when
// it starts, with the click sound.
//
// Main thread only. Owned by its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class ShortageUIMethod : public engine::Component {
public:
    engine::Ref<engine::GameObject> shortageUI;  // its own object, from the start on
    bool isDiamond = false;

    void onConfirmEvent(engine::GameObject* object);
    void onCancelEvent(engine::GameObject* object);

protected:
    void Start() override;
};
