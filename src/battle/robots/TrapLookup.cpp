#include "battle/robots/TrapLookup.h"

#include "engine/core/GameObject.h"

std::optional<std::int32_t> TrapStaticId(const engine::GameObject& /*object*/) {
    // Trap objects carry no trap component yet: no trap is known to block a way.
    return std::nullopt;
}
