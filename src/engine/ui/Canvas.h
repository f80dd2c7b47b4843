// Canvas: the root of a tree of UI objects drawn over the screen, and its scaler.
//
// A root canvas (a Canvas with no Canvas above it) covers the whole screen: every frame it sets its
// own RectTransform to the screen size divided by its scale factor and maps its children to screen
// pixels, so canvas pixels times ScaleFactor() are screen pixels (origin bottom-left, y up). Its
// scale factor comes from a CanvasScaler on the same object (1 without one). Children are drawn in
// hierarchy order (a parent before its children, siblings by sibling index), later ones on top.
//
// A Canvas below another one is a nested canvas: with OverrideSorting() it is drawn as a layer of
// its own, ordered among all canvases by SortingOrder() (higher on top; equal orders keep the
// order in which they are met in the hierarchy); without it, it is simply part of its parent canvas.
// Pointer events find the topmost graphic in the same order.
//
// Adding a Canvas to an object with a plain Transform gives it a RectTransform. The client's UI root
// is the root canvas object named "Canvas" (CreateRootCanvas makes one that is kept across scene
// loads); GlobalManager::GetUICanvas finds it.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode UiScaleMode() const { return m_Mode; }
    void SetUiScaleMode(ScaleMode mode) { m_Mode = mode; }
    // ScaleWithScreenSize: the screen size the layout was made for (canvas pixels), and how much the
    // height counts against the width (0: only the width, 1: only the height). The factor is the
    // linear blend (1 - m) * screenWidth / referenceWidth + m * screenHeight / referenceHeight.
    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { m_ReferenceResolution = resolution; }
    float MatchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float match) { m_Match = match; }
    // ConstantPixelSize: the factor itself.
    float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor) { m_ScaleFactor = factor; }

    // The factor for a screen size (at least a tiny positive value).
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;

private:
    ScaleMode m_Mode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_ReferenceResolution{1280.0f, 720.0f};
    float m_Match = 0.0f;
    float m_ScaleFactor = 1.0f;
};

class Canvas : public Component {
public:
    bool OverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // No active Canvas above this one.
    bool IsRootCanvas() const;
    // The root canvas this one belongs to (itself for a root).
    Canvas* RootCanvas() const;
    // Canvas pixels to screen pixels: the scaler's factor for the current screen (of the root).
    float ScaleFactor() const;
    // The size of the root canvas in canvas pixels (the screen size divided by the scale factor).
    Vector2 CanvasSize() const;
    // Screen pixels (origin bottom-left) to canvas pixels of the root canvas (origin bottom-left)
    // and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;

    // For a root canvas: sizes and places its rectangle for the current screen size (the UI system
    // does this every frame; call it after changing the screen size to see the effect at once).
    void FitToScreen();

    // Makes a root canvas object (RectTransform, Canvas, CanvasScaler with the given reference
    // resolution and match, layer "UI") kept across scene loads. Returns its Canvas.
    static Canvas* CreateRootCanvas(std::string name = "Canvas",
                                    Vector2 referenceResolution = {1280.0f, 720.0f},
                                    float matchWidthOrHeight = 0.0f);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_OverrideSorting = false;
    int m_SortingOrder = 0;
};

}  // namespace engine
