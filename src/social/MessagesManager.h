// MessagesManager: the message list of the chat window. It sits on the window's message scroll view
// ("Chat_Bg/Msg View"), turns chat lines into speech bubbles under the view's "Viewport/Content",
// keeps at most 20 bubbles in the world channel and 5 in a private conversation (one trimmed per
// frame), hears the chat lines that arrive while the window is open (as a view of the run-long
// ChatNoticeReceiver, which stores them), pages through a stored private conversation on a vertical
// drag, and opens a sender's profile when a bubble's portrait is tapped.
//
// Bubbles come from "Prefabs/UI/Chat/MsgItem.prefab" (others) and "Prefabs/UI/Chat/MsgItem2.prefab"
// (the player's own lines). Lines added before both templates have arrived wait in order and become
// bubbles when they arrive. An own bubble can carry a send state (pending, failed) in its child
// "Text_State".
//
// Paging: the shown private page is rows firstId..lastId of the stored conversation (at most 4);
// an older page is the 4 rows before firstId, a newer one the rows after lastId, so every stored
// row can be reached whatever the count. Lines that arrive or are sent while the newest page is
// shown extend it.
//
// Thread: main thread only. Lifetime: owned by its object (destroyed with the chat window); every
// callback that outlives it (loads, replies) holds a weak handle.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIEventData.h"

class ChatUI;

// The window of stored rows a private page shows, and how a drag moves it.
struct ChatPaging {
    int indexPage = 0;
    int MAX_COUNT = 0;
    int firstId = 0;
    int lastId = -1;

    // The newest page of a conversation of count stored lines (firstId may be negative: row 0).
    static ChatPaging Open(int count);
    // Whether there are rows before / after the shown page.
    bool HasOlder() const { return firstId > 0; }
    bool HasNewer() const { return lastId < MAX_COUNT - 1; }
    // Moves to the older / newer page (callers check HasOlder / HasNewer first).
    void Older();
    void Newer();
    // One more stored line: the newest page, when shown, takes it in.
    void LineAdded();
};

// How far a drag went, in pages: |d| / 135 rounded half to even (a drag must exceed 67.5 px).
int DragSteps(float distance);

class MessagesManager : public engine::Component, public engine::IEndDragHandler {
public:
    // Send state of an own line.
    enum class LineState { Sent, Pending, Failed };
    static constexpr int kWorldBubbles = 20;
    static constexpr int kPrivateBubbles = 5;
    static constexpr float kPageDragPixels = 135.0f;
    static constexpr const char* kOtherTemplate = "Prefabs/UI/Chat/MsgItem.prefab";
    static constexpr const char* kOwnTemplate = "Prefabs/UI/Chat/MsgItem2.prefab";

    MessagesManager();
    ~MessagesManager() override;

    // Adds one bubble at the end of the list (m_iconId: the sender's portrait id, 0-based) and
    // returns its number, by which SetLineState finds it (also while it still waits for its
    // template).
    int AddMsgItem(std::int64_t m_id, std::int64_t m_iconId, bool m_sex, const std::string& strName,
                   const std::string& strText, bool isMyself, LineState state = LineState::Sent);
    // Fills a new bubble.
    void LoadingMsg(engine::GameObject& item, std::int64_t m_id, std::int64_t m_iconId, bool m_sex,
                    const std::string& strName, const std::string& strText, bool isMyself);
    // Shows the send state of bubble number on its "Text_State" (nothing for a bubble gone).
    void SetLineState(int number, LineState state);
    LineState GetLineState(int number) const;

    // A world line has arrived (stored already): a bubble in the world channel.
    void UpdateWorldChat(std::int64_t uid, bool sex, std::int64_t icon, const std::string& name,
                         const std::string& msg);
    // A private line from partner has arrived (stored already): a bubble when the partner is the
    // selected friend, else the partner's unread mark in the friend list.
    void UpdateChat(std::int64_t partner, const std::string& name, const std::string& msg);
    // Shows the unread mark of friend id in the window's friend list.
    void UpdateFriendStatus(std::int64_t id);

    void OnEndDrag(engine::PointerEventData& eventData) override;
    // Logs the number of world lines; the world channel has no pages.
    void ShowWorldChat(bool isDropdown);
    // Shows the older (isDropdown) or newer page of the private conversation.
    void ShowPersonChat(bool isDropdown);
    // Destroys every bubble (also those still waiting for their template).
    void RemoveAllChat();
    // After one rendered frame, sets the view's vertical position to 0.1.
    void SkipToBottomShow();

    // The bubbles in the list, oldest first (waiting lines not included).
    std::size_t BubbleCount() const { return tempQueue.size(); }
    // Lines waiting for the bubble templates.
    std::size_t WaitingCount() const { return m_Waiting.size(); }
    bool TemplatesReady() const { return m_item1 && m_item2; }
    // The texts of the bubbles, oldest first.
    std::deque<engine::Ref<engine::GameObject>>& Bubbles() { return tempQueue; }

    ChatPaging paging;
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _content;
    std::int64_t _mId = 0;
    std::int64_t m_SelId = 0;
    std::int64_t m_SelIcon = 0;
    bool m_Sex = false;
    bool _isWorldChat = true;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    class NoticeView;
    struct Line {
        int number = 0;
        std::int64_t id = 0;
        std::int64_t iconId = 0;
        bool sex = false;
        std::string name;
        std::string text;
        bool isMyself = false;
        LineState state = LineState::Sent;
    };
    void TemplateArrived(engine::GameObject* object, bool own);
    void MakeBubble(const Line& line);
    void ShowState(engine::GameObject& bubble, LineState state);
    void OnHeadTap(std::int64_t m_id, std::int64_t m_iconId, const std::string& strName, bool m_sex,
                   bool isMyself);
    ChatUI* Window() const;

    std::deque<engine::Ref<engine::GameObject>> tempQueue;
    std::deque<engine::Ref<engine::GameObject>> cacheQueue;
    engine::Ref<engine::GameObject> m_item1;
    engine::Ref<engine::GameObject> m_item2;
    std::deque<Line> m_Waiting;
    std::map<int, engine::Ref<engine::GameObject>> m_Numbered;
    std::map<int, LineState> m_States;
    int m_NextNumber = 1;
    std::shared_ptr<NoticeView> m_View;
};
