// The screen type as the layers below the screen framework know it: the 32-bit enumeration UIType,
// declared here without its values, which ui/UIType.h defines (tips 0 ... sharetips 42). Below ui it
// travels as a whole value (the "ShowUI" and "HideUI" events, IScreenService); the few types the
// lower layers name have constants in ScreenTypes, which ui/UIType.h checks against its values.
#pragma once

#include <cstdint>

enum class UIType : std::int32_t;

// How the event bus names this payload type in its signature texts (found by argument lookup).
constexpr const char* EventArgTypeName(const UIType*) {
    return "UIType";
}

// The screen types named below ui.
namespace ScreenTypes {
inline constexpr UIType tips{0};
inline constexpr UIType tipsone{1};
inline constexpr UIType busying{5};
inline constexpr UIType loading{7};
inline constexpr UIType login{8};
inline constexpr UIType main{10};
inline constexpr UIType notice{13};
inline constexpr UIType share{41};
}  // namespace ScreenTypes
