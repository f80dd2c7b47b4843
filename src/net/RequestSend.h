// Inside the lobby facade: the typed send forms it uses. Each casts the reply body once to the
// message's response type and hands it to the handler on the main thread; a body of another type
// is logged (with the message name) and dropped. Not for use outside RequestManager*.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "net/RequestManager.h"
#include "net/UserHelper.h"

namespace request_detail {

template <class T>
using Reply = std::function<void(std::shared_ptr<typename T::Response>)>;

template <class T>
MainThreadCallBack Typed(Reply<T> handler) {
    return [handler = std::move(handler)](std::any payload) {
        const auto* body = std::any_cast<UserHelper::Body>(&payload);
        auto typed = body ? std::dynamic_pointer_cast<typename T::Response>(*body) : nullptr;
        if (!typed) {
            engine::Log::Error(fmt::format("{} reply: not a {} response body; ignored", T::Name, T::Name));
            return;
        }
        handler(std::move(typed));
    };
}

// A lobby request of message T with a reply (registers the session slots first).
template <class T>
void Send(std::shared_ptr<platform::sproto::SprotoTypeBase> body, Reply<T> handler, bool showBusy) {
    RequestManager::EnsureRegistered();
    UserHelper::GetInstance().Send<T>(std::move(body), Typed<T>(std::move(handler)), showBusy);
}

// A battle request of message T with a reply.
template <class T>
void KcpSend(std::shared_ptr<platform::sproto::SprotoTypeBase> body, Reply<T> handler) {
    RequestManager::EnsureRegistered();
    UserHelper::GetInstance().KcpSend<T>(std::move(body), Typed<T>(std::move(handler)));
}

inline void Call(const RequestManager::Done& done) {
    if (done)
        done();
}

}  // namespace request_detail
