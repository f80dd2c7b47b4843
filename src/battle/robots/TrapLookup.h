// The static id of the trap a scene object on the "Trap" layer belongs to, read through the trap's
// TrapController on the object or above it; none when there is no such component (or its trap is
// gone).
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {
class GameObject;
}

std::optional<std::int32_t> TrapStaticId(const engine::GameObject& object);
