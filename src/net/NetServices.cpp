#include "net/NetServices.h"

#include "foundation/NetService.h"
#include "net/NetWorkManager.h"
#include "net/UserHelper.h"

namespace {

class Net final : public INetService {
public:
    std::uint64_t SubscribeOnMessageUpdate(ResultHandler handler) override {
        return UserHelper::GetInstance().OnMessageUpdate.Subscribe(std::move(handler));
    }
    std::uint64_t SubscribeOnKcpSyncUpdateAction(ResultHandler handler) override {
        return UserHelper::GetInstance().OnKcpSyncUpdateAction.Subscribe(std::move(handler));
    }
    void UnsubscribeOnMessageUpdate(std::uint64_t token) override {
        UserHelper::GetInstance().OnMessageUpdate.Unsubscribe(token);
    }
    void UnsubscribeOnKcpSyncUpdateAction(std::uint64_t token) override {
        UserHelper::GetInstance().OnKcpSyncUpdateAction.Unsubscribe(token);
    }
    void DisConnect() override { UserHelper::GetInstance().DisConnect(); }
    void CloseSessions() override {
        NetWorkManager::GetInstance().DisConnect();
        NetWorkManager::GetInstance().KcpDisConnect();
    }
};

}  // namespace

void InstallNetServices() {
    static Net net;
    NetService::Install(&net);
}
