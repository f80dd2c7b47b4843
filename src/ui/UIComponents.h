// Two components that screen templates carry and no code calls: UIDepth (the drawing order of a
// sub-tree) and ImageFitterText (a background image that follows the size of its text).
//
// Main thread only. Owned by their objects.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// When it starts: with isUI, the own object's canvas (added when missing) is drawn as a layer of
// its own at sorting order `order`; otherwise every renderer of the active objects from the own
// one down gets that sorting order.
class UIDepth : public engine::Component {
public:
    std::int32_t order = 0;
    bool isUI = true;

protected:
    void Start() override;
};

// Keeps the image's size at the text's size plus sizeOffset on each side (canvas pixels),
// refreshed in the frame after the text's size changes.
class ImageFitterText : public engine::Component {
public:
    engine::Ref<engine::Image> image;  // template; else the own object's image
    engine::Ref<engine::RectTransform> imageRectTrans;
    engine::Ref<engine::Text> targetText;  // template; else the first label on the own object or below
    engine::Vector2 textScale;
    engine::Vector2 lastTextSize;
    engine::Vector2 sizeOffset{16.0f, 4.0f};
    bool useSuggestTextSetting = true;
    bool useTextScale = true;

    // (0, 0) without a label. With useTextScale, a text estimated at least as wide as the label
    // (font size x characters, halved unless it holds a Chinese character) gives the label's
    // rectangle scaled by textScale, otherwise the label's preferred size; without it the label's
    // rectangle.
    engine::Vector2 GetTextPreferredSize() const;
    void UpdateImageSize(engine::Vector2 size, engine::Vector2 offset);
    void Refresh();

protected:
    void Start() override;
    void Update() override;
};

// Registers UIDepth and ImageFitterText for templates. Main thread, at start-up.
void RegisterUIComponentsOfScreens();
