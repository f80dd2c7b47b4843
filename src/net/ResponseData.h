// One received package (as it came off the wire, still packed) waiting to be decoded.
#pragma once

#include <cstdint>
#include <vector>

struct ResponseData {
    std::vector<std::uint8_t> Data;
};
