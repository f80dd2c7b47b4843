/*
 * Tests the object hierarchy and what is built on it: path lookup, sibling order, reparenting,
 * activation, components created by name, cloning, messages and layers. A small tree of named
 * objects is made afresh for each fixture test, and the registry tests add a component whose
 * fields and methods are bound by name. Those bindings feed three paths: JSON fields, the
 * rebuilding of components that can't be copied, and SendMessage. The registry and the layer table
 * are global, so the tests that change them put them back.
 */
#include <gmock/gmock.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include "EngineFixture.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Placement passes through rotations and scales in floating point, so exact comparison would fail
// on rounding.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// img_bg / btn / bt_qq, plus an inactive sibling and a second "btn" later in the order.
class TreeTest : public EngineTest {
public:
    // Members are initialised in the order they are declared, so each parent must stand above its
    // children. The same order fixes the children of img_bg as btn, hidden, btn.
    GameObject* root = GameObject::Create("Panel");
    GameObject* bg = GameObject::Create("img_bg", &root->GetTransform());
    GameObject* btn = GameObject::Create("btn", &bg->GetTransform());
    GameObject* qq = GameObject::Create("bt_qq", &btn->GetTransform());
    GameObject* hidden = GameObject::Create("hidden", &bg->GetTransform());
    GameObject* btn2 = GameObject::Create("btn", &bg->GetTransform());
    TreeTest() { hidden->SetActive(false); }
};

TEST_F(TreeTest, TransformFindFollowsSlashPaths) {
    struct Case {
        const char* path;
        GameObject* expected;
    };
    // Paths start below the panel, so "btn" alone misses because it is a grandchild. An empty
    // segment matches nothing, which rules out a leading, trailing or doubled slash. Inactive
    // objects are found here, unlike with GameObject::Find.
    const Case cases[] = {
        {"img_bg/btn/bt_qq", qq},
        {"img_bg", bg},
        {"img_bg/btn", btn},
        {"img_bg/hidden", hidden},
        {"img_bg/missing", nullptr},
        {"btn", nullptr},
        {"", nullptr},
        {"img_bg//btn", nullptr},
        {"img_bg/", nullptr},
        {"/img_bg", nullptr},
        {"img_bg/btn/bt_qq/x", nullptr},
    };
    for (const Case& c : cases) {
        Transform* found = root->GetTransform().Find(c.path);
        EXPECT_EQ(found ? &found->GetGameObject() : nullptr, c.expected) << "path \"" << c.path << "\"";
    }
}

TEST_F(TreeTest, GameObjectFindSeesOnlyActiveObjectsAnywhere) {
    EXPECT_EQ(GameObject::Find("bt_qq"), qq);
    EXPECT_EQ(GameObject::Find("btn"), btn) << "the first in depth-first child order";
    EXPECT_EQ(GameObject::Find("Panel/img_bg/btn/bt_qq"), qq);
    EXPECT_EQ(GameObject::Find("/Panel/img_bg"), bg);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Panel/img_bg/hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("nothing"), nullptr);
    // bt_qq keeps its own active flag, but an inactive ancestor is enough to hide it from the
    // search.
    bg->SetActive(false);
    EXPECT_EQ(GameObject::Find("bt_qq"), nullptr);
}

TEST_F(TreeTest, ChildrenKeepTheirOrderAndSiblingIndexMovesThem) {
    auto names = [this] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < bg->GetTransform().ChildCount(); ++i)
            out.push_back(bg->GetTransform().GetChild(i)->GetGameObject().Name());
        return out;
    };
    EXPECT_THAT(names(), ::testing::ElementsAre("btn", "hidden", "btn"));
    // The order becomes btn2, btn, hidden. Index 99 is past the end and is held to the last place,
    // 2.
    btn2->GetTransform().SetAsFirstSibling();
    hidden->GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(btn2->GetTransform().GetSiblingIndex(), 0u);
    EXPECT_EQ(hidden->GetTransform().GetSiblingIndex(), 2u);
    // With three children the valid indices are 0 to 2, and an index past them gives null instead
    // of failing.
    EXPECT_EQ(bg->GetTransform().GetChild(3), nullptr);
    EXPECT_EQ(root->GetTransform().GetSiblingIndex(), 0u);
}

TEST_F(TreeTest, SetParentKeepsWorldOrLocalPlacement) {
    GameObject* target = GameObject::Create("target");
    Transform& t = target->GetTransform();
    t.SetLocalPosition({10, 0, 0});
    t.SetLocalEulerAngles({0, 0, 90});
    t.SetLocalScale({2, 2, 1});
    Transform& q = qq->GetTransform();
    q.SetLocalPosition({1, 2, 0});
    // Taken before the move, while the ancestors still have their default placement, so this is
    // (1, 2, 0).
    const Vector3 world = q.Position();

    q.SetParent(&t, true);
    ExpectNear(q.Position(), world);
    ExpectNear(q.LocalPosition(), {1.0f, 4.5f, 0.0f});  // (-9, 2) turned back by 90 degrees, halved
    // The new parent scales x and y by 2, so keeping the world size means that the local scale was
    // halved during the move.
    ExpectNear(q.LossyScale(), {1, 1, 1});
    EXPECT_EQ(q.Parent(), &t);
    EXPECT_EQ(btn->GetTransform().ChildCount(), 0u);

    q.SetParent(&root->GetTransform(), false);
    // Passing false keeps the local numbers as they are, so it is the world position that changes
    // this time.
    ExpectNear(q.LocalPosition(), {1.0f, 4.5f, 0.0f});
    // The point (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and then shifted by
    // (10, 0), which gives (10, 2). The inverse undoes these steps in the opposite order.
    ExpectNear(t.TransformPoint({1, 0, 0}), {10, 2, 0});
    ExpectNear(t.InverseTransformPoint({10, 2, 0}), {1, 0, 0});

    q.SetParent(nullptr);
    EXPECT_EQ(q.Parent(), nullptr);
    EXPECT_EQ(&qq->GetScene(), &engine::SceneManager::GetActiveScene());
}

TEST_F(TreeTest, SetParentRefusesCyclesAndActivatesOnMove) {
    engine::LogCapture log;
    // The first call would put the object below its own descendant and the second below itself.
    // Each logs an error and leaves the parent as it was.
    bg->GetTransform().SetParent(&qq->GetTransform());
    bg->GetTransform().SetParent(&bg->GetTransform());
    EXPECT_EQ(bg->GetTransform().Parent(), &root->GetTransform());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);

    auto& j = m_Journal;
    GameObject* mover = GameObject::Create("mover");
    mover->AddComponent<Recorder>(&j, "m");
    // Moving below an inactive object disables the component, and moving back out enables it
    // again. Awake appears once, because it isn't repeated on reactivation.
    mover->GetTransform().SetParent(&hidden->GetTransform());
    mover->GetTransform().SetParent(nullptr);
    EXPECT_THAT(j, ::testing::ElementsAre("m:Awake", "m:OnEnable", "m:OnDisable", "m:OnEnable"));
}

// A registered component with bound fields, a reference inside its hierarchy and one outside.
class Mover : public engine::Component {
public:
    float speed = 1.0f;
    std::string label;
    std::vector<Vector3> path;
    Ref<GameObject> target;
    Ref<Transform> outside;
    // The value -1 stands for Awake not having run. Otherwise it holds the speed that Awake saw,
    // which shows whether the fields were set before or after it.
    int awakeSpeedSeen = -1;
    std::vector<std::string> calls;
    void Ping() { calls.push_back("ping"); }
    void Say(const std::string& s) { calls.push_back(s); }

protected:
    void Awake() override { awakeSpeedSeen = static_cast<int>(speed); }
};

class RegistryTest : public TreeTest {
public:
    RegistryTest() {
        engine::ComponentRegistry::Instance()
            .Register<Mover>("Mover")
            .Field("speed", &Mover::speed)
            .Field("label", &Mover::label)
            .Field("path", &Mover::path)
            .Field("target", &Mover::target)
            .Field("outside", &Mover::outside)
            .Method("Ping", &Mover::Ping)
            .Method("Say", &Mover::Say);
    }
    ~RegistryTest() override { engine::ComponentRegistry::Instance().Clear(); }
};

// Resolves references written as paths below a root.
class PathContext : public engine::FieldContext {
public:
    explicit PathContext(GameObject* root) : m_Root(root) {}
    GameObject* ResolveObject(const nlohmann::json& ref) override {
        // A reference that isn't a string, or a path that leads nowhere, resolves to null.
        if (!ref.is_string())
            return nullptr;
        Transform* t = m_Root->GetTransform().Find(ref.get<std::string>());
        return t ? &t->GetGameObject() : nullptr;
    }

private:
    GameObject* m_Root;
};

TEST_F(RegistryTest, AddByNameAppliesFieldsBeforeAwake) {
    PathContext context(root);
    const auto fields = nlohmann::json::parse(
        R"({"speed": 7, "label": "go", "path": [[1,2],[3,4,5]], "target": "img_bg/btn", "unknown": 1})");
    engine::LogCapture log;
    auto* m = static_cast<Mover*>(
        engine::ComponentRegistry::Instance().AddByName(*btn2, "Mover", fields, &context));
    ASSERT_NE(m, nullptr);
    // Awake saw 7 and not the default 1, so the JSON values were in place before it ran. The key
    // "unknown" has no bound field and is passed over without a warning.
    EXPECT_EQ(m->awakeSpeedSeen, 7);
    EXPECT_EQ(m->label, "go");
    ASSERT_EQ(m->path.size(), 2u);
    EXPECT_EQ(m->path[1], Vector3(3, 4, 5));
    EXPECT_EQ(m->target.Get(), btn);
    EXPECT_EQ(m->TypeName(), "Mover");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);

    // wrong shapes are skipped one by one, unknown types refused
    const auto bad =
        nlohmann::json::parse(R"({"speed": "fast", "label": 3, "path": [[1]], "target": "nowhere"})");
    // Each of the four fields fails on its own: a string for a number, a number for a string, a
    // vector with one element, and a path that doesn't resolve. That makes four warnings, and the
    // component is still created.
    auto* b =
        static_cast<Mover*>(engine::ComponentRegistry::Instance().AddByName(*qq, "Mover", bad, &context));
    EXPECT_EQ(b->speed, 1.0f);
    EXPECT_TRUE(b->path.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4u);
    EXPECT_EQ(engine::ComponentRegistry::Instance().AddByName(*qq, "NoSuchType"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchType"));
}

TEST_F(RegistryTest, InstantiateClonesTheHierarchyAndRemapsInnerReferences) {
    auto* m = btn->AddComponent<Mover>();
    m->speed = 3;
    m->target = qq;                      // inside the cloned hierarchy
    m->outside = &root->GetTransform();  // outside it
    auto& j = m_Journal;
    qq->AddComponent<Recorder>(&j, "qq");  // not registered: left out with a warning
    bg->GetTransform().SetLocalPosition({5, 0, 0});
    bg->SetLayer(engine::Layers::NameToLayer("UI"));

    engine::LogCapture log;
    GameObject* clone = engine::Object::Instantiate(*bg, &root->GetTransform());
    EXPECT_EQ(clone->Name(), "img_bg(Clone)");
    EXPECT_EQ(clone->Layer(), 5);
    // img_bg is the panel's sole child at index 0, so the clone is appended at 1.
    EXPECT_EQ(clone->GetTransform().GetSiblingIndex(), 1u);
    ExpectNear(clone->GetTransform().LocalPosition(), {5, 0, 0});
    Transform* cloneQq = clone->GetTransform().Find("btn/bt_qq");
    ASSERT_NE(cloneQq, nullptr);
    EXPECT_EQ(cloneQq->GetGameObject().Name(), "bt_qq") << "only the root gets the suffix";
    EXPECT_FALSE(clone->GetTransform().Find("hidden")->GetGameObject().ActiveSelf());
    auto* cm = clone->GetTransform().Find("btn")->GetGameObject().GetComponent<Mover>();
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->speed, 3);
    // The original's Awake ran when it was added, before speed was set to 3, so it recorded the
    // default 1. A 3 here can't have been copied and must come from the clone's own Awake.
    EXPECT_EQ(cm->awakeSpeedSeen, 3) << "Awake ran on the clone after its fields were copied";
    EXPECT_EQ(cm->target.Get(), &cloneQq->GetGameObject());
    EXPECT_EQ(cm->outside.Get(), &root->GetTransform());
    EXPECT_EQ(m->target.Get(), qq) << "the original is untouched";
    EXPECT_EQ(cloneQq->GetGameObject().GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Recorder"));
    EXPECT_NE(clone->InstanceId(), bg->InstanceId());

    // With the panel inactive, btn is inactive too. Its clone gets no parent, so it becomes an
    // active root object and its Awake runs.
    root->SetActive(false);
    GameObject* free = engine::Object::Instantiate(*btn);
    EXPECT_EQ(free->GetScene().Name(), engine::SceneManager::GetActiveScene().Name());
    // The source sits below img_bg at (5, 0, 0). A clone made without a parent keeps that world
    // position, not the source's local one.
    ExpectNear(free->GetTransform().Position(), btn->GetTransform().Position());
    EXPECT_EQ(free->GetComponent<Mover>()->awakeSpeedSeen, 3);
    EXPECT_EQ(engine::Object::Instantiate(*qq)->GetComponent<Recorder>(), nullptr);
}

// Not copyable: Instantiate rebuilds it from its bound fields.
class Holder : public engine::Component {
public:
    int count = 0;
    Ref<GameObject> target;
    // This member makes the class impossible to copy and is left out of the bound fields.
    std::unique_ptr<int> owned;
};

TEST_F(RegistryTest, ANonCopyableComponentIsRebuiltFromItsFields) {
    engine::ComponentRegistry::Instance()
        .Register<Holder>("Holder")
        .Field("count", &Holder::count)
        .Field("target", &Holder::target);
    auto* h = btn->AddComponent<Holder>();
    h->count = 4;
    h->target = qq;
    // The enabled state isn't a bound field, yet the clone must carry it over as well.
    h->SetEnabled(false);
    GameObject* clone = engine::Object::Instantiate(*btn);
    auto* c = clone->GetComponent<Holder>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 4);
    EXPECT_FALSE(c->Enabled());
    // References set through bound fields are remapped too, so the clone points at its own bt_qq
    // and not at the source's.
    EXPECT_EQ(c->target.Get(), &clone->GetTransform().Find("bt_qq")->GetGameObject());
}

TEST_F(RegistryTest, SendMessageCallsRegisteredMethods) {
    auto* m = btn->AddComponent<Mover>();
    EXPECT_TRUE(btn->SendMessage("Ping"));
    EXPECT_TRUE(btn->SendMessage("Say", "hello"));
    engine::LogCapture log;
    // btn has a Mover but no such method, and qq has no Mover at all. Both calls return false and
    // log one warning each.
    EXPECT_FALSE(btn->SendMessage("Nope"));
    EXPECT_FALSE(qq->SendMessage("Ping"));
    EXPECT_THAT(m->calls, ::testing::ElementsAre("ping", "hello"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST(LayersTest, NamesAndMasks) {
    EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(engine::Layers::NameToLayer(""), -1);
    // Slot 5 is already taken by "UI", and 32 is past the last bit of a 32-bit mask, so both are
    // refused.
    EXPECT_FALSE(engine::Layers::Define(5, "Mine"));
    EXPECT_FALSE(engine::Layers::Define(32, "Mine"));
    EXPECT_TRUE(engine::Layers::Define(9, "Player"));
    EXPECT_EQ(engine::Layers::LayerToName(9), "Player");
    // A name that isn't defined adds no bit, so the mask is 1 + 512 = 513.
    EXPECT_EQ(engine::Layers::GetMask({"Default", "Player", "Nope"}), (1u << 0) | (1u << 9));
    engine::Layers::ResetToBuiltIn();
    EXPECT_EQ(engine::Layers::NameToLayer("Player"), -1);
}

}  // namespace
