/*
 * Builds a whole dialog from a JSON template and checks that it works as a live screen. The
 * fixture registers the controller type under the names the JSON uses, then parses the text into
 * m_Tree; both tests instantiate that tree under the root canvas and click at positions worked out
 * from the template's rects. A click travels through the event system to the Button or Toggle and
 * from there to TipsScreen, whose records show which controller was called.
 */
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"

#include "UITestSupport.h"

namespace {

// A screen controller whose handlers the template binds by method name.
struct TipsScreen : engine::Component {
    int oks = 0;
    std::vector<std::string> switches;
    // Filled from the template's $ref, a path that starts below the object carrying this
    // component: Box/Message.
    engine::Ref<engine::Text> message;
    void OnOk() { ++oks; }
    void OnSwitch(const std::string& value) { switches.push_back(value); }
};

// Component, field and method names in this text must match those registered in SetUp. Offsets add
// up from parent to child: Ok sits 80 below the centre of a Box that is itself 50 above the canvas
// centre, so it is clicked at y = -30.
const char* kScreen = R"({
  "name": "TipsUI",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "TipsScreen", "fields": {"message": {"$ref": "Box/Message"}}}],
  "children": [
    {"name": "Blocker", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]},
    {"name": "Box", "position": [0, 0, 7], "rect": {"sizeDelta": [400, 300], "anchoredPosition": [0, 50]},
     "components": [{"type": "Image"}],
     "children": [
       {"name": "Message", "rect": {"sizeDelta": [360, 100], "anchoredPosition": [0, 60]},
        "components": [{"type": "Text", "fields": {"text": "钻石不足", "fontSize": 24, "alignment": "MiddleCenter",
                                                     "raycastTarget": false}}]},
       {"name": "Ok", "rect": {"sizeDelta": [120, 50], "anchoredPosition": [0, -80]},
        "components": [{"type": "Image"},
                       {"type": "Button", "handlers": [{"event": "onClick", "target": "", "component": "TipsScreen",
                                                        "method": "OnOk"}]}]},
       {"name": "Sound", "rect": {"sizeDelta": [60, 40], "anchoredPosition": [150, -80]},
        "components": [{"type": "Image"},
                       {"type": "Toggle", "fields": {"isOn": true},
                        "handlers": [{"event": "onValueChanged", "target": "", "component": "TipsScreen",
                                      "method": "OnSwitch"}]}]}
     ]}
  ]
})";

class TemplateUITest : public UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // The template knows TipsScreen only by these strings, so they are registered before it is
        // parsed and instantiated.
        engine::ComponentRegistry::Instance()
            .Register<TipsScreen>("TipsScreen")
            .Field("message", &TipsScreen::message)
            .Method("OnOk", &TipsScreen::OnOk)
            .Method("OnSwitch", &TipsScreen::OnSwitch);
        std::string error;
        auto tree = engine::ParseTemplateText(kScreen, &error);
        // A fatal failure in SetUp leaves the function here and skips the test body, so no test
        // runs on an empty tree.
        ASSERT_TRUE(tree) << error;
        m_Tree = std::move(*tree);
    }
    engine::TemplateNode m_Tree;
};

TEST_F(TemplateUITest, AScreenTemplateBindsItsWidgetsFieldsReferencesAndHandlers) {
    engine::GameObject* screen = engine::InstantiateTree(m_Tree, "TipsUI(Clone)", &Root());
    auto* controller = screen->GetComponent<TipsScreen>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->message);
    EXPECT_EQ(controller->message->GetText(), "钻石不足");
    EXPECT_EQ(controller->message->Alignment(), engine::TextAnchor::MiddleCenter);
    auto* box = engine::GetRectTransform(*screen->GetTransform().Find("Box"));
    // x and y come from anchoredPosition, z from the third number of position.
    EXPECT_EQ(box->AnchoredPosition3D(), (engine::Vector3{0, 50, 7}));
    // Anchors from 0 to 1 with a zero sizeDelta stretch the screen over the whole canvas.
    EXPECT_EQ(engine::GetRectTransform(*screen)->Size(), (engine::Vector2{1280, 720}));
    auto* sound = screen->GetTransform().Find("Box/Sound")->GetGameObject().GetComponent<engine::Toggle>();
    EXPECT_TRUE(sound->IsOn());
    EXPECT_TRUE(controller->switches.empty());  // set from the template silently

    Click({0, 50 - 80});  // Ok
    EXPECT_EQ(controller->oks, 1);
    Click({150, 50 - 80});  // the toggle: the handler gets the new value as text
    EXPECT_EQ(controller->switches, std::vector<std::string>{"False"});
    Click({-500, 300});  // the half-transparent blocker takes it; nothing happens
    EXPECT_EQ(controller->oks, 1);
}

TEST_F(TemplateUITest, ACopyOfAScreenCallsItsOwnController) {
    engine::GameObject* first = engine::InstantiateTree(m_Tree, "First", &Root());
    // Both screens cover the same area, so the first is switched off to leave the click to the
    // copy.
    first->SetActive(false);
    engine::GameObject* copy = engine::Object::Instantiate(*first, &Root(), false);
    copy->SetActive(true);
    Click({0, 50 - 80});
    EXPECT_EQ(copy->GetComponent<TipsScreen>()->oks, 1);
    EXPECT_EQ(first->GetComponent<TipsScreen>()->oks, 0);
    EXPECT_EQ(copy->GetComponent<TipsScreen>()
                  ->message->GetGameObject()
                  .GetTransform()
                  .Root()
                  .GetGameObject()
                  .Name(),
              "Canvas");
}

}  // namespace
