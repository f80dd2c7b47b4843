// The chat notice receiver takes the chat push slots again after every login: the lobby's
// disconnect empties them, and "LoginFinished" gives them back.
#include "SocialScreenFixture.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"

namespace {

class ChatNoticeLoginTest : public SocialScreenFixture {
protected:
    // Pushes one world line and reports whether the store got it.
    bool WorldLineArrives(const std::string& text) {
        auto notice = std::make_shared<SprotoType::worldchatnotice::request>();
        auto role = std::make_shared<SprotoType::Role>();
        role->SetUid(20001);
        role->SetName("rabbit");
        notice->SetRole(role);
        notice->SetMsg(text);
        if (!server->PushLobby(Protocol::worldchatnotice::Tag, notice.get()))
            return false;
        return PumpUntil([&] {
            const auto& lines = ChatDataManager::Instance().GetWorldMsgs();
            return !lines.empty() && lines.back().Msg() == text;
        });
    }
};

TEST_F(ChatNoticeLoginTest, EveryLoginStartsTheReceiverAgain) {
    for (int slot : {17, 18})
        UserHelper::GetInstance().RemoveCallBack(static_cast<EmitType>(slot));  // as the disconnect does
    EventsDispatcher::TriggerEvent(NormalEvent::LoginFinished);
    EXPECT_TRUE(WorldLineArrives("first login"));

    UserHelper::GetInstance().DisConnect();
    LogIn();
    EventsDispatcher::TriggerEvent(NormalEvent::LoginFinished);
    EXPECT_TRUE(WorldLineArrives("after the re-login"));
}

}  // namespace
