// LuaState: one sandboxed Lua 5.4 interpreter state for hot-fix scripts.
//
// The sandbox: only the base, string, table, math, utf8 and coroutine libraries; no io, os, package
// (so no require), debug, dofile or loadfile; load and every chunk run here accept text only, never
// binary chunks; string.dump is removed; print writes to the engine log. Every Run or Call has an
// instruction budget (an endless loop is stopped with "instruction budget exceeded") and the state
// has a memory budget (an allocation beyond it fails as "not enough memory"). A failing script is
// reported through the return value and `why`; nothing is thrown and the state stays usable.
//
// Bindings: a small explicit set of C++ functions, each under a global table name, taking and
// returning plain values (nil, boolean, integer, number, string). A bound function that throws
// gives the script a Lua error with the exception's text.
//
// Thread: one thread at a time per state (the main thread for hot fixes). Lifetime: the interpreter
// is closed by the destructor; bound functions live as long as the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace platform {

struct LuaLimits {
    std::size_t memoryBytes = 4 * 1024 * 1024;  // the state's whole heap
    std::uint64_t instructions = 5'000'000;     // VM instructions per Run or Call (in steps of 1000)
};

class LuaState {
public:
    using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
    using Values = std::vector<Value>;
    using Function = std::function<Values(const Values& args)>;

    explicit LuaState(LuaLimits limits = {});
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Runs a text chunk named `chunkName`. False, with the error in `why` (when given), on a syntax
    // or run-time error, a binary chunk, or a budget exceeded.
    bool Run(std::string_view text, const std::string& chunkName, std::string* why = nullptr);

    // Whether the global `name` holds a function.
    bool HasFunction(const std::string& name);
    // Calls the global function `name` with `args`; its results go to `results` (when given). False,
    // with the error in `why`, when there is no such function or the call fails.
    bool Call(const std::string& name, const Values& args, Values* results = nullptr,
              std::string* why = nullptr);

    // Makes `fn` callable by scripts as table.name (the global table is created when missing).
    void Bind(const std::string& table, const std::string& name, Function fn);
    // Sets table.name to a plain value.
    void SetValue(const std::string& table, const std::string& name, const Value& value);

    // Bytes the state's heap holds now.
    std::size_t MemoryInUse() const { return m_MemoryInUse; }

private:
    using Body = int (*)(lua_State* state, LuaState& self);

    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void CountHook(lua_State* state, lua_Debug* debug);
    static int Trampoline(lua_State* state);
    static int ProtectedEntry(lua_State* state);
    static int CallBody(lua_State* state, LuaState& self);
    static int HasFunctionBody(lua_State* state, LuaState& self);
    static int SetBody(lua_State* state, LuaState& self);
    static void PushValue(lua_State* state, const Value& value);
    static Value ReadValue(lua_State* state, int index);

    // Runs `body` in protected mode under the instruction budget; false with the error in `why`.
    bool Protect(Body body, std::string* why);
    // Calls what is on top of the stack, with no arguments, under the instruction budget.
    bool PCall(std::string* why);
    bool Invoke(lua_State* state, std::size_t index);

    // The parameters of the protected body in progress.
    Body m_Body = nullptr;
    std::string m_Name;
    std::string m_Table;
    Value m_Value;
    std::size_t m_FunctionIndex = 0;
    bool m_Found = false;

    LuaLimits m_Limits;
    std::size_t m_MemoryInUse = 0;
    std::uint64_t m_Executed = 0;
    lua_State* m_State = nullptr;
    std::vector<std::unique_ptr<Function>> m_Functions;
    // The arguments and results of the call in progress (kept here, not on the C stack, so that a
    // Lua error raised while they are pushed skips no destructor).
    Values m_Arguments;
    Values m_Results;
    Values m_Scratch;  // the results of the bound function being returned to the script
    std::string m_Error;
};

}  // namespace platform
