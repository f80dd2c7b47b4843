// ChatUI: the chat window (screen type chat, template "Chat/ChatUI"): the world channel, the list of
// the player's mutual follows with an unread mark each, the private conversation with the selected
// friend, and the send box. Its message list is a MessagesManager added to "Chat_Bg/Msg View" when
// the window starts.
//
// Opened on a private conversation (OpenOnPartner, which the screen manager sends before the window
// starts) it selects that friend once the follow list has arrived; a uid that is not a mutual
// follow opens the world channel instead, so the shown conversation and the destination of a send
// never differ.
//
// A private line the player sends shows at once as pending. The server's answer confirms it: the
// line is then stored in the chat store (also when the window has closed meanwhile) and counts as a
// stored line of the conversation. Without a session, or without an answer within kConfirmSeconds
// (game time) or when the session drops first, it is marked failed and not stored.
//
// Thread: main thread only. Lifetime: owned by its object; replies and loads hold weak handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIEventData.h"

class MessagesManager;
class ChatRow;
namespace engine {
class Toggle;
class Scrollbar;
}  // namespace engine

class ChatUI : public engine::Component {
public:
    static constexpr double kConfirmSeconds = 10.0;
    static constexpr int kChineseLimit = 42;
    static constexpr int kLatinLimit = 95;

    engine::Ref<engine::GameObject> item_template_;
    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::RectTransform> msgContent_;
    engine::Ref<engine::Scrollbar> bar;
    std::int64_t m_SelId = 0;
    std::int64_t m_SelIcon = 0;
    bool m_bLockScreen = false;
    bool isPrivateChat = false;
    std::int64_t uid = 0;
    bool m_Sex = false;
    std::int64_t m_Uid = 0;
    engine::Ref<engine::InputField> input;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<MessagesManager> msgDrag;

    // Opens the window on the private conversation with the uid given in decimal (before Start).
    void OpenOnPartner(const std::string& partner);

    void OnToggleWorld(bool value);
    void OnToggleClick(ChatRow& row, bool value);
    void OnToggleLock(bool value);
    void InitFriendList();
    void ShowWorldChats();
    void ShowChats(std::int64_t id);
    void RemoveAllChat();
    void OnClick(engine::PointerEventData& eventData);
    void OnSend();
    void SkipToBottomShow();
    // Shows or hides the unread mark of every row of friend id.
    void ShowRedDot(std::int64_t id, bool show);
    // The friend rows, in list order.
    std::vector<ChatRow*> Rows() const;
    // Own private lines still waiting for the server's answer.
    std::size_t PendingCount() const { return m_Pending.size(); }

protected:
    void Start() override;
    void Update() override;

private:
    struct Pending {
        int number = 0;
        double deadline = 0.0;
    };
    void OnFriends();
    void SelectRow(ChatRow& row);
    void SendPrivate(const std::string& text);
    void OnLineConfirmed(int number);

    std::vector<engine::Ref<ChatRow>> m_Rows;
    std::vector<Pending> m_Pending;
};

// Registers the chat and mail components (ChatUI, ChatRow, MessagesManager, MiniChatUI,
// EmailUIMethod, EmailRow) for templates; idempotent. Main thread, at start-up.
void RegisterChatScreens();
