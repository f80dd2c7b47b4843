// Templates: a JSON tree of named objects from which scene objects are made. Scenes use the same form.
//
// File form (one object per node, every member optional except "name"):
//
//   {
//     "name": "TipsUI", "active": true, "layer": "UI",
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//              "sizeDelta": [w, h], "anchoredPosition": [x, y]},      (UI objects only)
//     "components": [
//       {"type": "Button",                                           (a registered type name)
//        "fields": {"interactable": true, "target": {"$ref": "Bg/Icon"},
//                   "icon": {"$asset": {"bundle": "atlas/common", "name": "ok", "kind": "sprite"}}},
//        "handlers": [{"event": "onClick", "target": "", "component": "TipsUI", "method": "OnOk"}]}
//     ],
//     "children": [ ...nodes... ]
//   }
//
// {"$ref": path} names another object of the same template by slash path from the template's root
// ("" is the root itself). {"$asset": {...}} names an asset of a bundle (the bundler writes this form
// from content paths). A handler binds a component event to a method, by name, of a component of an
// object of the template.
//
// Thread: parsed templates are immutable and may be shared; parsing runs on any thread.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {

// Bounds for templates read from bundles.
struct TemplateLimits {
    static constexpr int kMaxDepth = 64;  // levels of the object tree
    static constexpr std::size_t kMaxNodes = 100000;
    // Levels of JSON arrays and objects in the whole document, field values included (an object
    // tree of kMaxDepth levels takes about two per level).
    static constexpr int kMaxJsonDepth = 256;
};

// True when no array or object of value lies deeper than maxDepth levels (value itself is level
// 1). Walks without recursion, so any depth is safe to check.
bool JsonDepthWithin(const nlohmann::json& value, int maxDepth);

struct TemplateHandler {
    std::string event;      // the component's event ("onClick", "onValueChanged", ...)
    std::string target;     // slash path of the object from the template root ("" = root)
    std::string component;  // registered type name of the component on that object
    std::string method;     // method name registered for that type
};

struct TemplateComponent {
    std::string type;
    nlohmann::json fields = nlohmann::json::object();
    std::vector<TemplateHandler> handlers;
};

struct TemplateRect {
    std::array<float, 2> anchorMin{0.5f, 0.5f};
    std::array<float, 2> anchorMax{0.5f, 0.5f};
    std::array<float, 2> pivot{0.5f, 0.5f};
    std::array<float, 2> sizeDelta{100.0f, 100.0f};
    std::array<float, 2> anchoredPosition{0.0f, 0.0f};
};

struct TemplateNode {
    std::string name;
    bool active = true;
    std::string layer;  // engine drawing layer name; empty means the default layer
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};
    std::array<float, 3> scale{1, 1, 1};
    std::optional<TemplateRect> rect;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

// Parses a template tree. None (and *error) on a malformed document: wrong member types, a missing
// name, a handler without method, more than TemplateLimits allow.
std::optional<TemplateNode> ParseTemplate(const nlohmann::json& document, std::string* error);
std::optional<TemplateNode> ParseTemplateText(std::string_view text, std::string* error);

// Writes the tree back in file form (the bundler and tests use it).
nlohmann::json TemplateToJson(const TemplateNode& node);

// Finds a node by slash path from root ("" gives root). None when missing.
const TemplateNode* FindTemplateNode(const TemplateNode& root, std::string_view path);

// Counts the nodes of a tree (root included).
std::size_t CountTemplateNodes(const TemplateNode& root);

// An object template ("Prefabs/UI/Common/TipsUI.prefab").
class Template final : public Asset {
public:
    Template(std::string name, std::shared_ptr<const TemplateNode> root)
        : Asset(std::move(name), AssetKind::Template), m_Root(std::move(root)) {}
    static constexpr AssetKind kKind = AssetKind::Template;
    const TemplateNode& Root() const { return *m_Root; }

private:
    std::shared_ptr<const TemplateNode> m_Root;
};

// A scene ("Scene/Start.scene"): the objects at the top of the scene are the root's children; the
// root itself only names the scene.
class SceneAsset final : public Asset {
public:
    SceneAsset(std::string name, std::shared_ptr<const TemplateNode> root)
        : Asset(std::move(name), AssetKind::Scene), m_Root(std::move(root)) {}
    static constexpr AssetKind kKind = AssetKind::Scene;
    const TemplateNode& Root() const { return *m_Root; }

private:
    std::shared_ptr<const TemplateNode> m_Root;
};

}  // namespace engine
