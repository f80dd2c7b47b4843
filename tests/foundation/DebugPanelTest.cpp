// The debug log panel on a small template: queued lines go before the text, newest first, only
// while the panel is switched on; the close button flips the switch and its label; the clear
// button empties the text.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"

#include "foundation/DebugTest.h"
#include "foundation/GlobalData.h"

namespace {

// The component fields find their labels by child path, and both buttons call DebugTest on the
// root with an empty target. The child names are therefore a contract: TextAt and Click look up
// the same paths, and renaming a child here means changing them too.
constexpr const char* kPanel = R"({"name": "DebugPanel", "layer": "UI", "rect": {"sizeDelta": [600, 400]},
    "components": [{"type": "DebugTest", "fields": {"m_Text": {"$ref": "Text"}, "m_CloseLabel": {"$ref": "Close/Text"}}}],
    "children": [
        {"name": "Text", "layer": "UI", "rect": {"sizeDelta": [600, 340]}, "components": [{"type": "Text"}]},
        {"name": "Close", "layer": "UI", "rect": {"sizeDelta": [100, 40]},
         "components": [{"type": "Image"}, {"type": "Button",
             "handlers": [{"event": "onClick", "target": "", "component": "DebugTest", "method": "OnClickClose"}]}],
         "children": [{"name": "Text", "layer": "UI", "components": [{"type": "Text"}]}]},
        {"name": "Clear", "layer": "UI", "rect": {"sizeDelta": [100, 40]},
         "components": [{"type": "Image"}, {"type": "Button",
             "handlers": [{"event": "onClick", "target": "", "component": "DebugTest", "method": "OnClickClear"}]}]}]})";

class DebugPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registrations come before the tree is built, because the template names Text,
        // Image, Button and DebugTest only as strings.
        engine::RegisterUIComponents();
        DebugTest::RegisterType();
        m_Engine = std::make_unique<engine::Engine>();
        std::string error;
        const auto node = engine::ParseTemplateText(kPanel, &error);
        ASSERT_TRUE(node) << error;
        m_Panel = engine::InstantiateTree(*node, "DebugPanel");
        // The queue and the switch are process-wide, so each test starts from an empty queue and
        // an open switch whatever ran before it. TearDown puts the same state back for tests
        // elsewhere.
        GlobalData::DebugList.clear();
        GlobalData::ShowDebug = true;
    }
    void TearDown() override {
        m_Engine.reset();
        GlobalData::DebugList.clear();
        GlobalData::ShowDebug = true;
    }
    // The path must lead to a child that carries a Text, as the results of both lookups are
    // dereferenced at once.
    engine::Text& TextAt(const char* path) {
        return *m_Panel->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>();
    }
    // Invokes the button's event directly, without pointer input, so what is tested is the handler
    // wiring of the template and the DebugTest method behind it.
    void Click(const char* button) {
        m_Panel->GetTransform()
            .Find(button)
            ->GetGameObject()
            .GetComponent<engine::Button>()
            ->onClick.Invoke();
    }
    // Queued lines move into the text during a tick, so a test has to run a frame between pushing
    // a line and reading the text.
    void Frame() { m_Engine->Tick(1.0f / 30); }

    std::unique_ptr<engine::Engine> m_Engine;
    engine::GameObject* m_Panel = nullptr;
};

TEST_F(DebugPanelTest, QueuedLinesGoBeforeTheTextNewestFirstWhileSwitchedOn) {
    TextAt("Text").SetText("start");
    GlobalData::DebugList = {"one", "two"};
    // "one" goes before "start", then "two" goes before that, so the line queued last ends up on
    // top.
    Frame();
    EXPECT_EQ(TextAt("Text").GetText(), "two\none\nstart");
    EXPECT_TRUE(GlobalData::DebugList.empty()) << "every line is taken out";
    GlobalData::DebugList.push_back("three");
    Frame();
    EXPECT_EQ(TextAt("Text").GetText(), "three\ntwo\none\nstart");

    GlobalData::ShowDebug = false;
    GlobalData::DebugList.push_back("held");
    Frame();
    EXPECT_EQ(TextAt("Text").GetText(), "three\ntwo\none\nstart");
    EXPECT_EQ(GlobalData::DebugList.size(), 1u) << "switched off: the line waits";
}

TEST_F(DebugPanelTest, TheCloseButtonFlipsTheSwitchAndItsLabelAndClearEmptiesTheText) {
    struct Case {
        bool showAfter;
        const char* label;
    };
    // SetUp leaves the switch on, so the first click turns it off. Three clicks give off, on, off,
    // and the line queued after the loop is therefore waiting behind a closed switch.
    for (const Case& c : {Case{false, "关闭"}, Case{true, "开启"}, Case{false, "关闭"}}) {
        Click("Close");
        EXPECT_EQ(GlobalData::ShowDebug, c.showAfter);
        EXPECT_EQ(TextAt("Close/Text").GetText(), c.label);
    }
    GlobalData::DebugList = {"a line"};
    Click("Close");  // on again
    Frame();
    // The text was empty before this line arrived, and no line break follows it: the separator
    // appears only between a new line and existing text.
    EXPECT_EQ(TextAt("Text").GetText(), "a line");
    Click("Clear");
    EXPECT_EQ(TextAt("Text").GetText(), "");
    Frame();
    EXPECT_EQ(TextAt("Text").GetText(), "") << "nothing queued: the text stays empty";
}

}  // namespace
