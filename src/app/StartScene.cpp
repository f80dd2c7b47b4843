#include "StartScene.h"

#include "engine/core/Scene.h"

void BuildStartScene(engine::Scene& scene) {
    // The client's start components are placed here as they arrive.
    (void)scene;
}
