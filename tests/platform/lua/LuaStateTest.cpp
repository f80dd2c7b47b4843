// The hot-fix interpreter: scripts run with the safe libraries only, within their budgets, and
// fail without harming the state; bound functions are reachable and their failures are Lua errors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "platform/lua/LuaState.h"

namespace {

using platform::LuaState;

TEST(LuaState, RunsTextAndCallsGlobalFunctions) {
    LuaState lua;
    std::string why;
    ASSERT_TRUE(lua.Run("function Add(a, b) return a + b, string.upper('ok') end", "chunk", &why)) << why;
    EXPECT_TRUE(lua.HasFunction("Add"));
    EXPECT_FALSE(lua.HasFunction("Missing"));
    LuaState::Values results;
    // The integer is written as std::int64_t to select that alternative of the value type. Lua
    // adds 2 and 0.5 to a float, so the first result has to be read as a double.
    ASSERT_TRUE(lua.Call("Add", {std::int64_t{2}, 0.5}, &results, &why)) << why;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<double>(results[0]), 2.5);
    EXPECT_EQ(std::get<std::string>(results[1]), "OK");
    // No results are wanted, so the pointer may be null; the failure shows in the return value and
    // in why.
    EXPECT_FALSE(lua.Call("Missing", {}, nullptr, &why));
    EXPECT_NE(why.find("no function Missing"), std::string::npos) << why;
}

TEST(LuaState, TheSandboxHasNoWayOutOfTheProcess) {
    // error is only a fragment, mostly the name of the missing library or function, so the test
    // does not depend on Lua's full wording.
    struct Case {
        const char* script;
        const char* error;  // part of the error
    };
    const std::vector<Case> cases = {
        {"os.execute('touch /tmp/hotfix_escaped')", "os"},
        {"io.open('/etc/passwd')", "io"},
        {"require('socket')", "require"},
        {"package.loadlib('x', 'y')", "package"},
        {"debug.sethook()", "debug"},
        {"dofile('/etc/passwd')", "dofile"},
        {"loadfile('/etc/passwd')", "loadfile"},
        {"string.dump(print)", "dump"},
        {"assert(load('\\27Lua\\84\\0'))", "binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new state for each script, so that no case can be affected by what an earlier one did.
        LuaState lua;
        std::string why;
        EXPECT_FALSE(lua.Run(c.script, "chunk", &why));
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
    LuaState lua;
    std::string why;
    // The escape byte at the start marks a precompiled chunk. Run refuses it just as load does in
    // the last case above.
    EXPECT_FALSE(lua.Run("\x1bLua", "chunk", &why)) << "a binary chunk is refused";
    // load itself remains for text, also with a mode and an environment table of its own, from
    // which x is read below.
    EXPECT_TRUE(lua.Run("local f = load('return 1 + 1'); assert(f() == 2)", "chunk", &why)) << why;
    EXPECT_TRUE(lua.Run("local f = load('return x', 'c', 't', {x = 3}); assert(f() == 3)", "chunk", &why))
        << why;
}

TEST(LuaState, BudgetsStopEndlessLoopsAndRunawayMemory) {
    platform::LuaLimits limits;
    // Both budgets are small to keep the test short. The endless loop allocates nothing and so can
    // only meet the first.
    limits.instructions = 100000;
    limits.memoryBytes = 512 * 1024;
    LuaState lua(limits);
    std::string why;
    EXPECT_FALSE(lua.Run("while true do end", "chunk", &why));
    EXPECT_NE(why.find("instruction budget exceeded"), std::string::npos) << why;
    // The strings have to use up 512 KiB before the loop has spent its 100000 instructions, or the
    // other error would be reported.
    EXPECT_FALSE(
        lua.Run("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 100) .. i end", "chunk", &why));
    EXPECT_NE(why.find("not enough memory"), std::string::npos) << why;
    EXPECT_LE(lua.MemoryInUse(), limits.memoryBytes);
    // The state goes on working, with a fresh budget per run.
    ASSERT_TRUE(
        lua.Run("collectgarbage() function F() local n = 0 for i = 1, 1000 do n = n + i end return n end",
                "chunk", &why))
        << why;
    LuaState::Values results;
    ASSERT_TRUE(lua.Call("F", {}, &results, &why)) << why;
    // 1000 * 1001 / 2, reached well within the instruction budget.
    EXPECT_EQ(std::get<std::int64_t>(results.at(0)), 500500);
}

TEST(LuaState, BoundFunctionsTakeAndGiveValuesAndTheirFailuresAreLuaErrors) {
    LuaState lua;
    std::vector<LuaState::Values> calls;
    // Returns its arguments unchanged, so the script's assert checks the conversion in both
    // directions for an integer, a string, a boolean and nil.
    lua.Bind("Client", "Echo", [&](const LuaState::Values& args) {
        calls.push_back(args);
        return args;
    });
    // The C++ exception has to become a Lua error carrying its text: pcall can catch it inside the
    // script, and uncaught it makes Run return false.
    lua.Bind("Client", "Fail",
             [](const LuaState::Values&) -> LuaState::Values { throw std::runtime_error("no such row"); });
    lua.SetValue("ItemType", "COIN", std::int64_t{1});
    std::string why;
    ASSERT_TRUE(lua.Run(R"(
        local a, b, c, d = Client.Echo(ItemType.COIN, 'x', true, nil)
        assert(a == 1 and b == 'x' and c == true and d == nil)
        local ok, err = pcall(Client.Fail)
        assert(not ok and string.find(err, 'no such row'))
    )",
                        "chunk", &why))
        << why;
    ASSERT_EQ(calls.size(), 1u);
    // The trailing nil counts as an argument and is not dropped.
    EXPECT_EQ(calls[0].size(), 4u);
    EXPECT_FALSE(lua.Run("Client.Fail()", "chunk", &why));
    EXPECT_NE(why.find("no such row"), std::string::npos);
}

TEST(LuaState, PrintGoesToTheEngineLog) {
    LuaState lua;
    // Must exist before the script runs in order to catch the line.
    engine::LogCapture log;
    ASSERT_TRUE(lua.Run("print('patched', 1, nil)", "chunk"));
    // Values are joined by tabs as in Lua's own print, with nil written out.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "lua: patched\t1\tnil"));
}

TEST(LuaState, AScriptErrorNamesTheChunkAndLine) {
    LuaState lua;
    std::string why;
    EXPECT_FALSE(lua.Run("local x = 1\nerror('broken')", "chunk", &why));
    // The chunk name passed to Run and the line of the error call come first.
    EXPECT_NE(why.find("chunk:2: broken"), std::string::npos) << why;
    // A syntax error is found on loading, before any statement runs, and is reported in the same
    // form.
    EXPECT_FALSE(lua.Run("this is not lua", "chunk", &why));
    EXPECT_NE(why.find("chunk:1:"), std::string::npos) << why;
}

}  // namespace
