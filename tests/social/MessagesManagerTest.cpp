// The message list on its own: bubbles for lines that come before their templates, and trimming.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"

#include "ChatScreenSupport.h"
#include "social/ChatUI.h"
#include "social/MessagesManager.h"
#include "ui/UIComponents.h"

namespace {

// Exercises the chat message list without a session: SetUp builds the Msg View, Viewport and
// Content tree by hand, and the loader holds back both bubble templates until a test lets them go.
// The tests choose the moment of arrival and then compare the waiting count, the bubble count and
// the bubble texts. Frames are driven by Tick, which matters because the list asks for its
// templates on its first frame and drops surplus bubbles one per frame. A separate last test
// checks how a drag distance turns into page steps.
class MessagesManagerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        RegisterUIComponentsOfScreens();
        RegisterChatScreens();
        AddTemplate(m_Loader, MessagesManager::kOtherTemplate);
        AddTemplate(m_Loader, MessagesManager::kOwnTemplate);
        engine::GameObject* view = engine::GameObject::Create("Msg View", &m_Canvas->GetTransform());
        view->AddComponent<engine::ScrollRect>();
        engine::GameObject* viewport = engine::GameObject::Create("Viewport", &view->GetTransform());
        engine::GameObject* content = engine::GameObject::Create("Content", &viewport->GetTransform());
        for (engine::GameObject* o : {view, viewport, content})
            o->AddComponent<engine::RectTransform>();
        list = view->AddComponent<MessagesManager>();
        Tick();  // the list starts and asks for both templates
    }
    // Reads the bubbles in list order. A handle whose object is gone gives "(gone)", so it shows
    // up in the comparison instead of being dereferenced.
    std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (const auto& bubble : list->Bubbles())
            texts.push_back(bubble ? TextOf(*bubble.Get(), "Text_Msg/Text") : "(gone)");
        return texts;
    }

    ScopedPlayer player;
    MessagesManager* list = nullptr;
};

TEST_F(MessagesManagerTest, LinesBeforeTheTemplatesWaitAndShowInOrderWhenTheyArrive) {
    ASSERT_EQ(m_Loader.PendingCount(), 2u);
    list->AddMsgItem(20001, 1, false, "rabbit", "one", false);
    // The returned number names the line while it still waits, and SetLineState uses it later to
    // reach the bubble made from it.
    const int mine =
        list->AddMsgItem(10001, 0, true, "tester", "two", true, MessagesManager::LineState::Pending);
    list->AddMsgItem(20001, 1, false, "rabbit", "three", false);
    EXPECT_EQ(list->BubbleCount(), 0u);
    EXPECT_EQ(list->WaitingCount(), 3u);
    m_Loader.Release(0);  // one template is not enough
    EXPECT_EQ(list->BubbleCount(), 0u);
    // The first release took its load out of the queue, so the second template now sits at index
    // 0.
    m_Loader.Release(0);
    EXPECT_EQ(list->WaitingCount(), 0u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(TextOf(*list->Bubbles()[1].Get(), "Text_State"), "发送中…");
    list->SetLineState(mine, MessagesManager::LineState::Failed);
    EXPECT_EQ(TextOf(*list->Bubbles()[1].Get(), "Text_State"), "发送失败");
    EXPECT_EQ(TextOf(*list->Bubbles()[1].Get(), "Text_Name"), "tester");
}

TEST_F(MessagesManagerTest, LinesAddedBeforeTheListStartsShowWhenTemplatesArriveAtOnce) {
    // The fixture's own list has two loads open. They are delivered first, so the synchronous
    // loads below belong to the second list alone.
    m_Loader.ReleaseAll();
    m_Loader.Synchronous = true;
    engine::GameObject* view = engine::GameObject::Create("Other View", &m_Canvas->GetTransform());
    engine::GameObject* viewport = engine::GameObject::Create("Viewport", &view->GetTransform());
    engine::GameObject* content = engine::GameObject::Create("Content", &viewport->GetTransform());
    for (engine::GameObject* o : {view, viewport, content})
        o->AddComponent<engine::RectTransform>();
    view->AddComponent<engine::ScrollRect>();
    auto* early = view->AddComponent<MessagesManager>();
    early->AddMsgItem(20001, 1, false, "rabbit", "before start", false);
    EXPECT_EQ(early->WaitingCount(), 1u);
    Tick();  // starts; both templates arrive inside their load calls
    ASSERT_EQ(early->BubbleCount(), 1u);
    EXPECT_EQ(TextOf(*early->Bubbles()[0].Get(), "Text_Msg/Text"), "before start");
}

TEST_F(MessagesManagerTest, ThirtyWorldLinesShrinkToTwentyOnePerFrame) {
    m_Loader.ReleaseAll();
    for (int i = 0; i < 30; ++i)
        list->AddMsgItem(20001, 1, false, "rabbit", std::to_string(i), false);
    Tick(1);
    EXPECT_EQ(list->BubbleCount(), 29u);
    Tick(9);
    EXPECT_EQ(list->BubbleCount(), 20u);
    EXPECT_EQ(Shown().front(), "10");
    list->_isWorldChat = false;
    Tick(20);
    EXPECT_EQ(list->BubbleCount(), 5u);
    EXPECT_EQ(Shown().front(), "25");
}

TEST_F(MessagesManagerTest, MarkupInALineIsShownAsTyped) {
    m_Loader.ReleaseAll();
    list->AddMsgItem(20001, 1, false, "<color=#FF0000>admin</color>", "<b>free gems</b>", false);
    const engine::GameObject& bubble = *list->Bubbles()[0].Get();
    const auto* name = bubble.GetTransform().Find("Text_Name")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_FALSE(name->SupportRichText());
    EXPECT_EQ(name->GetText(), "<color=#FF0000>admin</color>");
}

TEST(ChatPagingTest, DragStepsRoundHalfToEven) {
    // The cases fit a step of 135 units: 67.5 is half a step and rounds to 0, 202.5 is 1.5 steps
    // and rounds to 2, 337.5 is 2.5 steps and also rounds to 2. The sign is dropped, so -68 gives
    // 1 like 68.
    const std::vector<std::pair<float, int>> cases = {{0, 0},   {67, 0},     {67.5f, 0},  {68, 1}, {-68, 1},
                                                      {202, 1}, {202.5f, 2}, {337.5f, 2}, {338, 3}};
    for (const auto& [distance, steps] : cases)
        EXPECT_EQ(DragSteps(distance), steps) << distance;
}

}  // namespace
