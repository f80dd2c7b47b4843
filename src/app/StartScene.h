// The start scene: the first scene the launcher loads, named "Start". Its builder is the one place
// where the client's start components are placed.
#pragma once

namespace engine {
class Scene;
}

inline constexpr const char* kStartSceneName = "Start";

// Fills the start scene: the camera "Main Camera", the title picture from the application's
// "Art/title.png" (left out, with a warning, when it cannot be read), a line of text under it, and
// the client's start objects (PlaceStartObjects: the pump, the sound player, the update screen and
// the start component, which runs the start-up through to the login screen); the start objects only
// on the first build of the process (later builds are the lobby's return to this scene).
void BuildStartScene(engine::Scene& scene);
