/*
 * Pages through a three-page guide, with index as the one state that decides what is shown. Start
 * looks up the parts by path, wires the two buttons and draws the first page. A button press
 * changes index and calls onCurrentPoint, which redraws dots, buttons and page from it. Pictures
 * are loaded through LoadManager and set in a callback, so parts are held by Ref and tested before
 * use.
 */
#include "ui/GuideUIMethod.h"

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/SoundManager.h"
#include "ui/UIType.h"

namespace {

// A null parent gives null, so lookups can be chained: if "guideShow" is missing, the parts below
// it come back null and later steps skip them.
engine::GameObject* Child(engine::GameObject* parent, const std::string& path) {
    engine::Transform* found = parent ? parent->GetTransform().Find(path) : nullptr;
    return found ? &found->GetGameObject() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

// Loads the picture at path onto the image of target (when both are still there).
void ShowPicture(engine::GameObject* target, const char* path) {
    engine::Ref<engine::Image> image(target ? target->GetComponent<engine::Image>() : nullptr);
    if (!image)
        return;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(path,
                                                         [image](std::shared_ptr<engine::Sprite> sprite) {
                                                             // The screen may have closed while the picture
                                                             // loaded, hence the second test of the image; a
                                                             // failed load leaves the old picture in place.
                                                             if (image && sprite)
                                                                 image->SetOverrideSprite(std::move(sprite));
                                                         });
}

}  // namespace

void GuideUIMethod::Start() {
    guide = Child(&GetGameObject(), "guideShow");
    engine::GameObject* last = Child(guide.Get(), "bt_last");
    engine::GameObject* next = Child(guide.Get(), "bt_next");
    bt_last = last ? last->GetComponent<engine::Button>() : nullptr;
    bt_next = next ? next->GetComponent<engine::Button>() : nullptr;
    img_one = Child(guide.Get(), "one");
    img_two = Child(guide.Get(), "two");
    img_three = Child(guide.Get(), "three");
    if (bt_last)
        bt_last->onClick.AddListener([self = engine::Ref<GuideUIMethod>(this)] {
            if (self)
                self->onBtLastEvent();
        });
    if (bt_next)
        bt_next->onClick.AddListener([self = engine::Ref<GuideUIMethod>(this)] {
            if (self)
                self->onBtNextEvent();
        });
    if (last)
        last->SetActive(false);
    if (guide) {
        // The scale is set to half at once and then grown to full size in 0.3 seconds; OutBack
        // overshoots slightly before settling. The z scale is kept as it was.
        guide->GetTransform().SetLocalScale({0.5f, 0.5f, guide->GetTransform().LocalScale().z});
        engine::Tweens::Scale(guide->GetTransform(), {1.0f, 1.0f, guide->GetTransform().LocalScale().z}, 0.3f)
            .From({0.5f, 0.5f, guide->GetTransform().LocalScale().z})
            .SetEase(engine::Ease::OutBack);
    }
    onShowGuide(true, false, false);
    onReplacePoint(0);
    // The next button shows its next-page picture from the first page on.
    if (bt_next)
        ShowPicture(Child(&bt_next->GetGameObject(), "Image"), bt_nextImg[0]);
}

void GuideUIMethod::onBtLastEvent() {
    SoundManager::GetInstance().PlaySound("press");
    // Page 0 is the lower bound, even if the hidden button's handler is called some other way.
    if (index > 0)
        --index;
    onCurrentPoint();
}

void GuideUIMethod::onBtNextEvent() {
    SoundManager::GetInstance().PlaySound("press");
    // Returning before the increment keeps index within 0 to 2. Hiding comes last because closing
    // the guide destroys this component, so no member may be touched afterwards.
    if (index == 2) {
        engine::Log::Info("\n=== 跳转 主界面 ===");
        UserData::GetInstance().SetIsFirstLogin(false);
        EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::guide);
        return;
    }
    ++index;
    onCurrentPoint();
}

void GuideUIMethod::onShowGuide(bool isOne, bool isTwo, bool isThree) {
    SetActive(img_one, isOne);
    SetActive(img_two, isTwo);
    SetActive(img_three, isThree);
}

void GuideUIMethod::onReplacePoint(int page) {
    // For page 1 this gives img0 off, img1 on, img2 off; a dot missing from the template is
    // skipped.
    for (int i : list)
        ShowPicture(Child(guide.Get(), fmt::format("curpoint/img{}", i)),
                    i == page ? strArray[0] : strArray[1]);
}

void GuideUIMethod::onCurrentPoint() {
    engine::Log::Info(fmt::format("\n=== 当前索引值为：{}", index));
    onReplacePoint(index);
    if (bt_last)
        bt_last->GetGameObject().SetActive(index != 0);
    // Set on each page change, so that paging back from page 2 to page 1 swaps the start picture
    // for the next-page one again.
    if (bt_next)
        ShowPicture(Child(&bt_next->GetGameObject(), "Image"), index == 2 ? bt_nextImg[1] : bt_nextImg[0]);
    onShowGuide(index == 0, index == 1, index == 2);
}
