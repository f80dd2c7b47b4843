/*
 * Tests templates from JSON text to live objects. The fixture registers two component types and
 * one event, bundles a panel and a scene, and the tests then create objects from them and inspect
 * fields, references, handlers and logged errors. Component and event registration must come
 * before instantiation, as the JSON names types, fields and methods by string. The parse tests at
 * the end need no engine or bundles and cover malformed trees, nesting limits and conversion back
 * to JSON.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetField.h"
#include "engine/assets/BundleTestSupport.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Has one field for each kind of value under test: number, string, object reference, component
// reference and asset. The members targetSetInAwake and clicks aren't registered, so JSON can't
// set them and they only record what happened.
struct Probe : engine::Component {
    int count = 0;
    std::string label;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> peer;
    std::shared_ptr<const engine::Sprite> icon;
    bool targetSetInAwake = false;
    int clicks = 0;

    // Awake takes a snapshot of whether the reference was already set. Reading target later
    // couldn't show the order.
    void Awake() override { targetSetInAwake = static_cast<bool>(target); }
    void OnClick() { ++clicks; }
};

// Stands for a component that raises an event. It knows nothing of its listeners beyond the calls
// stored in the list.
struct Clicker : engine::Component {
    std::vector<std::function<void()>> onClick;
    void Fire() {
        for (auto& call : onClick) {
            call();
        }
    }
};

// Reference paths start at the template's root: "Body/Button" is a grandchild and an empty target
// is the root itself. The root refers to objects that come later in the text, so references can't
// be resolved while the tree is read from top to bottom.
const char* kPanel = R"({
  "name": "Panel",
  "components": [{"type": "Probe", "fields": {"count": 3, "label": "root", "target": {"$ref": "Body/Button"},
                                              "peer": {"$ref": "Body"}, "icon": {"$asset": "Art/Icon.png"}}}],
  "children": [
    {"name": "Body", "active": false, "position": [1, 2, 3], "scale": [2, 2, 2], "layer": "UI",
     "components": [{"type": "Probe", "fields": {"label": "body"}}],
     "children": [
       {"name": "Button",
        "components": [{"type": "Clicker",
                        "handlers": [{"event": "onClick", "target": "", "component": "Probe", "method": "OnClick"}]}]}
     ]}
  ]
})";

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = engine::ComponentRegistry::Instance();
        registry.Register<Probe>("Probe")
            .Field("count", &Probe::count)
            .Field("label", &Probe::label)
            .Field("target", &Probe::target)
            .Field("peer", &Probe::peer)
            .Field("icon", &Probe::icon)
            .Method("OnClick", &Probe::OnClick);
        registry.Register<Clicker>("Clicker");
        // Events aren't part of the component registry. The pair of type name and event name
        // selects this function, which is why the cast to Clicker holds: it runs for Clicker
        // components.
        engine::TemplateEvents::Register("Clicker", "onClick",
                                         [](engine::Component& source, std::function<void()> call) {
                                             static_cast<Clicker&>(source).onClick.push_back(std::move(call));
                                         });
        testsupport::WritePng(m_Content.Path() / "Art/Icon.png", 2, 2, 1, 2, 3);
        WriteFile(m_Content.Path() / "UI/Panel.prefab", kPanel);
        WriteFile(
            m_Content.Path() / "Scene/Arena.scene",
            R"({"name": "Arena", "children": [{"name": "Floor", "components": [{"type": "Probe"}]}, {"name": "Sky"}]})");
        testsupport::Bundle(m_Content.Path(), m_Res.Path(),
                            R"({"folders": ["Art", "UI"], "files": ["Scene/Arena.scene"]})");
    }
    void TearDown() override {
        for (auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) {
            bundle->Unload(true);
        }
        // The event table is static, so it would otherwise carry over to the next test.
        engine::TemplateEvents::Clear();
    }

    // Opens "art" as well as "ui", because the panel's icon lives in "art". Uses EXPECT, as a
    // fatal assertion can't be used in a function that returns a value; the result is null when
    // "ui" didn't open, so callers must check it.
    std::shared_ptr<engine::Template> OpenPanel() {
        std::string error;
        m_Art = engine::AssetBundle::LoadFromFile(m_Res / "art", &error);
        m_Ui = engine::AssetBundle::LoadFromFile(m_Res / "ui", &error);
        EXPECT_TRUE(m_Art && m_Ui) << error;
        return m_Ui ? m_Ui->LoadAsset<engine::Template>("panel") : nullptr;
    }

    TempDir m_Content;
    TempDir m_Res;
    // Members are destroyed in reverse order, so the bundle pointers go first, then the engine,
    // then the folders. The engine is already there when SetUp runs.
    engine::Engine m_Engine;
    std::shared_ptr<engine::AssetBundle> m_Art, m_Ui;
};

TEST_F(TemplateTest, InstantiatesObjectsComponentsFieldsAndReferences) {
    auto panel = OpenPanel();
    ASSERT_TRUE(panel);
    engine::GameObject* made = engine::InstantiateTemplate(*panel);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Panel(Clone)");

    auto* probe = made->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->label, "root");
    // Find has to reach Button even though its parent Body is inactive.
    engine::Transform* button = made->GetTransform().Find("Body/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(probe->target.Get(), &button->GetGameObject());
    EXPECT_TRUE(probe->targetSetInAwake) << "Awake runs after every field is applied";
    // The JSON gives only the path "Body" for peer. The field's type, a reference to a Probe,
    // decides that the Probe on that object is meant and not the object itself.
    ASSERT_TRUE(probe->peer);
    EXPECT_EQ(probe->peer->label, "body") << "a reference to a component of a later object";
    ASSERT_TRUE(probe->icon);
    EXPECT_EQ(probe->icon->Width(), 2);

    engine::GameObject& body = probe->peer->GetGameObject();
    EXPECT_FALSE(body.ActiveSelf());
    EXPECT_EQ(body.GetTransform().LocalPosition().y, 2.0f);
    EXPECT_EQ(body.GetTransform().LocalScale().x, 2.0f);
    // The file stores the layer by name, so the check goes through the same name lookup and not a
    // fixed number.
    EXPECT_EQ(body.Layer(), engine::Layers::NameToLayer("UI"));

    // The handler reaches the root's Probe through its method name.
    button->GetGameObject().GetComponent<Clicker>()->Fire();
    button->GetGameObject().GetComponent<Clicker>()->Fire();
    EXPECT_EQ(probe->clicks, 2);

    // A second instance is independent of the first.
    engine::GameObject* second = engine::InstantiateTemplate(*panel);
    // Each instance must resolve "Body/Button" within its own copy. Sharing the target would mean
    // that the path was resolved once for the template.
    EXPECT_NE(second->GetComponent<Probe>()->target.Get(), probe->target.Get());
}

TEST_F(TemplateTest, SkipsWhatItCannotMakeAndKeepsTheRest) {
    std::string error;
    // Has four faults at once: an unknown component type, text where a number belongs, a path to
    // no object, and an event that isn't registered for Probe. The text still parses, since these
    // names are only looked up when objects are made.
    auto tree = engine::ParseTemplateText(R"({"name": "T", "components": [{"type": "Nope"},
        {"type": "Probe", "fields": {"count": "three", "label": "kept", "target": {"$ref": "Missing"}},
         "handlers": [{"event": "onHover", "target": "", "component": "Probe", "method": "OnClick"}]}]})",
                                          &error);
    ASSERT_TRUE(tree) << error;
    engine::LogCapture log;
    engine::GameObject* made = engine::InstantiateTree(*tree, "T");
    auto* probe = made->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label, "kept");
    // "three" can't become a number, so count keeps its default of 0, while label from the same
    // block is still applied.
    EXPECT_EQ(probe->count, 0);
    EXPECT_FALSE(probe->target);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nope"));
    EXPECT_TRUE(log.Contains("not bindable"));
}

TEST_F(TemplateTest, ScenesComeFromOpenSceneBundles) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(m_Res / "scene/arena", &error);
    ASSERT_TRUE(bundle) << error;
    // Must come before LoadScene, which is given only a name and needs the resolver to find it
    // among open bundles.
    engine::InstallBundleSceneResolver();
    engine::SceneManager::LoadScene("Arena");
    auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
    // The scene's own top node, "Arena", doesn't become an object. Its two children become the
    // root objects, in file order.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Floor");
    EXPECT_NE(roots[0]->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(roots[1]->Name(), "Sky");
}

TEST(TemplateParseTest, RefusesMalformedTrees) {
    // Each text is valid JSON with one wrong shape, such as a position with two numbers or a
    // handler with nothing but its event. The case with children as an object shows that nested
    // nodes are checked too.
    const char* cases[] = {
        "[]",
        R"({"active": true})",
        R"({"name": 5})",
        R"({"name": "a", "position": [1, 2]})",
        R"({"name": "a", "active": "yes"})",
        R"({"name": "a", "components": [{"fields": {}}]})",
        R"({"name": "a", "components": [{"type": "X", "fields": []}]})",
        R"({"name": "a", "components": [{"type": "X", "handlers": [{"event": "e"}]}]})",
        R"({"name": "a", "children": [{"name": "b", "children": {}}]})",
        R"({"name": "a", "rect": {"pivot": "middle"}})",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(engine::ParseTemplateText(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    std::string deep;
    // Builds 100 nodes inside each other with a leaf at the bottom, 101 levels in all. Each one is
    // well formed, so depth is the only reason to refuse the text.
    for (int i = 0; i < 100; ++i) {
        deep += R"({"name": "n", "children": [)";
    }
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 100; ++i) {
        deep += "]}";
    }
    std::string error;
    EXPECT_FALSE(engine::ParseTemplateText(deep, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}

// Field values are bounded like the object tree: arrays in arrays far past the stack's depth are
// refused, not copied; a reasonable nesting still parses.
TEST(TemplateParseTest, RefusesFieldValuesNestedTooDeep) {
    // Two levels, for example, give the field value [[]]. The rest of the template stays the same,
    // so only the depth of the value varies.
    const auto withField = [](int levels) {
        return R"({"name": "a", "components": [{"type": "X", "fields": {"v": )" + std::string(levels, '[') +
               std::string(levels, ']') + "}}]}";
    };
    std::string error;
    EXPECT_FALSE(engine::ParseTemplateText(withField(300000), &error));
    EXPECT_NE(error.find("nested too deep"), std::string::npos);
    EXPECT_TRUE(engine::ParseTemplateText(withField(32), &error)) << error;
    // Each array or object counts as one level and plain values add none. Here the outer array,
    // the object and the array under "a" make 3, which is just allowed; one more array below makes
    // 4.
    EXPECT_TRUE(engine::JsonDepthWithin(nlohmann::json::parse("[[1], {\"a\": [2]}]"), 3));
    EXPECT_FALSE(engine::JsonDepthWithin(nlohmann::json::parse("[[1], {\"a\": [[2]]}]"), 3));
}

TEST(TemplateParseTest, RoundTripsThroughJson) {
    std::string error;
    auto tree = engine::ParseTemplateText(kPanel, &error);
    ASSERT_TRUE(tree) << error;
    auto again = engine::ParseTemplate(engine::TemplateToJson(*tree), &error);
    ASSERT_TRUE(again) << error;
    // Compares output with output and not with kPanel, so the layout and key order of the source
    // text play no part.
    EXPECT_EQ(engine::TemplateToJson(*again), engine::TemplateToJson(*tree));
    // The three nodes are Panel, Body and Button; components aren't counted.
    EXPECT_EQ(engine::CountTemplateNodes(*tree), 3u);
    EXPECT_EQ(engine::FindTemplateNode(*tree, "Body/Button")->name, "Button");
    // An empty path gives the root, the same meaning that an empty handler target has. The address
    // is compared, so the result must point into the tree and not to a copy.
    EXPECT_EQ(engine::FindTemplateNode(*tree, ""), &*tree);
    EXPECT_EQ(engine::FindTemplateNode(*tree, "Body/Nope"), nullptr);
}

}  // namespace
