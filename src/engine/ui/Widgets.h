// The UI toolkit's widgets in one include, and their registration (UIRegistration.h).
//
// Template fields of the widgets (besides those listed in UIRegistration.h):
//   Button        interactable, targetGraphic
//   Toggle        interactable, targetGraphic, graphic, group, isOn (set silently)
//   ToggleGroup   allowSwitchOff
//   Slider        interactable, targetGraphic, minValue, maxValue, wholeNumbers, value (silent),
//                 direction (LeftToRight, RightToLeft, BottomToTop, TopToBottom), fillRect, handleRect
//   Scrollbar     interactable, targetGraphic, direction, size, value (silent), handleRect
//   ScrollRect    content, viewport, horizontal, vertical, movementType (Unrestricted, Elastic,
//                 Clamped), elasticity, inertia, decelerationRate, scrollSensitivity,
//                 horizontalScrollbar, verticalScrollbar
//   InputField    interactable, targetGraphic, textComponent, placeholder, text (silent),
//                 characterLimit, contentType (Standard ... Pin), lineType (SingleLine, MultiLine),
//                 readOnly
//   Dropdown      interactable, targetGraphic, captionText, captionImage, template, itemTemplate,
//                 options (array of strings), value (silent)
//   RecycledList  rowTemplate, rowHeight, spacing
#pragma once

#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Registers the widgets (RegisterUIComponents calls it).
void RegisterWidgets();

}  // namespace engine
