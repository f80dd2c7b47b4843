// The start scene: the first scene the launcher loads, named "Start". Its builder is the one place
// where the client's start components are placed.
#pragma once

namespace engine {
class Scene;
}

inline constexpr const char* kStartSceneName = "Start";

// Fills the start scene: the camera "Main Camera", the title picture from the application's
// "Art/title.png" (left out, with a warning, when it cannot be read) and a line of text under it.
void BuildStartScene(engine::Scene& scene);
