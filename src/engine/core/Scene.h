// Scenes: the set of root objects of one loaded level, and the scene manager that switches them.
//
// One scene is active at a time; new root objects go into it. Objects kept with DontDestroyOnLoad
// live in a separate scene named "DontDestroyOnLoad" that no load replaces. A scene's content is
// made by a builder found by the scene's name: registered builders first, then the resolver hook
// (the asset layer installs one that reads scenes from bundles), otherwise the scene stays empty.
//
// Owned by the current Engine. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }
    // The root objects in order (raw pointers valid this frame).
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t RootCount() const { return m_Roots.size(); }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string m_Name;
    std::vector<std::unique_ptr<GameObject>> m_Roots;
};

// Fills a freshly created, active scene with its objects (called inside LoadScene).
using SceneBuilder = std::function<void(Scene&)>;
// Returns the builder for a scene name, or an empty function when it knows none.
using SceneResolver = std::function<SceneBuilder(std::string_view name)>;

class SceneManager {
public:
    // Replaces the active scene with a new one named name, inside the call: every object of the
    // old scene (not the kept ones) is disabled and destroyed at once (OnDisable, OnDestroy; Refs
    // read none; memory freed at the end of the frame, so the caller may be one of them), then the
    // new scene becomes active and its builder runs (Awake/OnEnable of its objects inside). A
    // builder that throws is logged and leaves the scene with what it made so far.
    static void LoadScene(std::string_view name);
    static Scene& GetActiveScene();
    // The scene of the objects kept across loads.
    static Scene& DontDestroyOnLoadScene();

    // Registers the builder of a named scene in the current engine (replacing an earlier one).
    static void RegisterSceneBuilder(std::string name, SceneBuilder builder);
    // Installs the fallback lookup for names without a registered builder (nullptr removes it).
    static void SetSceneResolver(SceneResolver resolver);
};

}  // namespace engine
