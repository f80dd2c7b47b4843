// Typed main-thread callbacks: a callback that takes the result it expects instead of a boxed
// payload, and the one place where the payload is cast (UserHelper's typed Send, KcpSend and
// AddCallBack use it).
//
// What a callback of Result receives:
//   - a message body type (derived from SprotoTypeBase): std::shared_ptr<Result>, cast from the
//     std::shared_ptr<platform::sproto::SprotoTypeBase> that replies and pushes carry;
//   - any other type (std::int64_t for slot ERRORCODE, std::string for slot ERROR): the value.
// A payload of another type is logged once per result as an error naming where it came from (the
// message or the slot), the expected type and the type it had; the callback then does not run.
//
// Thread: the wrapped callback runs where the untyped one would (the main thread, through the
// per-frame pump); it holds nothing but the given callback.
#pragma once

#include <any>
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/sproto/SprotoTypeBase.h"

#include "net/MainThreadCallBack.h"

namespace typed_callback {

template <class Result>
inline constexpr bool IsMessage = std::is_base_of_v<platform::sproto::SprotoTypeBase, Result>;

// The argument a typed callback of Result takes.
template <class Result>
using Arg = std::conditional_t<IsMessage<Result>, std::shared_ptr<Result>, Result>;

// Logs the mismatch (see above).
void LogMismatch(const std::string& where, const std::type_info& expected, const std::any& payload);

// The payload as Arg<Result>; false when it holds something else.
template <class Result>
bool Cast(std::any& payload, Arg<Result>& out) {
    if constexpr (IsMessage<Result>) {
        if (auto* base = std::any_cast<std::shared_ptr<platform::sproto::SprotoTypeBase>>(&payload)) {
            out = std::dynamic_pointer_cast<Result>(*base);
        } else if (auto* exact = std::any_cast<std::shared_ptr<Result>>(&payload)) {
            out = *exact;
        }
        return out != nullptr;
    } else {
        if (auto* value = std::any_cast<Result>(&payload)) {
            out = std::move(*value);
            return true;
        }
        return false;
    }
}

// Wraps a typed callback into a MainThreadCallBack; `where` names the message or the slot for the
// mismatch line.
template <class Result, class F>
MainThreadCallBack Wrap(std::string where, F callback) {
    return [where = std::move(where), callback = std::move(callback)](std::any payload) mutable {
        Arg<Result> typed{};
        if (!Cast<Result>(payload, typed)) {
            LogMismatch(where, typeid(Result), payload);
            return;
        }
        callback(std::move(typed));
    };
}

}  // namespace typed_callback

// A callback that can take a Result (see above).
template <class F, class Result>
concept TakesResult = std::invocable<F&, typed_callback::Arg<Result>>;

// A callback that takes a Result rather than the boxed payload: a MainThreadCallBack, or anything
// that converts to one (a generic lambda too), is not, and picks the untyped overload instead.
template <class F, class Result>
concept TypedCallBack = TakesResult<F, Result> && !std::is_convertible_v<F, MainThreadCallBack>;
