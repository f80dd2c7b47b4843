// Named layers: 32 slots (0..31) naming the layers that GameObjects are put on, for drawing and
// for physics masks.
//
// Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI". Further names are
// defined by the game at start-up. Process-wide; main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;

    // The index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of a layer ("" when unnamed or out of range).
    static std::string LayerToName(int layer);
    // A bit mask with the bits of the named layers (unknown names add nothing).
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    // Names layer index (8..31 are free for the game); returns false for an index out of range or a
    // built-in layer.
    static bool Define(int layer, std::string name);
    // Forgets every defined name (tests); the built-in names stay.
    static void ResetToBuiltIn();
};

}  // namespace engine
