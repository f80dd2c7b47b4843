// Registers the UI toolkit's component types with the ComponentRegistry and their events with the
// template format, so that screens are authored as template files (Template.h).
//
// Call RegisterUIComponents() once at start-up, before templates are instantiated (the launcher
// does; tests call it in their set-up). Calling it again re-registers (harmless; after
// ComponentRegistry::Clear it is needed again).
//
// Type names and their template fields (enum values by name, colours as [r, g, b, a] in 0..1,
// vectors as [x, y], sprites as {"$asset": ...}, references as {"$ref": "path"}):
//   RectTransform     anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition, anchoredPosition3D
//   Canvas            overrideSorting, sortingOrder
//   CanvasScaler      uiScaleMode (ConstantPixelSize, ScaleWithScreenSize), referenceResolution,
//                     matchWidthOrHeight, scaleFactor
//   Image             sprite, color, raycastTarget, type (Simple, Filled), fillMethod (Horizontal,
//                     Vertical, Radial360), fillAmount, fillOrigin, fillClockwise
//   Text              text, fontSize, fontStyle (Normal, Bold), color, alignment (UpperLeft ...
//                     LowerRight), horizontalOverflow (Wrap, Overflow), verticalOverflow (Truncate,
//                     Overflow), richText, lineSpacing, raycastTarget
//   Mask              showMaskGraphic
//   LayoutElement     ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight,
//                     flexibleWidth, flexibleHeight
//   ContentSizeFitter horizontalFit, verticalFit (Unconstrained, MinSize, PreferredSize)
//   HorizontalLayoutGroup, VerticalLayoutGroup
//                     padding [left, right, top, bottom], spacing, childAlignment, childControlWidth,
//                     childControlHeight, childForceExpandWidth, childForceExpandHeight
//   GridLayoutGroup   padding, cellSize, spacing, startCorner (UpperLeft, UpperRight, LowerLeft,
//                     LowerRight), startAxis (Horizontal, Vertical), constraint (Flexible,
//                     FixedColumnCount, FixedRowCount), constraintCount, childAlignment
// and the widgets of Widgets.h (see there). Handler events bound by method name: Button
// "onClick"; Toggle, Slider, Scrollbar, ScrollRect, InputField and Dropdown "onValueChanged";
// InputField "onEndEdit". A bound method that takes a string receives the event's value as text.
//
// Main thread only.
#pragma once

namespace engine {

void RegisterUIComponents();

}  // namespace engine
