/*
 * Forwards the static object operations to the Engine; Destroy does nothing without a current
 * engine, while the other two go through Engine::Get().
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace engine {

void Object::Destroy(Object* object, float delaySeconds) {
    if (Engine* e = Engine::Current())
        e->RequestDestroy(object, delaySeconds);
}

void Object::DontDestroyOnLoad(Object* object) {
    Engine::Get().KeepAcrossLoads(object);
}

GameObject* Object::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return Engine::Get().Clone(original, parent, worldPositionStays);
}

}  // namespace engine
