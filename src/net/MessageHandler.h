// A callback that takes one decoded message body; runs on the socket thread. It must only hand
// work to the main thread (UserHelper::DoCallBack / DoKcpCallBack); it may throw, which is logged.
#pragma once

#include <functional>
#include <memory>

#include "platform/sproto/SprotoTypeBase.h"

using MessageHandler = std::function<void(std::shared_ptr<platform::sproto::SprotoTypeBase>)>;
