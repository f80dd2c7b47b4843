// ChatNoticeReceiver: the one receiver of the chat pushes for the whole run. It holds the push
// slots SYNC_WORLDCHAT (worldchatnotice) and SYNC_CHAT (chatmsgnotice) and stores every line that
// arrives, whichever chat view is open:
//
//   - a world line goes to the chat store's world list;
//   - a private line is stored at once while the player is in the lobby (GameStatus Login); at any
//     other time it is parked in GlobalData::ChatCache, which GlobalManager::SaveChat empties into
//     the store when the room is left. A database error is logged and the line stays in memory.
//
// Then every attached view hears of the line. Views attach through weak handles and need not
// detach: a view that is gone is skipped and dropped from the list. A notice without its sender is
// logged and dropped.
//
// Thread: main thread only (UserHelper runs slot handlers there). Lifetime: GetInstance() lives for
// the run. Start() takes the two slots (replacing whatever holds them); call it again after
// UserHelper::DisConnect, which empties them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "social/ChatData.h"

// What a chat view hears of the lines that arrive.
class IChatNoticeView {
public:
    virtual ~IChatNoticeView() = default;
    // A world line, after it was added to the store.
    virtual void OnWorldChat(const ChatData& line) = 0;
    // A private line from the partner uid, after it was stored or parked.
    virtual void OnPrivateChat(std::int64_t partner, const ChatData& line) = 0;
};

class ChatNoticeReceiver {
public:
    static ChatNoticeReceiver& GetInstance();

    // Takes the slots SYNC_WORLDCHAT and SYNC_CHAT.
    void Start();
    // Adds a view (once); it hears every line from now on while it lives.
    void Attach(const std::weak_ptr<IChatNoticeView>& view);
    // Removes a view; nothing when it is not attached.
    void Detach(const IChatNoticeView* view);
    // The views attached and still alive.
    std::size_t ViewCount();

    // Tells every live view of a world line or of a private line from partner.
    void NotifyWorld(const ChatData& line);
    void NotifyPrivate(std::int64_t partner, const ChatData& line);

private:
    // The live views, the dead ones dropped.
    std::vector<std::shared_ptr<IChatNoticeView>> LiveViews();

    std::vector<std::weak_ptr<IChatNoticeView>> m_Views;
};
