// A reply handler waiting for the reply to its session number.
#pragma once

#include <cstdint>

#include "net/MessageHandler.h"

struct HandleData {
    std::int64_t Session = 0;
    MessageHandler Handle;
};
