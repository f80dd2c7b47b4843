// Serialised component fields (from templates inside downloaded bundles) applied to a component.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Holds one member for each kind of value to be read from JSON: plain numbers, text, vectors, a
// colour, lists, a reference and a list of references. A member is only reached if it is also
// registered by name below.
class Sample : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    std::int64_t big = 0;
    // Only 8 bits wide, so a number such as 300 in the input does not fit it.
    std::uint8_t small = 0;
    float speed = 0;
    std::string label;
    engine::Vector2 size;
    engine::Vector3 offset;
    engine::Color tint;
    std::vector<int> ids;
    std::vector<engine::Vector3> points;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::Transform>> targets;
};

// References are child names of the root.
class ChildContext : public engine::FieldContext {
public:
    // Keeps a reference, so the root must outlive the context.
    explicit ChildContext(engine::GameObject& root) : m_Root(root) {}
    engine::GameObject* ResolveObject(const nlohmann::json& ref) override {
        if (!ref.is_string())
            return nullptr;
        // With the tree built below, "child" finds the one child. A name that is not found gives
        // null, as does a reference that is not a string.
        engine::Transform* t = m_Root.GetTransform().Find(ref.get<std::string>());
        return t ? &t->GetGameObject() : nullptr;
    }

private:
    engine::GameObject& m_Root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The registry is shared by the whole process, so Sample is registered on the first input and
    // not again.
    static const bool once = [] {
        engine::Log::SetConsoleOutput(false);
        engine::ComponentRegistry::Instance()
            .Register<Sample>("Sample")
            .Field("flag", &Sample::flag)
            .Field("count", &Sample::count)
            .Field("big", &Sample::big)
            .Field("small", &Sample::small)
            .Field("speed", &Sample::speed)
            .Field("label", &Sample::label)
            .Field("size", &Sample::size)
            .Field("offset", &Sample::offset)
            .Field("tint", &Sample::tint)
            .Field("ids", &Sample::ids)
            .Field("points", &Sample::points)
            .Field("target", &Sample::target)
            .Field("targets", &Sample::targets);
        return true;
    }();
    (void)once;
    // Exceptions are off, so malformed input comes back as discarded and leaves before an engine
    // is built.
    const auto fields = nlohmann::json::parse(data, data + size, nullptr, false);
    if (fields.is_discarded())
        return 0;
    engine::Engine engine;
    engine::GameObject* root = engine::GameObject::Create("root");
    // Created before the fields are applied, so that a reference to "child" has something to
    // resolve to.
    engine::GameObject::Create("child", &root->GetTransform());
    ChildContext context(*root);
    auto& registry = engine::ComponentRegistry::Instance();
    // Sample and Transform receive the same JSON, so one input tests the fields of both.
    registry.AddByName(*root, "Sample", fields, &context);
    registry.AddByName(*root, "Transform", fields, &context);
    // Cloning comes after the fields are applied, so the copy is made from an object that holds
    // values from the input. The tick then runs one frame of a thirtieth of a second.
    engine::Object::Instantiate(*root);
    engine.Tick(1.0f / 30.0f);
    return 0;
}
