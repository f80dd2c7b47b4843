/*
 * Support code for UIEvent::Invoke: it logs what a listener threw and turns a one-argument event's
 * value into text for persistent calls.
 */
#include "engine/ui/UIEvent.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::detail {

void LogListenerFailure(const char* what) {
    Log::Error(fmt::format("UI event listener threw: {}", what));
}

std::string PersistentArgument(bool value) {
    return value ? "True" : "False";
}

std::string PersistentArgument(int value) {
    return std::to_string(value);
}

std::string PersistentArgument(float value) {
    // Gives the shortest decimal that reads back as the same float: 0.1f becomes 0.1.
    return fmt::format("{}", value);
}

std::string PersistentArgument(const std::string& value) {
    return value;
}

std::string PersistentArgument(const Vector2& value) {
    return fmt::format("{},{}", value.x, value.y);
}

}  // namespace engine::detail
