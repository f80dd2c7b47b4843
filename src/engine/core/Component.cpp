/*
 * Forwards a component's enabling, tasks and routines to the Engine, passing the component itself
 * so that the engine knows the owner. Stops and queries accept that there is no current engine and
 * then do nothing or report false, whereas starting work goes through Engine::Get(). Name and
 * SetEnabled also work before the component has a GameObject.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {

// Name() returns a reference, so its fallback needs static storage.
const std::string kNoName;

}  // namespace

Transform& Component::GetTransform() const {
    return m_GameObject->GetTransform();
}

const std::string& Component::Name() const {
    return m_GameObject ? m_GameObject->Name() : kNoName;
}

void Component::SetEnabled(bool enabled) {
    Engine* e = Engine::Current();
    // Without an owner or an engine only the flag is stored, and no hook runs from here.
    if (!m_GameObject || !e) {
        m_Enabled = enabled;
        return;
    }
    e->SetEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && m_GameObject && !IsDestroyed() && m_GameObject->ActiveInHierarchy();
}

std::string Component::TypeName() const {
    // Looks up the exact dynamic type, so an unregistered subclass of a registered type is logged
    // under its own C++ name.
    if (const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(*this))))
        return type->name;
    return ReadableTypeName(typeid(*this));
}

TaskId Component::StartTask(TaskStep step) {
    return Engine::Get().StartTask(*this, std::move(step));
}

void Component::StopTask(TaskId id) {
    if (Engine* e = Engine::Current())
        e->StopTask(*this, id);
}

void Component::StopAllTasks() {
    if (Engine* e = Engine::Current())
        e->StopTasksOf(*this);
}

bool Component::IsTaskRunning(TaskId id) const {
    Engine* e = Engine::Current();
    return e && e->IsTaskRunning(*this, id);
}

RoutineId Component::StartRoutine(Routine routine) {
    return Engine::Get().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (Engine* e = Engine::Current())
        e->StopRoutine(*this, id);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current())
        e->StopRoutinesOf(*this);
}

bool Component::IsRoutineRunning(RoutineId id) const {
    Engine* e = Engine::Current();
    return e && e->IsRoutineRunning(*this, id);
}

}  // namespace engine
