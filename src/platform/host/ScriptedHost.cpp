/*
 * Records each host call, then plays the script stored under the method's name. Answer, Fail and
 * CallBackOn edit parts of the same script entry, so they can be combined, while CallStatic and
 * Call share Handle and differ only in the recorded flag. Scripted callbacks go out through
 * Deliver before the result returns.
 */
#include "platform/host/ScriptedHost.h"

namespace platform {

void ScriptedHost::Answer(std::string method, HostResult result) {
    // The entry is created on first use; callbacks already added for the method stay and are still
    // delivered.
    Script& script = m_Scripts[std::move(method)];
    script.Result = std::move(result);
    script.Failure.reset();
}

void ScriptedHost::Fail(std::string method, std::string message) {
    // Result and callbacks are kept but have no effect until a later Answer clears the failure.
    m_Scripts[std::move(method)].Failure = std::move(message);
}

void ScriptedHost::CallBackOn(std::string method, std::string object, std::string callbackMethod,
                              std::string arg) {
    // Callbacks add up and are delivered in the order they were added; without an Answer the call
    // still returns the empty result.
    m_Scripts[std::move(method)].CallBacks.push_back(
        {std::move(object), std::move(callbackMethod), std::move(arg)});
}

void ScriptedHost::Deliver(std::string_view object, std::string_view method, std::string_view arg) {
    // A copy: the receiver may replace itself.
    const HostReceiver receiver = m_Receiver;
    if (receiver) {
        receiver(object, method, arg);
    }
}

HostResult ScriptedHost::Handle(bool isStatic, std::string_view method, const std::vector<HostArg>& args) {
    // Recorded before the script is looked up, so unscripted and failing calls count as well.
    Calls.push_back(HostCall{isStatic, std::string(method), args});
    auto it = m_Scripts.find(method);
    if (it == m_Scripts.end()) {
        return std::monostate{};
    }
    const Script script = it->second;  // a copy: callbacks may change the script
    if (script.Failure) {
        throw HostError(*script.Failure);
    }
    for (const auto& callBack : script.CallBacks) {
        Deliver(callBack.Object, callBack.Method, callBack.Arg);
    }
    return script.Result;
}

HostResult ScriptedHost::CallStatic(std::string_view method, const std::vector<HostArg>& args) {
    return Handle(true, method, args);
}

HostResult ScriptedHost::Call(std::string_view method, const std::vector<HostArg>& args) {
    return Handle(false, method, args);
}

void ScriptedHost::SetReceiver(HostReceiver receiver) {
    m_Receiver = std::move(receiver);
}

std::size_t ScriptedHost::CallCount(std::string_view method) const {
    std::size_t count = 0;
    for (const HostCall& call : Calls) {
        count += call.Method == method ? 1 : 0;
    }
    return count;
}

// The pointer refers into Calls, so it may dangle once another call is recorded.
const HostCall* ScriptedHost::LastCall(std::string_view method) const {
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it) {
        if (it->Method == method) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace platform
