// The battle camera's component, on the scene object "SceneCamera" of the map scene: at every
// physics step it follows the player's own actor inside the map bounds (SceneData) and moves the
// map's decorative background layers with it.
//
// Follow: x = min(Max.x - W/2, max(Min.x + W/2, target x)), y = max(Min.y + H/2, target y), with W
// and H the view's width and height; no smoothing, no upper bound; z kept. A map narrower than the
// view puts x at Max.x - W/2.
// Layers: layer j of picture width sx moves to x = cx * |(mapWidth - sx) / (mapWidth - W)| * fx
// and follows the camera's vertical movement by fy. On a map exactly as wide as the view (the
// camera cannot move sideways there) the ratio is taken as 1: the layer keeps to the camera.
//
// Units: world units. Thread: main thread only. Lifetime: lives with the map scene; `target` is a
// weak handle (the camera stays still while it is none).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

class CameraController : public engine::Component {
public:
    // The followed object (the player's own actor, set when that actor is created).
    engine::Ref<engine::GameObject> target;
    // Parent of the decorative layers, the layers themselves and their follow factors (x, y); set
    // by the scene. m_LayerFactors has one entry per layer. A scene that gives no layers has them
    // found when the camera wakes: the children of m_MoveLayer, or of the scene object "MoveLayer",
    // in order, with the factors the scene gives and (1, 1) for the rest.
    engine::Ref<engine::GameObject> m_MoveLayer;
    std::vector<engine::Ref<engine::GameObject>> m_Layers;
    std::vector<engine::Vector2> m_LayerFactors;

    float FrustumWidth() const { return m_FrustumWidth; }
    float FrustumHeight() const { return m_FrustumHeight; }
    void SetFrustum(float width, float height);
    // Per layer: width and height of its pictures (GetDecorateSize).
    const std::vector<engine::Vector2>& MoveLayerSize() const { return m_MoveLayerSize; }

    // The camera's place for a target at (tx, ty) with a view of w x h in the bounds min..max.
    static engine::Vector2 FollowPosition(engine::Vector2 targetPos, float w, float h, engine::Vector3 min,
                                          engine::Vector3 max);
    // A layer's x for the camera at cx: see above.
    static float LayerX(float cx, float layerWidth, float factor, float w, engine::Vector3 min,
                        engine::Vector3 max);

    // m_Layers = the children of m_MoveLayer in order, every factor (1, 1); both empty without it.
    void checkLayer();
    // Measures each layer: the box around every sprite on it and below it, from the origin.
    void GetDecorateSize();
    void UpdateCamera();
    void UpdateDecorateLayer();
    // Debugging: the four edges of the world box (at its centre's depth) as red debug lines for
    // the next frame drawn (engine/render/DebugLines.h), over this camera's view as over any other.
    static void Draw(const engine::Bounds& box);

protected:
    void Awake() override;
    void FindSceneLayers();
    void FixedUpdate() override;

private:
    float m_FrustumHeight = 0.0f;
    float m_FrustumWidth = 0.0f;
    engine::Vector3 m_LastPosition;
    std::vector<engine::Vector2> m_MoveLayerSize;
};
