// Sorting layers: named drawing bands of the 2-D renderers. A renderer on a later layer is drawn
// over every renderer of an earlier one, whatever their order in layer.
//
// Built in: "Default" (id 0, the first band). The game adds its layers at start-up with Define, in
// drawing order; each new layer goes after the ones already defined. Process-wide; main thread
// only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayer {
public:
    // Appends a layer after the existing ones; returns its id (the existing id when the name is
    // known already; -1 for an empty name).
    static int Define(std::string name);
    // The id of a named layer, -1 when unknown.
    static int NameToID(std::string_view name);
    // The name of an id ("" when unknown).
    static std::string IDToName(int id);
    // The drawing position of a layer (0 for the first band); unknown ids draw with "Default".
    static int GetLayerValueFromID(int id);
    // Every layer name in drawing order.
    static std::vector<std::string> Layers();
    // Back to "Default" alone (tests).
    static void ResetToBuiltIn();
};

}  // namespace engine
