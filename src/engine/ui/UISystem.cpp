/*
 * Lays out the active UI canvases and flattens them into one drawing order, used both to draw and
 * to find what lies under a screen point. Each frame a hook on the engine calls Layout, which
 * sizes the rects and has Collect rebuild m_Ops from back to front; events are processed after
 * that. BuildDrawList walks m_Ops forwards and RaycastAll walks it backwards, so drawing and hit
 * order agree. m_Stale tells RaycastAll whether to lay out first, while BuildDrawList lays out on
 * each call.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

// Weak, so this global never keeps a system alive. A system is reused only if it still exists and
// g_Engine is the current engine.
std::weak_ptr<UISystem> g_System;
Engine* g_Engine = nullptr;

// One object's share of the two flat lists in LayoutCanvas, each given as a start index and a
// count.
struct LayoutNode {
    RectTransform* rect;
    std::uint32_t firstElement, elementCount;
    std::uint32_t firstController, controllerCount;
};

// Smallest upright rect around the four transformed corners. A 100 by 100 rect turned by 45
// degrees gives bounds about 141 wide and high.
UIRect ScreenBounds(const UIMatrix& m, const UIRect& r) {
    const Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
                          m.Apply({r.XMax(), r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Canvas* EnabledCanvas(const GameObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->Enabled() ? c : nullptr;
}

}  // namespace

// Ops that are sorted as one block: those of a root canvas or of a nested canvas with
// overrideSorting. A nested one keeps the parent matrix, rect and clip of the place where it was
// found, so it is still positioned and clipped there.
struct UISystem::Group {
    int sortingOrder = 0;
    GameObject* root = nullptr;
    bool screenRoot = false;
    UIMatrix parentMatrix;
    UIRect parentRect;
    std::optional<UIRect> clip;
    std::vector<Op> ops;
};

UISystem& UISystem::Get() {
    Engine& engine = Engine::Get();
    if (auto existing = g_System.lock(); existing && g_Engine == &engine)
        return *existing;
    std::shared_ptr<UISystem> system(new UISystem());
    // The hook owns the system: it goes when the engine goes.
    system->m_Hook = engine.AddPhaseHook(FramePhase::UIEvents, [system](float) {
        // Layout comes first so that input is tested against this frame's rects and not the last
        // one's.
        system->Layout();
        system->m_Events.Process();
    });
    g_System = system;
    g_Engine = &engine;
    return *system;
}

UISystem* UISystem::Current() {
    Engine* engine = Engine::Current();
    auto existing = g_System.lock();
    return existing && engine == g_Engine ? existing.get() : nullptr;
}

// m_Events is the first member, so its constructor receives this system before m_Canvases and
// m_Ops exist and must not use them.
UISystem::UISystem() : m_Events(*this) {}

UISystem::~UISystem() = default;

void UISystem::AddCanvas(Canvas& canvas) {
    Ref<Canvas> ref(&canvas);
    // A canvas that is already listed keeps its place, which decides the order among root canvases
    // with equal sortingOrder.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), ref) == m_Canvases.end())
        m_Canvases.push_back(ref);
    m_Stale = true;
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    const std::int32_t id = canvas.InstanceId();
    std::erase_if(m_Canvases, [id](const Ref<Canvas>& c) { return c.Id() == id; });
    m_Stale = true;
}

std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : m_Canvases) {
        Canvas* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && c->IsRootCanvas())
            out.push_back(c);
    }
    return out;
}

void UISystem::Layout() {
    for (Canvas* root : RootCanvases()) {
        root->FitToScreen();
        LayoutCanvas(*root);
    }
    Collect();
    m_Stale = false;
}

void UISystem::EnsureLayout() {
    if (m_Stale)
        Layout();
}

// Walks the tree into nodes, parents before children, then runs the passes over that list: inputs
// from the back, so children are measured before their parents, and sets from the front, so a
// parent is sized before its children. The horizontal axis is finished first because a height may
// depend on the width, as with wrapped text.
void UISystem::LayoutCanvas(Canvas& root) {
    std::vector<LayoutNode> nodes;
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> controllers;
    std::vector<GameObject*> stack{&root.GetGameObject()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        RectTransform* rect = GetRectTransform(*o);
        if (rect) {
            LayoutNode node{rect, static_cast<std::uint32_t>(elements.size()), 0,
                            static_cast<std::uint32_t>(controllers.size()), 0};
            std::size_t selfSizing = controllers.size();
            for (Component* c : o->Components()) {
                if (!c->Enabled())
                    continue;
                if (auto* e = dynamic_cast<ILayoutElement*>(c))
                    elements.push_back(e);
                if (auto* l = dynamic_cast<ILayoutController*>(c)) {
                    controllers.push_back(l);
                    if (l->ControlsOwnSize()) {  // fitters before the groups of the same object
                        // Moves the new entry behind the self-sizing ones found so far and keeps
                        // the order otherwise. A group G followed by fitters F1 and F2 goes from G
                        // to F1 G to F1 F2 G.
                        std::rotate(controllers.begin() + static_cast<std::ptrdiff_t>(selfSizing),
                                    controllers.end() - 1, controllers.end());
                        ++selfSizing;
                    }
                }
            }
            node.elementCount = static_cast<std::uint32_t>(elements.size()) - node.firstElement;
            node.controllerCount = static_cast<std::uint32_t>(controllers.size()) - node.firstController;
            if (node.elementCount > 0 || node.controllerCount > 0)
                nodes.push_back(node);
        }
        const auto& children = o->Children();
        // Pushed in reverse so that the first child is popped first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->ActiveSelf() && !(*it)->IsDestroyed())
                stack.push_back(it->get());
    }
    const auto inputs = [&](bool vertical) {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            for (std::uint32_t i = 0; i < it->elementCount; ++i) {
                ILayoutElement* e = elements[it->firstElement + i];
                if (vertical) {
                    e->CalculateLayoutInputVertical();
                } else {
                    e->CalculateLayoutInputHorizontal();
                }
            }
    };
    const auto sets = [&](bool vertical) {
        for (const LayoutNode& node : nodes)
            for (std::uint32_t i = 0; i < node.controllerCount; ++i) {
                ILayoutController* l = controllers[node.firstController + i];
                if (vertical) {
                    l->SetLayoutVertical();
                } else {
                    l->SetLayoutHorizontal();
                }
            }
    };
    inputs(false);
    sets(false);
    inputs(true);
    sets(true);
}

void UISystem::Collect() {
    // A deque, because visit appends nested groups while references into the current one
    // (g.parentMatrix, g.parentRect) are in use; a vector could move them as it grows.
    std::deque<Group> groups;
    for (Canvas* root : RootCanvases()) {
        Group g;
        g.sortingOrder = root->SortingOrder();
        g.root = &root->GetGameObject();
        g.screenRoot = true;
        groups.push_back(std::move(g));
    }
    const auto visit = [&](auto& self, GameObject& o, const UIMatrix& parentMatrix, const UIRect& parentRect,
                           std::optional<UIRect> clip, std::size_t group, bool groupRoot) -> void {
        if (!o.ActiveSelf() || o.IsDestroyed())
            return;
        Canvas* canvas = EnabledCanvas(o);
        // Put off until the loop below reaches the new group, as it reads groups.size() on each
        // pass. groupRoot is true then, which stops the same canvas from opening yet another
        // group.
        if (!groupRoot && canvas && canvas->OverrideSorting()) {
            Group nested;
            nested.sortingOrder = canvas->SortingOrder();
            nested.root = &o;
            nested.parentMatrix = parentMatrix;
            nested.parentRect = parentRect;
            nested.clip = clip;
            groups.push_back(std::move(nested));
            return;
        }
        Transform& t = o.GetTransform();
        auto* rect = dynamic_cast<RectTransform*>(&t);
        UIMatrix matrix;
        UIRect own;
        // A root canvas takes no parent rect or matrix, so its local matrix already maps to the
        // screen.
        if (groupRoot && groups[group].screenRoot) {
            own = rect ? rect->RectIn({}) : UIRect{};
            matrix = RectTransform::LocalMatrix(t, rect ? rect->LocalPositionIn({}) : t.LocalPosition());
        } else if (rect) {
            own = rect->RectIn(parentRect);
            matrix = parentMatrix * RectTransform::LocalMatrix(t, rect->LocalPositionIn(parentRect));
        } else {
            matrix = parentMatrix * RectTransform::LocalMatrix(t);
        }
        const Mask* mask = o.GetComponent<Mask>();
        const bool masking = mask && mask->Enabled();
        for (Component* c : o.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(c);
            if (!graphic || !graphic->Enabled())
                continue;
            Op op;
            op.graphic = graphic;
            op.ref = graphic;
            op.toScreen = matrix;
            op.rect = own;
            op.clip = clip;
            // A hidden mask graphic still gets an op, so RaycastAll can still hit it.
            op.draw = !masking || mask->ShowMaskGraphic();
            groups[group].ops.push_back(std::move(op));
        }
        if (masking) {
            // Only descendants are clipped by this mask; its own ops above kept the incoming clip.
            // The clip is an upright screen rect, so a rotated mask clips to its bounds.
            const UIRect bounds = ScreenBounds(matrix, own);
            clip = clip ? UIRect::Intersect(*clip, bounds) : bounds;
        }
        for (const auto& child : o.Children())
            self(self, *child, matrix, own, clip, group, false);
    };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Group& g = groups[i];
        visit(visit, *g.root, g.parentMatrix, g.parentRect, g.clip, i, true);
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so equal orders keep the order of creation, roots before nested groups. Roots with
    // orders 0 and 1 and a nested canvas with order 0 come out as root 0, nested, root 1.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return groups[a].sortingOrder < groups[b].sortingOrder;
    });
    m_Ops.clear();
    for (std::size_t i : order)
        for (Op& op : groups[i].ops)
            m_Ops.push_back(std::move(op));
}

const UIDrawList& UISystem::BuildDrawList() {
    Layout();
    m_DrawList.Clear();
    const float screenHeight = static_cast<float>(Screen::Height());
    std::optional<UIRect> current;
    const auto setClip = [&](const std::optional<UIRect>& clip) {
        if (clip == current)
            return;
        UIDrawItem item;
        item.kind = UIDrawKind::Clip;
        item.clipEnabled = clip.has_value();
        // The item's y is measured from the top: on a screen 600 high, a clip from y 50 to 250 is
        // written at y 350.
        if (clip)
            item.clipRect = {clip->x, screenHeight - clip->YMax(), clip->width, clip->height};
        m_DrawList.items.push_back(std::move(item));
        current = clip;
    };
    for (const Op& op : m_Ops) {
        Graphic* graphic = op.ref.Get();
        if (!op.draw || !graphic || !graphic->IsActiveAndEnabled())
            continue;
        setClip(op.clip);
        UIDrawContext context;
        context.list = &m_DrawList;
        context.toScreen = op.toScreen;
        context.rect = op.rect;
        context.screenHeight = screenHeight;
        // The root of the determinant is the geometric mean of the axis scales: 2 and 8 give 4. A
        // mirrored matrix has a negative determinant, hence the fabs.
        context.scale = std::sqrt(std::fabs(op.toScreen.a * op.toScreen.d - op.toScreen.b * op.toScreen.c));
        context.sourceId = graphic->InstanceId();
        graphic->Populate(context);
    }
    setClip(std::nullopt);
    return m_DrawList;
}

std::vector<RaycastResult> UISystem::RaycastAll(Vector2 screenPoint) {
    EnsureLayout();
    std::vector<RaycastResult> hits;
    for (std::size_t i = m_Ops.size(); i-- > 0;) {
        const Op& op = m_Ops[i];
        Graphic* graphic = op.ref.Get();
        if (!graphic || !graphic->RaycastTarget() || !graphic->IsActiveAndEnabled())
            continue;
        if (op.clip && !op.clip->Contains(screenPoint))
            continue;
        // A matrix without an inverse, such as one with a scale of 0, covers no area and can't be
        // hit.
        const auto inverse = op.toScreen.Inverse();
        if (!inverse)
            continue;
        const Vector2 local = inverse->Apply(screenPoint);
        if (!op.rect.Contains(local) || !graphic->HitTest(local))
            continue;
        RaycastResult hit;
        hit.gameObject = &graphic->GetGameObject();
        hit.graphic = graphic;
        hit.screenPosition = screenPoint;
        hit.depth = static_cast<int>(i);
        hits.push_back(hit);
    }
    return hits;
}

}  // namespace engine
