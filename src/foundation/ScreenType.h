// The screen type as the layers below the screen framework know it: the 32-bit enumeration UIType,
// declared here without its values, which ui/UIType.h defines (tips 0 ... sharetips 42). Below ui it
// travels as a whole value (the "ShowUI" and "HideUI" events, IScreenService) and is never spelled
// out by name.
#pragma once

#include <cstdint>

enum class UIType : std::int32_t;

// How the event bus names this payload type in its signature texts (found by argument lookup).
constexpr const char* EventArgTypeName(const UIType*) {
    return "UIType";
}
