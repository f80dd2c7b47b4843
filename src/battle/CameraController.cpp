/*
 * Keeps a camera on a followed object and shifts background layers to give depth. Awake takes the
 * view size, then collects the layers, then measures them, in that order because measuring walks
 * m_Layers. Each physics step moves the camera first and the layers second, since their places are
 * worked out from the camera's new position. m_Layers, m_LayerFactors and m_MoveLayerSize belong
 * together by index.
 */
#include "battle/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteRenderer.h"

#include "battle/SceneData.h"

namespace {

// Grows box around every sprite on object and below it.
void EncloseSprites(const engine::GameObject& object, engine::Bounds& box) {
    if (const auto* sprite = object.GetComponent<engine::SpriteRenderer>()) {
        box.Encapsulate(sprite->GetBounds());
    }
    const engine::Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        EncloseSprites(transform.GetChild(i)->GetGameObject(), box);
    }
}

}  // namespace

void CameraController::Awake() {
    engine::GameObject* scene = engine::GameObject::Find("SceneCamera");
    const auto* camera = scene ? scene->GetComponent<engine::Camera>() : nullptr;
    // Without a camera here either, the view size stays as it was, 0 x 0 at first, and
    // FollowPosition then limits the camera's centre by the bare map edges.
    if (camera == nullptr) {
        camera = GetGameObject().GetComponent<engine::Camera>();
    }
    if (camera != nullptr) {
        // OrthographicSize is half the view's height: a size of 5 with an aspect of 1.6 gives a
        // view 10 high and 16 wide.
        m_FrustumHeight = 2.0f * camera->OrthographicSize();
        m_FrustumWidth = m_FrustumHeight * camera->Aspect();
    }
    FindSceneLayers();
    GetDecorateSize();
}

void CameraController::FindSceneLayers() {
    if (!m_Layers.empty()) {
        return;
    }
    if (m_MoveLayer.Get() == nullptr) {
        m_MoveLayer = engine::GameObject::Find("MoveLayer");
    }
    const engine::GameObject* parent = m_MoveLayer.Get();
    if (parent == nullptr) {
        return;
    }
    const engine::Transform& transform = parent->GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        m_Layers.emplace_back(&transform.GetChild(i)->GetGameObject());
    }
    // Keeps the factors already given and fills up the rest: three layers with one factor get two
    // entries of (1, 1).
    m_LayerFactors.resize(m_Layers.size(), engine::Vector2{1.0f, 1.0f});
}

void CameraController::SetFrustum(float width, float height) {
    m_FrustumWidth = width;
    m_FrustumHeight = height;
}

engine::Vector2 CameraController::FollowPosition(engine::Vector2 targetPos, float w, float h,
                                                 engine::Vector3 min, engine::Vector3 max) {
    // With a map from -10 to 10 and a view 8 wide, x stays within -6 to 6, so a target at 9 gives
    // 6.
    const float x = std::min(max.x - w / 2.0f, std::max(min.x + w / 2.0f, targetPos.x));
    const float y = std::max(min.y + h / 2.0f, targetPos.y);
    return {x, y};
}

float CameraController::LayerX(float cx, float layerWidth, float factor, float w, engine::Vector3 min,
                               engine::Vector3 max) {
    const float mapWidth = max.x - min.x;
    const float free = mapWidth - w;
    // Example: a map 40 wide centred on 0, a view of 16 and a layer of 28 give 12 / 24 = 0.5. With
    // the camera at its right limit of 12 the layer sits at 6, and its right edge, 6 + 14, meets
    // the map's edge at 20. The tolerance avoids dividing by almost nothing.
    const float ratio = std::fabs(free) < 1e-4f ? 1.0f : std::fabs((mapWidth - layerWidth) / free);
    return cx * ratio * factor;
}

void CameraController::checkLayer() {
    // Drops layers and factors given by the scene, unlike FindSceneLayers. Sizes are not measured
    // again here, so GetDecorateSize has to follow or the indexes no longer match.
    m_Layers.clear();
    m_LayerFactors.clear();
    engine::GameObject* parent = m_MoveLayer.Get();
    if (parent == nullptr) {
        return;
    }
    const engine::Transform& transform = parent->GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        m_Layers.emplace_back(&transform.GetChild(i)->GetGameObject());
        m_LayerFactors.push_back(engine::Vector2{1.0f, 1.0f});
    }
}

void CameraController::GetDecorateSize() {
    m_MoveLayerSize.clear();
    for (const auto& layer : m_Layers) {
        engine::Bounds box{};
        if (const engine::GameObject* object = layer.Get()) {
            // A layer whose object is gone still gets an entry, of size 0, which keeps the sizes
            // in step with m_Layers.
            EncloseSprites(*object, box);
        }
        const engine::Vector3 size = box.Size();
        m_MoveLayerSize.push_back(engine::Vector2{size.x, size.y});
    }
}

void CameraController::FixedUpdate() {
    // Must be saved before UpdateCamera; taken later, the vertical difference would be 0 and the
    // layers would not follow up or down.
    m_LastPosition = GetGameObject().GetTransform().Position();
    UpdateCamera();
    UpdateDecorateLayer();
}

void CameraController::UpdateCamera() {
    const engine::GameObject* followed = target.Get();
    if (followed == nullptr) {
        return;
    }
    const SceneData& scene = SceneData::GetInstance();
    const engine::Vector3 t = followed->GetTransform().Position();
    engine::Transform& self = GetGameObject().GetTransform();
    const engine::Vector2 place =
        FollowPosition({t.x, t.y}, m_FrustumWidth, m_FrustumHeight, scene.MinPos, scene.MaxPos);
    self.SetPosition(engine::Vector3{place.x, place.y, self.Position().z});
}

void CameraController::UpdateDecorateLayer() {
    if (m_Layers.empty()) {
        return;
    }
    const SceneData& scene = SceneData::GetInstance();
    const engine::Vector3 camera = GetGameObject().GetTransform().Position();
    const std::size_t count = std::min({m_Layers.size(), m_LayerFactors.size(), m_MoveLayerSize.size()});
    for (std::size_t j = 0; j < count; ++j) {
        engine::GameObject* layer = m_Layers[j].Get();
        if (layer == nullptr) {
            continue;
        }
        engine::Transform& transform = layer->GetTransform();
        const engine::Vector3 at = transform.Position();
        const engine::Vector2 factor = m_LayerFactors[j];
        const float x =
            LayerX(camera.x, m_MoveLayerSize[j].x, factor.x, m_FrustumWidth, scene.MinPos, scene.MaxPos);
        // x is computed afresh from the camera, but y is moved by the step's difference: a camera
        // going from 2 to 5 with a factor of 0.5 raises the layer by 1.5.
        const float y = at.y - (m_LastPosition.y - camera.y) * factor.y;
        transform.SetPosition(engine::Vector3{x, y, at.z});
    }
}

void CameraController::Draw(const engine::Bounds& box) {
    const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const engine::Vector3 lo = box.Min();
    const engine::Vector3 hi = box.Max();
    const float z = box.center.z;
    const engine::Vector3 corners[] = {{lo.x, lo.y, z}, {lo.x, hi.y, z}, {hi.x, hi.y, z}, {hi.x, lo.y, z}};
    // The corners run around the box, so joining each to the next, and the last back to the first,
    // closes it.
    for (int i = 0; i < 4; ++i)
        engine::DebugLines::DrawLine(corners[i], corners[(i + 1) % 4], red);
}
