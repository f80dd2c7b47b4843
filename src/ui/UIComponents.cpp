/*
 * Sets the drawing order and the background size of objects built from templates. UIDepth acts
 * once, at start. ImageFitterText fills in missing references at start and sizes the image, then
 * compares the measured text size with the remembered one each frame and resizes only on a
 * difference. The registration at the end ties the field names used in templates to the members.
 */
#include "ui/UIComponents.h"

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

#include "foundation/WordCheck.h"

namespace {

void SortRenderers(engine::GameObject& object, int order) {
    // An inactive object ends its whole branch, so renderers below it that are shown later keep
    // the order they had.
    if (!object.ActiveInHierarchy())
        return;
    for (engine::Renderer* renderer : object.GetComponents<engine::Renderer>())
        renderer->SetSortingOrder(order);
    for (const auto& child : object.Children())
        SortRenderers(*child, order);
}

}  // namespace

void UIDepth::Start() {
    if (isUI) {
        engine::Canvas* canvas = GetGameObject().GetComponent<engine::Canvas>();
        if (canvas == nullptr)
            canvas = GetGameObject().AddComponent<engine::Canvas>();
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
        return;
    }
    SortRenderers(GetGameObject(), order);
}

void ImageFitterText::Start() {
    if (!image)
        image = GetGameObject().GetComponent<engine::Image>();
    if (image)
        imageRectTrans = engine::GetRectTransform(image->GetGameObject());
    if (!targetText)
        targetText = GetGameObject().GetComponentInChildren<engine::Text>();
    // The message does not end the start: with a label but no image the text is still measured,
    // and UpdateImageSize does nothing while imageRectTrans is unset.
    if (!targetText || !image) {
        engine::Log::Error(fmt::format("请检查，目标Text是否为null：{0},目标Image是否为null:{1}",
                                       targetText ? targetText->GetGameObject().Name() : "null",
                                       image ? image->GetGameObject().Name() : "null"));
    }
    if (engine::Text* text = targetText.Get()) {
        const engine::Vector3 scale = text->GetTransform().LocalScale();
        textScale = {scale.x, scale.y};
        lastTextSize = {text->PreferredWidth(), text->PreferredHeight()};
        if (useSuggestTextSetting) {
            text->SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
            text->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
        }
        Refresh();
    }
}

engine::Vector2 ImageFitterText::GetTextPreferredSize() const {
    const engine::Text* text = targetText.Get();
    if (text == nullptr)
        return {0.0f, 0.0f};
    const engine::RectTransform* rect = engine::GetRectTransform(text->GetGameObject());
    const engine::Vector2 s = rect ? rect->Size() : engine::Vector2{0.0f, 0.0f};
    if (!useTextScale)
        return s;
    const std::string& content = text->GetText();
    // Ten Latin letters at font size 20 give 200, halved to 100; in a label 150 wide that leads to
    // the preferred size below, while ten Chinese characters stay at 200 and take the label's
    // rectangle. The length counts UTF-16 units, so a character outside the basic plane counts
    // twice.
    std::int64_t n =
        static_cast<std::int64_t>(text->FontSize()) * static_cast<std::int64_t>(engine::Utf16Length(content));
    if (!IsChineseCheck::GetInstance().checkString(content))
        n /= 2;
    if (static_cast<float>(n) >= s.x)
        return {s.x * textScale.x, s.y * textScale.y};
    return {text->PreferredWidth(), text->PreferredHeight()};
}

void ImageFitterText::UpdateImageSize(engine::Vector2 size, engine::Vector2 offset) {
    if (engine::RectTransform* rect = imageRectTrans.Get()) {
        const engine::Vector2 target = size + offset;
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, target.x);
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, target.y);
    }
}

void ImageFitterText::Refresh() {
    // The offset is doubled to cover both sides: a text of 100 x 30 with the default 16 and 4
    // gives 132 x 38. Measuring again afterwards stores the size Update will see if the label's
    // rectangle changed with the image; the older value would cause another refresh.
    UpdateImageSize(GetTextPreferredSize(), sizeOffset * 2.0f);
    lastTextSize = GetTextPreferredSize();
}

void ImageFitterText::Update() {
    if (targetText && imageRectTrans && GetTextPreferredSize() != lastTextSize)
        Refresh();
}

void RegisterUIComponentsOfScreens() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<UIDepth>("UIDepth").Field("order", &UIDepth::order).Field("isUI", &UIDepth::isUI);
    // textScale and lastTextSize are left out because Start works them out from the label.
    registry.Register<ImageFitterText>("ImageFitterText")
        .Field("image", &ImageFitterText::image)
        .Field("imageRectTrans", &ImageFitterText::imageRectTrans)
        .Field("targetText", &ImageFitterText::targetText)
        .Field("sizeOffset", &ImageFitterText::sizeOffset)
        .Field("useSuggestTextSetting", &ImageFitterText::useSuggestTextSetting)
        .Field("useTextScale", &ImageFitterText::useTextScale);
}
