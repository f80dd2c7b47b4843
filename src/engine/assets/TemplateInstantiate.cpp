/*
 * Builds live objects from parsed template nodes. A first pass creates and places the whole tree,
 * noting each object beside its node; that list then drives the passes that add components, apply
 * fields and connect handlers. Reference and handler paths are looked up from the new root through
 * one context per instance. Handlers are connected by binders from a process-wide table that has
 * to be filled beforehand.
 */
#include "engine/assets/TemplateInstantiate.h"

#include <map>

#include <fmt/format.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using nlohmann::json;

// The table is created on the first call, so a registration made during static initialization
// finds it ready whatever the order of the source files.
std::map<std::pair<std::string, std::string>, EventBinder, std::less<>>& Binders() {
    static std::map<std::pair<std::string, std::string>, EventBinder, std::less<>> binders;
    return binders;
}

// Resolves {"$ref": "a/b"} against one instance being built.
class InstanceContext final : public FieldContext {
public:
    explicit InstanceContext(GameObject& root) : m_Root(root) {}

    GameObject* Find(std::string_view path) const {
        if (path.empty()) {
            return &m_Root;
        }
        Transform* found = m_Root.GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }

    GameObject* ResolveObject(const json& reference) override {
        // The order of the tests matters: indexing a const json object with a missing key is
        // undefined, so contains comes before the lookup. A value of any other shape gives null
        // instead of an exception.
        if (!reference.is_object() || !reference.contains("$ref") || !reference["$ref"].is_string()) {
            return nullptr;
        }
        return Find(reference["$ref"].get<std::string>());
    }

    // The inverse of ResolveObject: climbs from object to the instance root, putting each name in
    // front. For Icon under Bg the path grows from "Icon" to "Bg/Icon"; the root itself gives "",
    // and a null object gives JSON null.
    json ReferenceTo(const GameObject* object) override {
        std::string path;
        for (const GameObject* o = object; o && o != &m_Root; o = o->Parent()) {
            path = path.empty() ? o->Name() : o->Name() + "/" + path;
            if (!o->Parent()) {
                return nullptr;  // outside this instance
            }
        }
        return object ? json{{"$ref", path}} : json(nullptr);
    }

private:
    GameObject& m_Root;
};

// Both pointers are borrowed. The node points into the source tree, which must stay alive and
// unchanged until InstantiateTree returns.
struct Built {
    GameObject* object;
    const TemplateNode* node;
};

Vector3 ToVector(const std::array<float, 3>& v) {
    return {v[0], v[1], v[2]};
}

void Place(GameObject& object, const TemplateNode& node) {
    bool placedByRect = false;
    if (node.rect) {
        // With anchoredPosition [10, -20] and a node position of [0, 0, 5], the field
        // anchoredPosition3D becomes [10, -20, 5].
        const TemplateRect& r = *node.rect;
        // The node's position gives only the local z of a rect: x and y follow from the anchors.
        json fields = {
            {"anchorMin", r.anchorMin},
            {"anchorMax", r.anchorMax},
            {"pivot", r.pivot},
            {"sizeDelta", r.sizeDelta},
            {"anchoredPosition3D", {r.anchoredPosition[0], r.anchoredPosition[1], node.position[2]}}};
        if (ComponentRegistry::Instance().Find("RectTransform")) {
            // If the component cannot be added, the flag stays false and the node's plain position
            // is used below.
            placedByRect =
                ComponentRegistry::Instance().AddByName(object, "RectTransform", fields) != nullptr;
        } else {
            Log::Warning(
                fmt::format("template object {}: no RectTransform type registered; rect ignored", node.name));
        }
    }
    // Fetched only after the rect step. Rotation and scale apply with or without a rect, but
    // writing the local position would override what the rect fields have just set.
    Transform& transform = object.GetTransform();
    if (!placedByRect)
        transform.SetLocalPosition(ToVector(node.position));
    transform.SetLocalEulerAngles(ToVector(node.rotation));
    transform.SetLocalScale(ToVector(node.scale));
    if (!node.layer.empty()) {
        int layer = Layers::NameToLayer(node.layer);
        // A negative result means the name is unknown; the object then keeps the layer it was
        // created with.
        if (layer < 0) {
            Log::Warning(fmt::format("template object {}: unknown layer \"{}\"", node.name, node.layer));
        } else {
            object.SetLayer(layer);
        }
    }
}

// Works depth first, so a parent is listed before its children and components are later added in
// that order. The recursion goes as deep as the tree.
void MakeChildren(GameObject& object, const TemplateNode& node, std::vector<Built>& built) {
    for (const auto& child : node.children) {
        GameObject* made = GameObject::Create(child.name, &object.GetTransform());
        made->SetActive(child.active);
        Place(*made, child);
        built.push_back({made, &child});
        MakeChildren(*made, child, built);
    }
}

void AddComponents(const std::vector<Built>& built, InstanceContext& context) {
    auto& registry = ComponentRegistry::Instance();
    std::vector<std::pair<Component*, const TemplateComponent*>> added;
    for (const Built& b : built) {
        for (const auto& component : b.node->components) {
            // A null result drops the component together with its fields and handlers, while the
            // other components go on.
            Component* made = registry.AddByName(*b.object, component.type);
            if (made) {
                added.emplace_back(made, &component);
            }
        }
    }
    // Fields after every component exists, so references to components of later objects resolve.
    for (auto& [component, source] : added) {
        // The lookup result is used unchecked because the list holds only components that
        // AddByName has just made under this same type name.
        registry.Find(source->type)->ApplyFields(*component, source->fields, &context);
    }
    for (auto& [component, source] : added) {
        for (const auto& handler : source->handlers) {
            const EventBinder* binder = TemplateEvents::Find(source->type, handler.event);
            GameObject* target = context.Find(handler.target);
            // Only this handler is skipped. When both the binder and the object are missing, the
            // message names the event.
            if (!binder || !target) {
                Log::Warning(fmt::format("template handler {} -> {}.{}: {}", handler.event, handler.component,
                                         handler.method, binder ? "no such object" : "event not bindable"));
                continue;
            }
            (*binder)(*component, PersistentCall{Ref<GameObject>(target), handler.component, handler.method});
        }
    }
}

}  // namespace

void TemplateEvents::Register(std::string componentType, std::string event, EventBinder binder) {
    // Registering the same type and event again replaces the earlier binder.
    Binders()[{std::move(componentType), std::move(event)}] = std::move(binder);
}

// The returned pointer stays valid while other binders are registered, since map elements do not
// move; Clear invalidates it.
const EventBinder* TemplateEvents::Find(std::string_view componentType, std::string_view event) {
    auto it = Binders().find(std::make_pair(std::string(componentType), std::string(event)));
    return it == Binders().end() ? nullptr : &it->second;
}

void TemplateEvents::Clear() {
    Binders().clear();
}

GameObject* InstantiateTree(const TemplateNode& root, std::string name, Transform* parent) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    // Must come before Place, which may already add a RectTransform component.
    object->SetActive(false);
    Place(*object, root);
    std::vector<Built> built{{object, &root}};
    MakeChildren(*object, root, built);
    InstanceContext context(*object);
    AddComponents(built, context);
    object->SetActive(root.active);
    return object;
}

GameObject* InstantiateTemplate(const Template& source, Transform* parent) {
    return InstantiateTree(source.Root(), source.Name() + "(Clone)", parent);
}

void BuildScene(const SceneAsset& source) {
    // Each child is an instance of its own: its paths start at that child, and it takes its active
    // flag before the next child is made.
    for (const auto& child : source.Root().children) {
        InstantiateTree(child, child.name, nullptr);
    }
}

void InstallBundleSceneResolver() {
    SceneManager::SetSceneResolver([](std::string_view name) -> SceneBuilder {
        auto scene = AssetBundle::FindScene(name);
        if (!scene) {
            return {};
        }
        // The lookup is already done here, but objects are made only when the builder runs. The
        // Scene argument is unused: objects made without a parent go to the active scene, so the
        // scene being filled must be the active one by then.
        return [scene](Scene&) { BuildScene(*scene); };
    });
}

}  // namespace engine
