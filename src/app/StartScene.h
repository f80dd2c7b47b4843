// The start scene: the first scene the launcher loads, named "Start". Its builder is the one place
// where the client's start components are placed.
#pragma once

namespace engine {
class Scene;
}

inline constexpr const char* kStartSceneName = "Start";

// Fills the start scene (empty for now).
void BuildStartScene(engine::Scene& scene);
