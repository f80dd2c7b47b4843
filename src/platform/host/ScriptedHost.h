// A host for tests: records every call and, per method name, answers a value, fails, or calls back
// into the client. Methods without a script return nothing.
//
// Thread: main thread only (like the host it stands for). Lifetime: shared with Host::Install.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace platform {

struct HostCall {
    bool Static = false;
    std::string Method;
    std::vector<HostArg> Args;
};

class ScriptedHost final : public IHost {
public:
    // Every later call of `method` returns `result` (and no longer fails).
    void Answer(std::string method, HostResult result);
    // Every later call of `method` throws HostError(message) (after being recorded).
    void Fail(std::string method, std::string message);
    // Every later call of `method` delivers the callback (object, callbackMethod, arg) to the
    // receiver before it returns, as a host that answers at once would.
    void CallBackOn(std::string method, std::string object, std::string callbackMethod, std::string arg);
    // Delivers a callback now (a host that answers later). Nothing when no receiver is set.
    void Deliver(std::string_view object, std::string_view method, std::string_view arg);

    HostResult CallStatic(std::string_view method, const std::vector<HostArg>& args) override;
    HostResult Call(std::string_view method, const std::vector<HostArg>& args) override;
    void SetReceiver(HostReceiver receiver) override;

    // Calls received, oldest first.
    std::vector<HostCall> Calls;
    std::size_t CallCount(std::string_view method) const;
    // The newest call of a method, or null.
    const HostCall* LastCall(std::string_view method) const;

private:
    struct Script {
        HostResult Result;
        std::optional<std::string> Failure;
        struct CallBack {
            std::string Object, Method, Arg;
        };
        std::vector<CallBack> CallBacks;
    };

    HostResult Handle(bool isStatic, std::string_view method, const std::vector<HostArg>& args);

    std::map<std::string, Script, std::less<>> m_Scripts;
    HostReceiver m_Receiver;
};

}  // namespace platform
