/*
 * Copies out a scene's root pointers and forwards the SceneManager calls to the Engine, so the
 * manager keeps no state itself.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : m_Name(std::move(name)) {}
// Defined here, where GameObject is a complete type, because destroying the unique_ptr roots needs
// it.
Scene::~Scene() = default;

// The result is a snapshot: later changes to the root list do not alter it, and the scene keeps
// ownership.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_Roots.size());
    for (const auto& root : m_Roots)
        out.push_back(root.get());
    return out;
}

void SceneManager::LoadScene(std::string_view name) {
    Engine::Get().LoadScene(name);
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Get().ActiveScene();
}

Scene& SceneManager::DontDestroyOnLoadScene() {
    return Engine::Get().KeptScene();
}

void SceneManager::RegisterSceneBuilder(std::string name, SceneBuilder builder) {
    Engine::Get().RegisterSceneBuilder(std::move(name), std::move(builder));
}

void SceneManager::SetSceneResolver(SceneResolver resolver) {
    Engine::Get().SetSceneResolver(std::move(resolver));
}

}  // namespace engine
