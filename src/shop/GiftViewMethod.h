// GiftViewMethod: the gift detail popup ("Prefabs/UI/SignIn/GiftViewUI.prefab", made by
// UIManager::CreateGiftView under the screen that opens it): a picture, a name, a description and
// how the reward is obtained. A pointer released over its background "giftview_bg" destroys it.
// Several can be open at once; each closes by its own background.
//
// Thread: main thread only. Owned by the popup's object, which goes with the screen it hangs under.
#pragma once

#include <string>

#include "engine/core/GameObject.h"

#include "foundation/HotFixBehaviour.h"

namespace engine {
class PointerEventData;
}

class GiftViewMethod : public HotFixBehaviour {
public:
    GiftViewMethod() : HotFixBehaviour("GiftViewMethod") {}

    // Pointer-up handler of the background: destroys the popup.
    void onClickUp(engine::PointerEventData& data);

    // Fills a popup: grows "giftview" in from 0.7, loads the picture, sets the three texts.
    static void Fill(engine::GameObject& popup, const std::string& gift_name, const std::string& gift_detail,
                     const std::string& getway, const std::string& gift_img);

protected:
    void Awake() override { Init(); }
    void Start() override;
};
