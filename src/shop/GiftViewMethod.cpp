/*
 * Fills the gift detail popup and destroys it when the pointer is released over its background.
 * SignInOfWeek::onShowGiftView asks UIManager for the popup and gives it a callback that hands the
 * new object to Fill, while Start connects the background to onClickUp.
 */
#include "shop/GiftViewMethod.h"

#include "engine/core/Object.h"
#include "engine/ui/UIEventData.h"

#include "shop/ActivityViews.h"
#include "shop/SignInOfWeek.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

void GiftViewMethod::Start() {
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (UIEventTrigger* trigger = UIEventTrigger::Get(activity::Child(&GetGameObject(), "giftview_bg"), true))
        trigger->onPointerUp = [self](engine::PointerEventData& data) {
            // The component is looked up again through the handle, so a release that arrives after
            // the popup has gone does nothing.
            if (auto* view = self ? self->GetComponent<GiftViewMethod>() : nullptr)
                view->onClickUp(data);
        };
}

void GiftViewMethod::onClickUp(engine::PointerEventData& /*data*/) {
    engine::Object::Destroy(&GetGameObject());
}

void GiftViewMethod::Fill(engine::GameObject& popup, const std::string& gift_name,
                          const std::string& gift_detail, const std::string& getway,
                          const std::string& gift_img) {
    // A popup without this panel only loses the animation; the picture and texts are still set.
    if (engine::GameObject* panel = activity::Child(&popup, "giftview"))
        activity::GrowIn(*panel, {0.7f, 0.7f, 1.0f}, 0.3f);
    activity::SetPicture(&popup, "giftview/goods/img_goods", gift_img);
    activity::SetText(&popup, "giftview/lab_giftTitle", gift_name);
    activity::SetText(&popup, "giftview/lab_giftDetail", gift_detail);
    activity::SetText(&popup, "giftview/lab_giftGetPath", getway);
}

void SignInOfWeek::onShowGiftView(engine::Transform* trans, std::string gift_name, std::string gift_detail,
                                  std::string getway, std::string gift_img) {
    // The strings are moved into the callback, so they stay valid however late the popup is made.
    UIManager::GetInstance().CreateGiftView(
        trans, [gift_name = std::move(gift_name), gift_detail = std::move(gift_detail),
                getway = std::move(getway), gift_img = std::move(gift_img)](engine::GameObject* popup) {
            if (popup)
                GiftViewMethod::Fill(*popup, gift_name, gift_detail, getway, gift_img);
        });
}
