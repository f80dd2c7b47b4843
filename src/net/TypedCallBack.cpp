/*
 * Reports a payload that a typed callback could not take, naming the message's own type rather
 * than the shared_ptr that carries it.
 */
#include "net/TypedCallBack.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace typed_callback {

namespace {

std::string PayloadTypeName(const std::any& payload) {
    if (!payload.has_value())
        return "nothing";
    if (auto* base = std::any_cast<std::shared_ptr<platform::sproto::SprotoTypeBase>>(&payload)) {
        if (!*base)
            return "a null message";
        // Dereferencing down to the base reference makes typeid read the object's dynamic type, so
        // the log shows the derived message, not SprotoTypeBase.
        const platform::sproto::SprotoTypeBase& message = **base;
        return engine::ReadableTypeName(typeid(message));
    }
    return engine::ReadableTypeName(payload.type());
}

}  // namespace

void LogMismatch(const std::string& where, const std::type_info& expected, const std::any& payload) {
    engine::Log::Error(fmt::format("{}: expected {}, got {}; the callback is skipped", where,
                                   engine::ReadableTypeName(expected), PayloadTypeName(payload)));
}

}  // namespace typed_callback
