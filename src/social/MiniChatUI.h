// MiniChatUI: the chat ticker on the main screen (screen type minichat, template "Chat/MiniChatUI"):
// the newest world lines, one row each in at most six rows (from the seventh line on the oldest row
// is reused), a marker that blinks when a private line has come in, and a tap that opens the chat
// window on the world channel. When it starts it fetches the private lines that arrived while the
// player was offline (when the server flagged some) and stores the chat notices parked during a
// battle that are still waiting.
//
// Lines come from the run-long ChatNoticeReceiver, which stores them; the ticker is one of its views.
// A line shows as "<name>：<text>" in two colours; the name and the text are escaped, so another
// player cannot add markup of their own. However many private lines arrive, one blink runs.
//
// Thread: main thread only. Lifetime: owned by its object (destroyed by "HideUI" minichat); replies
// and tweens hold weak handles.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

#include "foundation/HotFixBehaviour.h"

namespace engine {
class Scrollbar;
}

class MiniChatUI : public HotFixBehaviour {
public:
    static constexpr int kRows = 6;

    MiniChatUI() : HotFixBehaviour("MiniChatUI") {}
    ~MiniChatUI() override;

    // The markup of one line: the name in white, a full-width colon, the text in #FEEBBA; both
    // escaped.
    static std::string FormatLine(const std::string& strName, const std::string& strText);

    // Puts the world lines of the store into the strip.
    void InitWorldChat();
    // Shows one line; isLoadFinish scrolls to the newest line.
    void AddMsgItem(const std::string& strName, const std::string& strText, bool isLoadFinish);
    // Moves row trans to the end of the strip.
    void RefreshScroll(engine::Transform& trans);
    void onRefreshToBottom();
    // Click handler of the whole ticker: the chat window on the world channel.
    void OnChat(engine::GameObject* obj);
    // A world line has arrived (stored already).
    void UpdateWorldChat(const std::string& name, const std::string& msg);
    // A private line has arrived (stored or parked already): the marker blinks in the lobby.
    void UpdateChat();
    // Fetches the offline private lines when the server flagged some.
    void GetOffLineMsg();
    // Destroys the rows still queued, drops the queue, then runs action (when given).
    void RemoveItem(std::function<void()> action);
    void RemoveItem() { RemoveItem(nullptr); }

    // Blinks the marker "Image" (once: a running blink goes on).
    void Blink();
    bool Blinking() const { return m_Blink.IsActive(); }
    std::size_t QueuedRows() const { return msgQueue.size(); }

    engine::Ref<engine::GameObject> item_template_;
    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::Scrollbar> bar;

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    class NoticeView;

    std::deque<engine::Ref<engine::GameObject>> msgQueue;
    std::shared_ptr<NoticeView> m_View;
    engine::Tween m_Blink;
};
