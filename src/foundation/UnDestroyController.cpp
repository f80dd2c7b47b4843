/*
 * Awake looks its object's name up in a shared map: a new name is kept, a known one destroyed.
 */
#include "foundation/UnDestroyController.h"

#include "engine/core/Object.h"

void UnDestroyController::Awake() {
    engine::GameObject& self = GetGameObject();
    if (instances.contains(self.Name())) {
        engine::Object::Destroy(&self);
        return;
    }
    instances.emplace(self.Name(), &self);
    engine::Object::DontDestroyOnLoad(&self);
}
