/*
 * Converts templates between JSON and a tree of TemplateNode, and searches and counts such trees.
 * ParseTemplateText parses the text and hands the document to ParseTemplate, which bounds its
 * nesting with JsonDepthWithin before a Parser walks it recursively from the root. The first
 * problem stops the walk, and the half-built tree is dropped in favour of an error message.
 * TemplateToJson goes the other way, using the same keys that the parser reads.
 */
#include "engine/assets/Template.h"

#include <fmt/format.h>

namespace engine {

namespace {

using nlohmann::json;

// State of one parse: the first error and the number of objects met so far in the whole tree. Use
// a new Parser for each document, since neither is reset. The methods return false on failure and
// may leave their output partly filled.
struct Parser {
    std::string error;
    std::size_t nodes = 0;

    // Keeps the first message and drops later ones. The constant false lets callers fail with a
    // single return statement.
    bool Fail(std::string text) {
        if (error.empty()) {
            error = std::move(text);
        }
        return false;
    }

    // N comes from the target array, so the length must match exactly: "pivot" takes two numbers,
    // not one or three. Values are stored as they are read, so [0.5, "x"] sets the first element
    // and then fails.
    template <std::size_t N>
    bool Floats(const json& value, std::array<float, N>& out, const char* what) {
        if (!value.is_array() || value.size() != N) {
            return Fail(fmt::format("\"{}\" must be an array of {} numbers", what, N));
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!value[i].is_number()) {
                return Fail(fmt::format("\"{}\" must be an array of {} numbers", what, N));
            }
            out[i] = value[i].get<float>();
        }
        return true;
    }

    // An absent optional key succeeds and leaves out at its default. A key that is present must
    // hold a string even when optional, so "layer": null is an error, while an empty string
    // passes.
    bool String(const json& object, const char* key, std::string& out, bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            return required ? Fail(fmt::format("missing \"{}\"", key)) : true;
        }
        if (!it->is_string()) {
            return Fail(fmt::format("\"{}\" must be a string", key));
        }
        out = it->get<std::string>();
        return true;
    }

    // Each member may be absent and then keeps its default; unknown keys are ignored.
    bool Rect(const json& value, TemplateRect& rect) {
        if (!value.is_object()) {
            return Fail("\"rect\" must be an object");
        }
        const std::pair<const char*, std::array<float, 2>*> members[] = {
            {"anchorMin", &rect.anchorMin},
            {"anchorMax", &rect.anchorMax},
            {"pivot", &rect.pivot},
            {"sizeDelta", &rect.sizeDelta},
            {"anchoredPosition", &rect.anchoredPosition}};
        for (auto& [key, target] : members) {
            if (auto it = value.find(key); it != value.end() && !Floats(*it, *target, key)) {
                return false;
            }
        }
        return true;
    }

    bool Handler(const json& value, TemplateHandler& handler) {
        if (!value.is_object()) {
            return Fail("a handler must be an object");
        }
        // The chain stops at the first failure, so the order here decides the message: a handler
        // with just "event" reports a missing "component".
        return String(value, "event", handler.event, true) &&
               String(value, "target", handler.target, false) &&
               String(value, "component", handler.component, true) &&
               String(value, "method", handler.method, true);
    }

    bool Component(const json& value, TemplateComponent& component) {
        if (!value.is_object()) {
            return Fail("a component must be an object");
        }
        if (!String(value, "type", component.type, true)) {
            return false;
        }
        if (auto it = value.find("fields"); it != value.end()) {
            if (!it->is_object()) {
                return Fail(fmt::format("fields of \"{}\" must be an object", component.type));
            }
            // Copied without looking at the field values. The copy recurses through nested JSON,
            // which is why ParseTemplate limits the depth beforehand.
            component.fields = *it;
        }
        if (auto it = value.find("handlers"); it != value.end()) {
            if (!it->is_array()) {
                return Fail("\"handlers\" must be an array");
            }
            for (const json& h : *it) {
                TemplateHandler handler;
                if (!Handler(h, handler)) {
                    return false;
                }
                component.handlers.push_back(std::move(handler));
            }
        }
        return true;
    }

    bool Node(const json& value, TemplateNode& node, int depth) {
        // The root is at depth 0, so a node at exactly kMaxDepth is still accepted.
        if (depth > TemplateLimits::kMaxDepth) {
            return Fail("template nested too deep");
        }
        // Counted across the whole tree, not per parent, so many small branches add up to the same
        // limit.
        if (++nodes > TemplateLimits::kMaxNodes) {
            return Fail("template has too many objects");
        }
        if (!value.is_object()) {
            return Fail("an object of a template must be a JSON object");
        }
        if (!String(value, "name", node.name, true) || !String(value, "layer", node.layer, false)) {
            return false;
        }
        if (auto it = value.find("active"); it != value.end()) {
            if (!it->is_boolean()) {
                return Fail("\"active\" must be true or false");
            }
            node.active = it->get<bool>();
        }
        if (auto it = value.find("position"); it != value.end() && !Floats(*it, node.position, "position")) {
            return false;
        }
        if (auto it = value.find("rotation"); it != value.end() && !Floats(*it, node.rotation, "rotation")) {
            return false;
        }
        if (auto it = value.find("scale"); it != value.end() && !Floats(*it, node.scale, "scale")) {
            return false;
        }
        if (auto it = value.find("rect"); it != value.end()) {
            // Created before its members are read, so "rect": {} gives a rect with default values,
            // which differs from having no rect at all.
            node.rect.emplace();
            if (!Rect(*it, *node.rect)) {
                return false;
            }
        }
        if (auto it = value.find("components"); it != value.end()) {
            if (!it->is_array()) {
                return Fail("\"components\" must be an array");
            }
            for (const json& c : *it) {
                TemplateComponent component;
                if (!Component(c, component)) {
                    return false;
                }
                node.components.push_back(std::move(component));
            }
        }
        if (auto it = value.find("children"); it != value.end()) {
            if (!it->is_array()) {
                return Fail("\"children\" must be an array");
            }
            for (const json& c : *it) {
                TemplateNode child;
                if (!Node(c, child, depth + 1)) {
                    return false;
                }
                node.children.push_back(std::move(child));
            }
        }
        return true;
    }
};

template <std::size_t N>
json FloatArray(const std::array<float, N>& values) {
    // Each float is stored as a double: 0.1f is written as about 0.100000001, and reading it back
    // as a float gives the same value.
    json out = json::array();
    for (float v : values) {
        out.push_back(v);
    }
    return out;
}

}  // namespace

// Uses its own stack instead of recursion, so a deep document cannot exhaust the call stack here.
// Only arrays and objects count, with the outermost at depth 1: for maxDepth 2, {"a": [1]} passes,
// while {"a": [[]]} fails at the inner array.
bool JsonDepthWithin(const nlohmann::json& value, int maxDepth) {
    std::vector<std::pair<const json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copied by value, because pop_back destroys the element.
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at->is_structured())
            continue;
        if (depth > maxDepth)
            return false;
        for (const json& child : *at)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

std::optional<TemplateNode> ParseTemplate(const nlohmann::json& document, std::string* error) {
    // Checked first: copying or walking a deeper document would recurse past the stack.
    if (!JsonDepthWithin(document, TemplateLimits::kMaxJsonDepth)) {
        if (error) {
            *error = "template nested too deep";
        }
        return std::nullopt;
    }
    Parser parser;
    TemplateNode root;
    if (!parser.Node(document, root, 0)) {
        if (error) {
            *error = parser.error;
        }
        return std::nullopt;
    }
    return root;
}

std::optional<TemplateNode> ParseTemplateText(std::string_view text, std::string* error) {
    // The false turns exceptions off, so bad text gives a discarded value to test for.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        if (error) {
            *error = "template is not valid JSON";
        }
        return std::nullopt;
    }
    return ParseTemplate(document, error);
}

// Recurses once per level of children. An empty layer and an absent rect are left out, so a node
// without a rect does not gain one when the result is parsed again.
nlohmann::json TemplateToJson(const TemplateNode& node) {
    json out = {{"name", node.name},
                {"active", node.active},
                {"position", FloatArray(node.position)},
                {"rotation", FloatArray(node.rotation)},
                {"scale", FloatArray(node.scale)}};
    if (!node.layer.empty()) {
        out["layer"] = node.layer;
    }
    if (node.rect) {
        out["rect"] = {{"anchorMin", FloatArray(node.rect->anchorMin)},
                       {"anchorMax", FloatArray(node.rect->anchorMax)},
                       {"pivot", FloatArray(node.rect->pivot)},
                       {"sizeDelta", FloatArray(node.rect->sizeDelta)},
                       {"anchoredPosition", FloatArray(node.rect->anchoredPosition)}};
    }
    // Starts as an explicit array: a default json is null, and the parser refuses null for
    // "components", "handlers" and "children".
    json components = json::array();
    for (const auto& c : node.components) {
        json handlers = json::array();
        for (const auto& h : c.handlers) {
            handlers.push_back(
                {{"event", h.event}, {"target", h.target}, {"component", h.component}, {"method", h.method}});
        }
        components.push_back({{"type", c.type}, {"fields", c.fields}, {"handlers", handlers}});
    }
    out["components"] = components;
    json children = json::array();
    for (const auto& child : node.children) {
        children.push_back(TemplateToJson(child));
    }
    out["children"] = children;
    return out;
}

// The path starts below root, whose own name is not part of it; an empty path gives root itself.
// Names match exactly, and the first child of that name is taken without backtracking: if two
// children are called "a" and just the second has a "b", then "a/b" finds nothing. The result
// points into the tree of root and lasts no longer than it.
const TemplateNode* FindTemplateNode(const TemplateNode& root, std::string_view path) {
    const TemplateNode* node = &root;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const TemplateNode* next = nullptr;
        for (const auto& child : node->children) {
            if (child.name == part) {
                next = &child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        node = next;
        // For "a/b" the first pass leaves "b" and the second leaves nothing, which ends the loop.
        // A trailing slash has no effect, since "a/" also leaves nothing after "a".
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

// Counts root as well: a leaf gives 1, and a root with two leaf children gives 3.
std::size_t CountTemplateNodes(const TemplateNode& root) {
    std::size_t count = 1;
    for (const auto& child : root.children) {
        count += CountTemplateNodes(child);
    }
    return count;
}

}  // namespace engine
