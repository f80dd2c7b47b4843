/*
 * Keeps the layer names in one process-wide list where a layer's index is both its id and its
 * drawing position. Define appends, the lookups search or index the list, and ids stay valid until
 * ResetToBuiltIn.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>

namespace engine {
namespace {

// The id of a layer is its place in this list: layers are only ever appended.
std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default"};
    return names;
}

}  // namespace

int SortingLayer::Define(std::string name) {
    if (name.empty())
        return -1;
    // A repeated name keeps its first position, so defining it again does not move the layer.
    if (int id = NameToID(name); id >= 0)
        return id;
    Names().push_back(std::move(name));
    return static_cast<int>(Names().size()) - 1;
}

int SortingLayer::NameToID(std::string_view name) {
    const auto& names = Names();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::string SortingLayer::IDToName(int id) {
    const auto& names = Names();
    return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[id] : std::string();
}

int SortingLayer::GetLayerValueFromID(int id) {
    return id >= 0 && static_cast<std::size_t>(id) < Names().size() ? id : 0;
}

std::vector<std::string> SortingLayer::Layers() {
    return Names();
}

void SortingLayer::ResetToBuiltIn() {
    // Leaves "Default", which is created first and is never removed.
    Names().resize(1);
}

}  // namespace engine
