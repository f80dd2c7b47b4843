/*
 * Keeps one process-wide table of layer names indexed by layer number, and converts between names,
 * indices and bit masks. An empty entry means an unnamed layer.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {

// Slots 3, 6 and 7 are reserved although they have no name. Negative values pass this test too, so
// Define checks the range itself.
constexpr bool IsBuiltIn(int layer) {
    return layer <= 7;
}

std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed slot.
    if (name.empty())
        return -1;
    const auto& names = Names();
    // When two slots share a name, the lower index wins.
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name)
            return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount)
        return {};
    return Names()[layer];
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        // Skips the -1 of an unknown name, which is not a valid shift count. "Default" and "UI"
        // give 1 | 32 = 33.
        if (layer >= 0)
            mask |= 1u << layer;
    }
    return mask;
}

bool Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kCount || IsBuiltIn(layer))
        return false;
    Names()[layer] = std::move(name);
    return true;
}

void Layers::ResetToBuiltIn() {
    auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (!IsBuiltIn(i))
            names[i].clear();
}

}  // namespace engine
