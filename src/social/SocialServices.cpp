#include "social/SocialServices.h"

#include <string>

#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "foundation/ChatService.h"
#include "foundation/GlobalData.h"
#include "social/ChatDataManager.h"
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

}  // namespace

void InstallSocialServices() {
    static ChatStoreService chat;
    ChatService::Install(&chat);
    RegisterProfileComponents();
}
