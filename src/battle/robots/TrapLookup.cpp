/*
 * Climbs from a scene object to its TrapController, then locks the weak link, so a trap already
 * released gives no id.
 */
#include "battle/robots/TrapLookup.h"

#include "engine/core/GameObject.h"

#include "battle/TrapEntity.h"

std::optional<std::int32_t> TrapStaticId(const engine::GameObject& object) {
    const auto* controller = object.GetComponentInParent<TrapController>();
    const std::shared_ptr<TrapEntity> trap = controller != nullptr ? controller->Entity.lock() : nullptr;
    if (!trap) {
        return std::nullopt;
    }
    return trap->StaticId;
}
