// Runs arbitrary bytes as a hot-fix script in a sandboxed state with small budgets, then calls the
// function it may have defined: nothing may crash, hang or escape the budgets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "platform/lua/LuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetConsoleOutput(false), true);
    (void)quiet;
    platform::LuaLimits limits;
    limits.instructions = 200000;
    limits.memoryBytes = 1024 * 1024;
    platform::LuaState lua(limits);
    lua.Bind("Probe", "Echo", [](const platform::LuaState::Values& args) { return args; });
    lua.Run(std::string_view(reinterpret_cast<const char*>(data), size), "chunk");
    if (lua.HasFunction("Title")) {
        lua.Call("Title", {std::int64_t{7}, std::string("x")});
    }
    if (lua.MemoryInUse() > limits.memoryBytes) {
        std::abort();
    }
    return 0;
}
