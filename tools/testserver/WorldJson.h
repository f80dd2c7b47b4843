// The world file's small readers, shared by the world's reply files: a field of the wrong type or
// missing reads as its fallback, never throws. Pure functions; thread: any.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sproto/Encoder.h"

namespace testserver::worldjson {

using nlohmann::json;

inline std::int64_t Int(const json& j, const char* key, std::int64_t fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

inline bool Bool(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

inline std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The member `key` of `doc`, or an empty object.
inline const json& Section(const json& doc, const char* key) {
    static const json empty = json::object();
    auto it = doc.find(key);
    return it != doc.end() ? *it : empty;
}

template <class T>
std::shared_ptr<platform::sproto::RecordList<T>> NewList() {
    return std::make_shared<platform::sproto::RecordList<T>>();
}

}  // namespace testserver::worldjson
