// The client's start objects, placed in the start scene by the launcher (and by tests of the
// started client):
//   "MessageCenter" (kept across scene loads): the per-frame pump;
//   "SoundPlay" (kept): the player of SoundManager's requests;
//   "UpdateUI" with its children "Text" and "Slider" (UI widgets, from a template that comes with
//   the application), under the UI root canvas "Canvas" when there is one: the update screen;
//   "Drive": the start component, which keeps its own object and adds the asset loader and the host
//   bridge to it (see Drive.h).
// The objects are created in this order, so the pump runs before the start-up in every frame.
//
// Main thread; needs a current Engine.
#pragma once

namespace engine {
class GameObject;
}

struct StartObjects {
    engine::GameObject* messageCenter = nullptr;
    engine::GameObject* soundPlay = nullptr;
    engine::GameObject* updateScreen = nullptr;
    engine::GameObject* drive = nullptr;
};

// Places the start objects in the active scene and returns them.
StartObjects PlaceStartObjects();
