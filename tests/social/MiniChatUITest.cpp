// The chat ticker on its own: rows for the world lines, the markup of a line, the one blink.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/ui/RichText.h"

#include "ChatScreenSupport.h"
#include "foundation/GlobalManager.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"
#include "social/ChatUI.h"
#include "social/MiniChatUI.h"
#include "ui/UIComponents.h"
#include "ui/UIManager.h"

namespace {

// Drives the chat ticker through UIManager and the notice receiver, with its template loaded
// synchronously so that it exists as soon as it is shown. World lines reach it either from the
// stored list when it starts or as a notice while it is open, and Lines reads back what its rows
// display. Private lines only start its blink, which depends on the game status. UIManager,
// GlobalManager and the receiver are shared by the whole process, so TearDown hides the ticker and
// resets the status before the base fixture goes.
class MiniChatUITest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        RegisterUIComponentsOfScreens();
        RegisterChatScreens();
        m_Loader.Synchronous = true;
        AddTemplate(m_Loader, "Prefabs/UI/Chat/MiniChatUI.prefab");
        UserData::GetInstance().SetHasNewChat(false);
        GlobalManager::SetGameStatus(GameStatus::Login);
    }
    void TearDown() override {
        UIManager::GetInstance().HideUI(UIType::minichat);
        GlobalManager::SetGameStatus(GameStatus::None);
        ScreenTest::TearDown();
    }
    // Gives null after recording a failure when the screen did not open, so callers assert on the
    // result before using it. The frame in between is needed because the ticker fills its rows on
    // starting.
    MiniChatUI* Show() {
        UIManager::GetInstance().ShowMiniChatUI();
        engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::minichat);
        EXPECT_NE(screen, nullptr);
        Tick();  // it starts
        return screen ? screen->GetComponent<MiniChatUI>() : nullptr;
    }
    // Row texts from first child to last, with the colour tags removed so that cases can be
    // written as plain text.
    static std::vector<std::string> Lines(MiniChatUI& ticker) {
        std::vector<std::string> lines;
        const engine::Transform& content = *ticker.content_.Get();
        for (std::size_t i = 0; i < content.ChildCount(); ++i)
            lines.push_back(
                engine::RichText::StripTags(TextOf(content.GetChild(i)->GetGameObject(), "Text")));
        return lines;
    }

    ScopedPlayer player;
};

TEST_F(MiniChatUITest, ANewTickerShowsTheNewestWorldLinesInAtMostSixRows) {
    struct Case {
        int stored;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {4, {"a：0", "a：1", "a：2", "a：3"}},
        {8, {"a：2", "a：3", "a：4", "a：5", "a：6", "a：7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        UserData::GetInstance().SetUid(ScopedPlayer::NextUid());  // an empty world list
        for (int i = 0; i < c.stored; ++i)
            ChatDataManager::Instance().AddWordMsg(20001, false, 1, "a", std::to_string(i));
        MiniChatUI* ticker = Show();
        ASSERT_NE(ticker, nullptr);
        EXPECT_EQ(Lines(*ticker), c.shown);
        // Six rows exist in all: four stored lines leave two in the queue, and eight stored lines
        // leave none.
        EXPECT_EQ(ticker->QueuedRows(), static_cast<std::size_t>(6 - std::min(c.stored, 6)));
        UIManager::GetInstance().HideUI(UIType::minichat);
        Tick();
    }
}

TEST_F(MiniChatUITest, ANameOrTextWithTagsShowsAsTypedAndKeepsTheLineColours) {
    const std::string name = "<color=#FF0000FF>GM</color>";
    // The text begins with a closing tag, which would end the line's own colour if it were taken
    // as markup. It ends with a typed &lt; that has to come back as those four characters, not as
    // a single bracket.
    const std::string text = "</color><b>free gems</b> &lt;";
    const std::string markup = MiniChatUI::FormatLine(name, text);
    const auto runs = engine::RichText::Parse(markup);
    // One run for the name with its full-width colon and one for the text. A third run would mean
    // that a typed tag had split the line.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, name + "：");
    EXPECT_EQ(runs[0].color, engine::RichText::ParseHexColor("#FFFFFFFF"));
    EXPECT_EQ(runs[1].text, text);
    EXPECT_EQ(runs[1].color, engine::RichText::ParseHexColor("#FEEBBAFF"));
    EXPECT_FALSE(runs[1].bold);

    MiniChatUI* ticker = Show();
    ASSERT_NE(ticker, nullptr);
    ChatNoticeReceiver::GetInstance().NotifyWorld(ChatData(20001, false, 1, name, text));
    EXPECT_EQ(Lines(*ticker).back(), name + "：" + text);
}

TEST_F(MiniChatUITest, ManyPrivateLinesStartOneBlinkAndNoneDuringABattle) {
    MiniChatUI* ticker = Show();
    ASSERT_NE(ticker, nullptr);
    GlobalManager::SetGameStatus(GameStatus::Fight);
    ChatNoticeReceiver::GetInstance().NotifyPrivate(20001, ChatData(20001, "rabbit", "in battle"));
    EXPECT_FALSE(ticker->Blinking());
    GlobalManager::SetGameStatus(GameStatus::Login);
    // Other tweens may already be running, so the blink is measured as a difference: three private
    // lines may add one tween, not three.
    const std::size_t before = engine::Tweens::ActiveCount();
    for (int i = 0; i < 3; ++i)
        ChatNoticeReceiver::GetInstance().NotifyPrivate(20001, ChatData(20001, "rabbit", std::to_string(i)));
    EXPECT_TRUE(ticker->Blinking());
    EXPECT_EQ(engine::Tweens::ActiveCount(), before + 1);
    Tick(40);
    EXPECT_TRUE(ticker->Blinking()) << "the blink goes on";
}

}  // namespace
