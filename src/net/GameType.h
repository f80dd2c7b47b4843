// The kinds of battle room: free mode (play until you leave) and time mode (a timed, ranked round).
#pragma once

#include <cstdint>

enum class GameType : std::int32_t { FreeMode = 0, TimeMode = 1 };
