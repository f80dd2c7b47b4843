// The hot-fix hook: a script named after the component's class patches it, runs sandboxed and
// within its budgets, fails without harming the component, and its state closes with it.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "AssetLoaderFixture.h"
#include "foundation/HotFixBehaviour.h"
#include "foundation/UnDestroyController.h"

namespace {

// A screen with one patch point: its title is "plain" unless the script says otherwise.
class ProbeUI : public HotFixBehaviour {
public:
    // The class name selects the script file: "Quibbo.ProbeUI0" leads to
    // Lua/Quibbo.ProbeUI0.lua.txt, so one component type can run many different scripts.
    explicit ProbeUI(std::string fullClassName = "Quibbo.ProbeUI")
        : HotFixBehaviour(std::move(fullClassName)) {}
    // Calls the script's Title with 7 and takes the first result if the patch ran, returned
    // something and that something is a string. In the other cases it falls back to "plain", so a
    // missing script, a failing one and a wrong result type look the same to the caller.
    std::string Title() {
        platform::LuaState::Values results;
        if (CallPatch("Title", {std::int64_t{7}}, &results) && !results.empty()) {
            if (const auto* text = std::get_if<std::string>(&results[0])) {
                return *text;
            }
        }
        return "plain";
    }

protected:
    void Awake() override { Init(); }
};

class HotFixBehaviourTest : public AssetLoaderFixture {
protected:
    void SetUp() override {
        AssetLoaderFixture::SetUp();
        // Script paths are relative to the working directory: each test has its own.
        m_Cwd = std::filesystem::current_path();
        std::filesystem::current_path(m_Work.Path());
        // The binder list is shared by all components, so entries from elsewhere are dropped
        // before this test adds its own.
        HotFixBehaviour::ClearBinders();
        // The binder and the function it binds capture this fixture, so the list must not keep
        // them past the test; TearDown clears it.
        HotFixBehaviour::AddBinder([this](platform::LuaState& lua) {
            lua.SetValue("ItemType", "COIN", std::int64_t{1});
            lua.Bind("Probe", "Closed", [this](const platform::LuaState::Values&) {
                ++m_Closed;
                return platform::LuaState::Values{};
            });
        });
    }
    void TearDown() override {
        HotFixBehaviour::ClearBinders();
        // Leaves the temporary directory before m_Work is destroyed, since some platforms refuse
        // to delete a process's current directory.
        std::filesystem::current_path(m_Cwd);
        AssetLoaderFixture::TearDown();
    }
    // The script of a class in the content and, unless `onDisk` is false, at the relative path.
    void Script(const std::string& text, bool onDisk = true, const std::string& name = "Quibbo.ProbeUI") {
        testsupport::WriteFile(m_Content.Path() / ("Lua/" + name + ".lua.txt"), text);
        // The content copy is what Bundle packs. The copy under the working directory is needed as
        // well: without it no load starts, even when the bundle holds the script.
        if (onDisk) {
            std::filesystem::create_directories("Lua");
            std::ofstream("Lua/" + name + ".lua.txt") << text;
        }
    }
    // Bundles the scripts written so far.
    void Bundle() { testsupport::Bundle(m_Content.Path(), Res(), R"({"folders": ["Lua"]})"); }
    // Call it after Bundle. The five frames give the script's bundle time to open and the script
    // time to run. The result belongs to its game object and is gone once that object is
    // destroyed.
    ProbeUI* Woken(const std::string& name = "Quibbo.ProbeUI") {
        ProbeUI* ui = engine::GameObject::Create("Probe")->AddComponent<ProbeUI>(name);
        Frames(5);
        return ui;
    }
    int m_Closed = 0;
    testsupport::TempDir m_Work;
    std::filesystem::path m_Cwd;
};

TEST_F(HotFixBehaviourTest, WithoutAFileAtTheRelativePathNothingIsLoaded) {
    // Bundled but not written to disk, so the missing relative file is the sole reason for the
    // component to stay unpatched.
    Script("function Title() return 'patched' end", false);
    Bundle();
    ProbeUI* ui = engine::GameObject::Create("Probe")->AddComponent<ProbeUI>();
    EXPECT_FALSE(LoadAssetBundles::IsLoading()) << "no load started";
    EXPECT_EQ(ui->ScriptPath(), "Lua/Quibbo.ProbeUI.lua.txt");
    Frames(5);
    EXPECT_FALSE(ui->HasLuaState());
    EXPECT_EQ(ui->Title(), "plain");
}

TEST_F(HotFixBehaviourTest, AScriptPatchesAMethodThroughTheBindings) {
    Script("function Title(n) return 'patched ' .. (n + ItemType.COIN) end");
    Bundle();
    ProbeUI* ui = Woken();
    ASSERT_TRUE(ui->HasLuaState());
    // Title passes 7 and the binder set ItemType.COIN to 1, so the script computes 8.
    EXPECT_EQ(ui->Title(), "patched 8");
}

TEST_F(HotFixBehaviourTest, FailingScriptsAreLoggedAndLeaveTheComponentWorking) {
    struct Case {
        const char* script;
        const char* logged;
    };
    // The first four scripts fail while their top level runs, the last two load cleanly and fail
    // when Title is called. Both kinds must end in "plain" and a logged error.
    const Case cases[] = {
        {"os.execute('touch hotfix_escaped')", "os"},
        {"io.open('hotfix_escaped', 'w')", "io"},
        {"require('hotfix')", "require"},
        {"while true do end", "instruction budget exceeded"},
        {"function Title() error('patch broke') end", "patch broke"},
        {"function Title() while true do end end", "instruction budget exceeded"},
    };
    // The cases get the class names Quibbo.ProbeUI0 to Quibbo.ProbeUI5, and their scripts are all
    // written before the single Bundle call packs them.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Script(cases[i].script, true, "Quibbo.ProbeUI" + std::to_string(i));
    }
    Bundle();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.script);
        // A fresh capture per case, so a message from an earlier script cannot satisfy this one's
        // checks.
        engine::LogCapture log;
        ProbeUI* ui = Woken("Quibbo.ProbeUI" + std::to_string(i));
        // The state exists even when the script's top level failed; a test for a state therefore
        // says nothing about whether a patch works.
        EXPECT_TRUE(ui->HasLuaState());
        EXPECT_EQ(ui->Title(), "plain");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "hotfix " + ui->ScriptPath()));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        // The first two scripts try to create this file. The path is relative, so the check looks
        // in the test's own directory.
        EXPECT_FALSE(std::filesystem::exists("hotfix_escaped"));
        Frames(2);  // the frame loop goes on
        engine::Object::Destroy(&ui->GetGameObject());
        Frames(1);
    }
}

TEST_F(HotFixBehaviourTest, TheStateClosesWhenTheComponentIsDestroyed) {
    // The global keeps the table reachable, so a collection cannot finalise it early. Closing a
    // Lua state runs the remaining finalisers, which makes the count go from 0 to 1 when the state
    // closes.
    Script("keep = setmetatable({}, {__gc = function() Probe.Closed() end})");
    Bundle();
    ProbeUI* ui = Woken();
    ASSERT_TRUE(ui->HasLuaState());
    EXPECT_EQ(m_Closed, 0);
    engine::Object::Destroy(&ui->GetGameObject());
    Frames(1);
    EXPECT_EQ(m_Closed, 1);
}

TEST(UnDestroyControllerTest, TheFirstObjectOfANameIsKeptAndLaterOnesDestroyed) {
    engine::Engine engine;
    UnDestroyController::instances.clear();
    engine::GameObject* first = engine::GameObject::Create("Drive");
    first->AddComponent<UnDestroyController>();
    // Held through a Ref because the tick destroys this object: the Ref then tests false, where a
    // raw pointer would dangle.
    engine::Ref<engine::GameObject> second = engine::GameObject::Create("Drive");
    second->AddComponent<UnDestroyController>();
    engine::GameObject::Create("Other")->AddComponent<UnDestroyController>();
    engine.Tick(1.0f / 30);
    EXPECT_FALSE(second);
    EXPECT_EQ(&first->GetScene(), &engine::SceneManager::DontDestroyOnLoadScene());
    // One entry for "Drive" and one for "Other"; the duplicate "Drive" adds none.
    EXPECT_EQ(UnDestroyController::instances.size(), 2u);
    UnDestroyController::instances.clear();
}

}  // namespace
