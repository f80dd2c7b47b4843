// The answers of the service interfaces while nothing is installed (see ServiceSlot.h).
#include <mutex>
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "foundation/BattleService.h"
#include "foundation/ChatService.h"
#include "foundation/DataService.h"
#include "foundation/NetService.h"
#include "foundation/ScreenService.h"
#include "foundation/SoundSettings.h"

namespace {

// Logs "<service>: nothing installed, <operation> ..." the first time only.
void LogFirstCall(std::string_view service, std::string_view operation) {
    // Guards the set below, which all fallback services share.
    static std::mutex lock;
    static std::set<std::string> seen;
    // Service and operation together, as in "net.InitTcp", so equal operation names in two
    // services are logged separately.
    const std::string key = fmt::format("{}.{}", service, operation);
    {
        // The lock is held for the set alone and released before the log is written.
        std::lock_guard guard(lock);
        // insert reports false when the key was already there, which makes test and registration
        // one step.
        if (!seen.insert(key).second)
            return;
    }
    engine::Log::Info(fmt::format("{}: nothing installed, {} does nothing", service, operation));
}

// Every action passed in is dropped without being run, so a caller that continues in its callback
// stops there until a real screen manager is installed.
class NoScreens final : public IScreenService {
public:
    void ShowUI(UIType, std::any) override { LogFirstCall("screens", "ShowUI"); }
    void HideUI(UIType) override { LogFirstCall("screens", "HideUI"); }
    void ShowBusyingUI(bool, std::string_view) override { LogFirstCall("screens", "ShowBusyingUI"); }
    // The text is logged on every call, not just the first, so no message meant for the player is
    // lost.
    void ShowTipsOneUI(std::string text, std::optional<std::string>, std::function<void()>) override {
        LogFirstCall("screens", "ShowTipsOneUI");
        engine::Log::Info(fmt::format("screens: tips dialog not shown: {}", text));
    }
    void LoadingLoginUI(std::function<void()>) override { LogFirstCall("screens", "LoadingLoginUI"); }
    void ShowMainUI(std::function<void()>) override { LogFirstCall("screens", "ShowMainUI"); }
    void ShowNoticeUI() override { LogFirstCall("screens", "ShowNoticeUI"); }
    void RemoveAllUI() override { LogFirstCall("screens", "RemoveAllUI"); }
    // The enumerators are not visible in this layer, so the value is built from its number; it
    // equals ScreenTypes::tips. This query leaves no log line.
    UIType CurrentUI() const override { return UIType{0}; }
};

class NoChat final : public IChatService {
public:
    void SaveChat() override { LogFirstCall("chat", "SaveChat"); }
};

// An empty loop object lets the caller update and destroy it like a real one, with no null check.
class NoBattleLoop final : public IBattleLoop {
public:
    void Update() override {}
    void Destroy() override {}
};

// Reports that no game has started, and ignores requests to load or leave a room.
class NoBattle final : public IBattleService {
public:
    bool GameStart() const override {
        LogFirstCall("battle", "GameStart");
        return false;
    }
    // Each call makes a new loop, owned by the caller.
    std::unique_ptr<IBattleLoop> CreateMainLoop() override {
        LogFirstCall("battle", "CreateMainLoop");
        return std::make_unique<NoBattleLoop>();
    }
    void LeaveRoom() override { LogFirstCall("battle", "LeaveRoom"); }
    void LoadFightRoom(std::int32_t) override { LogFirstCall("battle", "LoadFightRoom"); }
    void LeaveRoomByRequest() override { LogFirstCall("battle", "LeaveRoomByRequest"); }
};

// Handlers and completion callbacks are discarded, not stored: connecting never reports success,
// and no timeout is ever signalled. Code that waits for one of them does not continue.
class NoNet final : public INetService {
public:
    std::uint64_t SubscribeOnMessageUpdate(ResultHandler) override {
        LogFirstCall("net", "SubscribeOnMessageUpdate");
        // Every subscriber gets the same id 0, since no handler is kept that an id could tell
        // apart.
        return 0;
    }
    std::uint64_t SubscribeOnKcpSyncUpdateAction(ResultHandler) override {
        LogFirstCall("net", "SubscribeOnKcpSyncUpdateAction");
        return 0;
    }
    // Nothing was subscribed, so there is nothing to remove; both unsubscribe calls also stay out
    // of the log.
    void UnsubscribeOnMessageUpdate(std::uint64_t) override {}
    void UnsubscribeOnKcpSyncUpdateAction(std::uint64_t) override {}
    void DisConnect() override { LogFirstCall("net", "DisConnect"); }
    void CloseSessions() override { LogFirstCall("net", "CloseSessions"); }
    void TcpConnect(std::function<void()>) override { LogFirstCall("net", "TcpConnect"); }
    void SetKcpConv(std::function<void()>) override { LogFirstCall("net", "SetKcpConv"); }
    void KcpConnect(std::function<void()>) override { LogFirstCall("net", "KcpConnect"); }
    void GetServerTimeRequest(std::function<void(std::int64_t, std::int64_t)>) override {
        LogFirstCall("net", "GetServerTimeRequest");
    }
    void AddTcpOutTimeHandler(PumpItem::Callback) override { LogFirstCall("net", "AddTcpOutTimeHandler"); }
    void AddKcpOutTimeHandler(PumpItem::Callback) override { LogFirstCall("net", "AddKcpOutTimeHandler"); }
    void SetTcpHeartBeat(bool) override { LogFirstCall("net", "SetTcpHeartBeat"); }
    void SetKcpHeartBeat(bool) override { LogFirstCall("net", "SetKcpHeartBeat"); }
    void InitTcp() override { LogFirstCall("net", "InitTcp"); }
    void TcpDisConnect() override { LogFirstCall("net", "TcpDisConnect"); }
    void KcpDisConnect() override { LogFirstCall("net", "KcpDisConnect"); }
};

// Both switches answer true, so sound and music count as on until real settings are installed.
class DefaultSoundSettings final : public ISoundSettings {
public:
    bool MusicOn() const override {
        LogFirstCall("sound settings", "MusicOn");
        return true;
    }
    bool SoundOn() const override {
        LogFirstCall("sound settings", "SoundOn");
        return true;
    }
};

// Getters answer with empty, zero or false values and setters discard theirs, so a value that was
// set cannot be read back.
class NoData final : public IDataService {
public:
    std::string Version() const override { return Logged("Version", std::string()); }
    void SetVersion(std::string) override { LogFirstCall("data", "SetVersion"); }
    std::int32_t IsFirstOpen() const override { return Logged("IsFirstOpen", 0); }
    void SetIsFirstOpen(std::int32_t) override { LogFirstCall("data", "SetIsFirstOpen"); }
    // The data and the progress callback are ignored. Unlike the network fallback, this one does
    // run the completion callback, so a caller waiting for the decoding can go on.
    std::function<bool()> DecodeData(std::vector<std::uint8_t>, std::function<void()> done,
                                     std::function<void(float)>) override {
        LogFirstCall("data", "DecodeData");
        // Completion comes when the returned function is called, not inside DecodeData. It returns
        // false on its first call; since done is not cleared, a second call would run it again.
        return [done = std::move(done)]() mutable {
            if (done)
                done();
            return false;
        };
    }
    std::int64_t Uid() const override { return Logged("Uid", std::int64_t{0}); }
    std::string Name() const override { return Logged("Name", std::string()); }
    bool Sex() const override { return Logged("Sex", false); }
    std::int64_t Diamond() const override { return Logged("Diamond", std::int64_t{0}); }
    std::string PlatformUserId() const override { return Logged("PlatformUserId", std::string()); }
    PayFields FieldsOf(const PayData&) const override { return Logged("FieldsOf", PayFields{}); }

private:
    // Lets each getter log and answer in one expression; the type of the value passed decides the
    // type returned.
    template <class T>
    static T Logged(std::string_view operation, T value) {
        LogFirstCall("data", operation);
        return value;
    }
};

}  // namespace

// The object is built on the first call and kept until the program ends, so the reference may be
// held. The other Fallback functions below work the same way.
IDataService& IDataService::Fallback() {
    static NoData fallback;
    return fallback;
}

IScreenService& IScreenService::Fallback() {
    static NoScreens fallback;
    return fallback;
}

IChatService& IChatService::Fallback() {
    static NoChat fallback;
    return fallback;
}

IBattleService& IBattleService::Fallback() {
    static NoBattle fallback;
    return fallback;
}

INetService& INetService::Fallback() {
    static NoNet fallback;
    return fallback;
}

// None of the fallback classes has fields, so one instance can serve all callers; the set of
// logged operations is the only state they share.
ISoundSettings& ISoundSettings::Fallback() {
    static DefaultSoundSettings fallback;
    return fallback;
}
