// A callback that takes one payload object and always runs on the main thread (through the
// per-frame pump). The payload is what the network side hands over: a decoded message body
// (std::shared_ptr<platform::sproto::SprotoTypeBase>), an error code (std::int64_t), an error text
// (std::string), or nothing (an empty std::any).
#pragma once

#include <any>
#include <functional>

using MainThreadCallBack = std::function<void(std::any)>;
