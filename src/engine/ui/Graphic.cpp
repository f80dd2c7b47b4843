/*
 * Turns shapes in a graphic's local space into vertices, indices and one draw item per shape, all
 * appended to the list held by the draw context. AddQuad reduces a rectangle to four corners and
 * hands them to AddFan, which converts each point with ToWindow.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Vector2 UIDrawContext::ToWindow(Vector2 local) const {
    const Vector2 screen = toScreen.Apply(local);
    // Screen y grows upward and window y downward, so y is flipped: with a height of 1080, screen
    // y 1000 becomes 80.
    return {screen.x, screenHeight - screen.y};
}

void UIDrawContext::AddQuad(const UIRect& r, Vector2 uvMin, Vector2 uvMax, Color color,
                            const std::shared_ptr<const Sprite>& sprite) {
    // Clockwise from the top-left corner, in the same order as the uvs below.
    const std::vector<Vector2> points{{r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}, {r.x, r.y}};
    const std::vector<Vector2> uvs{uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    AddFan(points, uvs, color, sprite);
}

void UIDrawContext::AddFan(const std::vector<Vector2>& points, const std::vector<Vector2>& uvs, Color color,
                           const std::shared_ptr<const Sprite>& sprite) {
    if (points.size() < 3 || uvs.size() != points.size() || !list)
        return;
    UIDrawItem item;
    item.kind = UIDrawKind::Mesh;
    item.sourceId = sourceId;
    item.sprite = sprite;
    // Taken before the vertices are appended, since the indices are absolute positions in the
    // shared vertex list.
    item.firstVertex = static_cast<std::uint32_t>(list->vertices.size());
    item.vertexCount = static_cast<std::uint32_t>(points.size());
    item.firstIndex = static_cast<std::uint32_t>(list->indices.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        list->vertices.push_back({ToWindow(points[i]), uvs[i], color});
    // A fan of n points gives n - 2 triangles: four points from vertex 8 give 8, 9, 10 and 8, 10,
    // 11.
    for (std::uint32_t i = 1; i + 1 < item.vertexCount; ++i) {
        list->indices.push_back(item.firstVertex);
        list->indices.push_back(item.firstVertex + i);
        list->indices.push_back(item.firstVertex + i + 1);
    }
    item.indexCount = static_cast<std::uint32_t>(list->indices.size()) - item.firstIndex;
    list->items.push_back(std::move(item));
}

Color Graphic::DrawColor() const {
    return {m_Color.r * m_Tint.r, m_Color.g * m_Tint.g, m_Color.b * m_Tint.b,
            m_Color.a * m_Tint.a * m_RendererAlpha};
}

Canvas* Graphic::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

void Graphic::Awake() {
    if (!GetRectTransform())
        GetGameObject().AddComponent<RectTransform>();
}

}  // namespace engine
