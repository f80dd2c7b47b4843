#include "social/SocialServices.h"

#include <string>

#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "foundation/ChatService.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/NormalEvent.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"
#include "social/SocialUI.h"
#include "social/UserInfoUIMethod.h"

namespace {

class ChatStoreService final : public IChatService {
public:
    void SaveChat() override {
        if (GlobalData::ChatCache().empty()) {
            return;
        }
        try {
            ChatDataManager::Instance().SaveCachedChat(GlobalData::ChatCache());
        } catch (const SqliteException& e) {
            // The store could not read its table list; the notices stay cached for the next call.
            engine::Log::Error(std::string("chat: the cached notices stay cached: ") + e.what());
        }
    }
};

// The lobby's disconnect empties the chat push slots, so the receiver takes them again after every
// login.
void StartChatNotices() {
    ChatNoticeReceiver::GetInstance().Start();
}

}  // namespace

void InstallSocialServices() {
    static ChatStoreService chat;
    ChatService::Install(&chat);
    RegisterProfileComponents();
    RegisterSocialComponents();
    static bool listening = false;
    if (!listening) {
        EventsDispatcher::AddEventListener(NormalEvent::LoginFinished, EventListener<>(&StartChatNotices));
        listening = true;
    }
}
