// One packed request package waiting in a send queue, with the session number that was current
// when it was queued (carried along, never read again).
#pragma once

#include <cstdint>
#include <vector>

struct RequestData {
    std::vector<std::uint8_t> Data;
    std::int64_t Session = 0;
};
