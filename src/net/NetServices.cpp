/*
 * Connects the foundation's network interface to the classes that do the work. Event
 * subscriptions, time-out handlers and the full disconnect go to UserHelper, connection steps and
 * the server time to RequestManager, and heartbeats and session closing to NetWorkManager. The
 * adapter keeps no state of its own, so call order and threading follow the rules of the class
 * behind each call.
 */
#include "net/NetServices.h"

#include "foundation/NetService.h"
#include "net/NetWorkManager.h"
#include "net/RequestManager.h"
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
        // This call already closes the battle session before the lobby; the second one then finds
        // no transport and just resets the battle state again.
        NetWorkManager::GetInstance().DisConnect();
        NetWorkManager::GetInstance().KcpDisConnect();
    }
    void TcpConnect(std::function<void()> done) override { RequestManager::TcpConnect(std::move(done)); }
    void SetKcpConv(std::function<void()> done) override { RequestManager::SetKcpConv(std::move(done)); }
    void KcpConnect(std::function<void()> done) override { RequestManager::KcpConnect(std::move(done)); }
    void GetServerTimeRequest(std::function<void(std::int64_t, std::int64_t)> done) override {
        RequestManager::GetServerTimeRequest(std::move(done));
    }
    void AddTcpOutTimeHandler(PumpItem::Callback callback) override {
        UserHelper::GetInstance().AddTcpOutTimeHandler(std::move(callback));
    }
    void AddKcpOutTimeHandler(PumpItem::Callback callback) override {
        UserHelper::GetInstance().AddKcpOutTimeHandler(std::move(callback));
    }
    void SetTcpHeartBeat(bool on) override { NetWorkManager::GetInstance().SetTcpHeartBeat(on); }
    void SetKcpHeartBeat(bool on) override { NetWorkManager::GetInstance().SetKcpHeartBeat(on); }
    void InitTcp() override { NetWorkManager::GetInstance().Init(); }
    // Despite the name this ends the battle too, because NetWorkManager::DisConnect closes the KCP
    // session first.
    void TcpDisConnect() override { NetWorkManager::GetInstance().DisConnect(); }
    void KcpDisConnect() override { NetWorkManager::GetInstance().KcpDisConnect(); }
};

}  // namespace

void InstallNetServices() {
    // NetService is given a plain pointer, so the object must outlive its users; being static it
    // does, and a repeated call installs the same object again.
    static Net net;
    NetService::Install(&net);
}
