/*
 * Runs Lua source text with a reduced set of libraries, a memory cap and an instruction budget,
 * and lets host and script call each other. Host calls such as Call, Bind and SetValue put their
 * inputs in members; Protect then runs a static body under lua_pcall, which reads them and leaves
 * its answers in members too. Members are used because a Lua error can jump out of a body without
 * running destructors. In the other direction, Trampoline carries a script's call to a bound
 * function and turns a C++ exception into a Lua error.
 */
#include "platform/lua/LuaState.h"

#include <cstdlib>
#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/core/Log.h"

namespace platform {
namespace {

// Instructions between two budget checks. A smaller step stops a script closer to its limit but
// runs the hook more often.
constexpr int kHookEvery = 1000;

// Runs once in every new state, after the libraries: closes what the sandbox leaves out.
constexpr std::string_view kSandbox = R"lua(
local rawload, log, select, tostring, concat = load, __sandbox_log, select, tostring, table.concat
__sandbox_log = nil
dofile, loadfile = nil, nil
string.dump = nil
load = function(chunk, name, mode, ...)
  if select("#", ...) > 0 then return rawload(chunk, name, "t", ...) end
  return rawload(chunk, name, "t")
end
print = function(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  log(concat(parts, "\t"))
end
)lua";

int SandboxLog(lua_State* state) {
    // The type is tested first because lua_tolstring would also accept a number and convert it in
    // place; other types are ignored.
    if (lua_type(state, 1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, 1, &length);
        try {
            engine::Log::Info("lua: " + std::string(text, length));
        } catch (const std::exception&) {
            // A log line that cannot be written is dropped.
        }
    }
    return 0;
}

// The allocator's user pointer is the LuaState given to lua_newstate, and coroutines share it, so
// this works from whichever thread of the state is running. The object must therefore keep its
// address while the state lives.
LuaState& Self(lua_State* state) {
    void* self = nullptr;
    lua_getallocf(state, &self);
    return *static_cast<LuaState*>(self);
}

}  // namespace

LuaState::LuaState(LuaLimits limits) : m_Limits(limits) {
    // Allocate already runs inside this call, so m_Limits has to be set before it.
    m_State = lua_newstate(&LuaState::Allocate, this);
    if (m_State == nullptr) {
        throw std::bad_alloc();
    }
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},        {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8},  {LUA_COLIBNAME, luaopen_coroutine}};
    for (const luaL_Reg& library : libraries) {
        // luaL_requiref sets the global and also leaves the module on the stack, hence the pop.
        // The io, os, package and debug libraries are not in the list.
        luaL_requiref(m_State, library.name, library.func, 1);
        lua_pop(m_State, 1);
    }
    // Must be set before kSandbox runs: that chunk keeps the function in a local for print and
    // then clears the global.
    lua_pushcfunction(m_State, SandboxLog);
    lua_setglobal(m_State, "__sandbox_log");
    std::string why;
    if (!Run(kSandbox, "sandbox", &why)) {
        // A constructor that throws gets no destructor call, so the state is closed here; why
        // already holds its own copy of the message.
        lua_close(m_State);
        throw std::runtime_error("lua sandbox set-up failed: " + why);
    }
}

LuaState::~LuaState() {
    // Closing can run finalizers and frees blocks through Allocate, so it happens while the
    // members still exist.
    lua_close(m_State);
}

void* LuaState::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& state = *static_cast<LuaState*>(self);
    // For a new block Lua passes a type tag in oldSize, not a size, so it must not be counted.
    const std::size_t old = block == nullptr ? 0 : oldSize;
    if (newSize == 0) {
        std::free(block);
        state.m_MemoryInUse -= old;
        return nullptr;
    }
    // Only growth is held to the limit. With 1000 bytes in use, growing a block from 100 to 300
    // tests 1000 - 100 + 300 = 1200.
    if (newSize > old && state.m_MemoryInUse - old + newSize > state.m_Limits.memoryBytes) {
        return nullptr;  // Lua raises "not enough memory"
    }
    void* grown = std::realloc(block, newSize);
    // When realloc fails the old block stays valid and is still Lua's, so the count stays
    // unchanged.
    if (grown != nullptr) {
        state.m_MemoryInUse = state.m_MemoryInUse - old + newSize;
    }
    return grown;
}

void LuaState::CountHook(lua_State* state, lua_Debug*) {
    LuaState& self = Self(state);
    self.m_Executed += kHookEvery;
    // The budget is checked in whole steps: with a limit of 2500, the counts 1000 and 2000 pass
    // and 3000 raises the error.
    if (self.m_Executed > self.m_Limits.instructions) {
        luaL_error(state, "instruction budget exceeded");
    }
}

int LuaState::ProtectedEntry(lua_State* state) {
    LuaState& self = Self(state);
    return self.m_Body(state, self);
}

// Calls the function on top of the stack with no arguments and pops it, or the error that replaces
// it, so the stack ends one lower. The count restarts at zero on entry.
bool LuaState::PCall(std::string* why) {
    m_Executed = 0;
    lua_sethook(m_State, &LuaState::CountHook, LUA_MASKCOUNT, kHookEvery);
    const int status = lua_pcall(m_State, 0, 0, 0);
    lua_sethook(m_State, nullptr, 0, 0);
    if (status == LUA_OK) {
        return true;
    }
    if (why != nullptr) {
        const char* message = lua_tostring(m_State, -1);
        *why = message != nullptr ? message : "(an error object that is not a string)";
    }
    lua_pop(m_State, 1);
    return false;
}

bool LuaState::Protect(Body body, std::string* why) {
    m_Body = body;
    // A C function without upvalues needs no allocation, so pushing it outside the protected call
    // cannot raise a memory error. It cannot carry data either, which is why the body travels in
    // m_Body.
    lua_pushcfunction(m_State, &LuaState::ProtectedEntry);
    return PCall(why);
}

bool LuaState::Run(std::string_view text, const std::string& chunkName, std::string* why) {
    // The leading "=" makes Lua show the name as it is in messages. Mode "t" below refuses
    // precompiled chunks.
    const std::string name = "=" + chunkName;
    if (luaL_loadbufferx(m_State, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
        if (why != nullptr) {
            const char* message = lua_tostring(m_State, -1);
            *why = message != nullptr ? message : "cannot load the chunk";
        }
        lua_pop(m_State, 1);
        return false;
    }
    return PCall(why);
}

LuaState::Value LuaState::ReadValue(lua_State* state, int index) {
    switch (lua_type(state, index)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(state, index) != 0;
        case LUA_TNUMBER:
            // Keeps Lua's two number kinds apart: 3 becomes an int64 and 3.0 a double.
            if (lua_isinteger(state, index)) {
                return static_cast<std::int64_t>(lua_tointeger(state, index));
            }
            return static_cast<double>(lua_tonumber(state, index));
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            return std::string(text, length);
        }
        default:
            return std::monostate{};
    }
}

void LuaState::PushValue(lua_State* state, const Value& value) {
    // The cases are positions in the variant, so reordering Value's alternatives means renumbering
    // them; otherwise std::get throws.
    switch (value.index()) {
        case 1:
            lua_pushboolean(state, std::get<bool>(value) ? 1 : 0);
            break;
        case 2:
            lua_pushinteger(state, static_cast<lua_Integer>(std::get<std::int64_t>(value)));
            break;
        case 3:
            lua_pushnumber(state, static_cast<lua_Number>(std::get<double>(value)));
            break;
        case 4: {
            const std::string& text = std::get<std::string>(value);
            lua_pushlstring(state, text.data(), text.size());
            break;
        }
        default:
            lua_pushnil(state);
    }
}

// Pushes the global table `table`, creating it when missing (raw access: a script's
// metatables on the globals are not consulted).
static void PushGlobalTable(lua_State* state, const std::string& table) {
    lua_pushglobaltable(state);
    lua_pushlstring(state, table.data(), table.size());
    lua_rawget(state, -2);
    // A global of another type under this name is replaced too. At the rawset the stack is
    // globals, new table, key, table copy, so -4 is the globals.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushlstring(state, table.data(), table.size());
        lua_pushvalue(state, -2);
        lua_rawset(state, -4);
    }
    lua_remove(state, -2);
}

int LuaState::HasFunctionBody(lua_State* state, LuaState& self) {
    lua_pushglobaltable(state);
    lua_pushlstring(state, self.m_Name.data(), self.m_Name.size());
    lua_rawget(state, -2);
    // The value stays on top of the stack because CallBody goes on to call it. The raw type test
    // means a table with a __call metamethod does not count.
    self.m_Found = lua_isfunction(state, -1);
    return 0;
}

int LuaState::CallBody(lua_State* state, LuaState& self) {
    HasFunctionBody(state, self);
    if (!self.m_Found) {
        return luaL_error(state, "no function %s", self.m_Name.c_str());
    }
    // The globals sit at 1 and the function at 2, so base is 1. lua_call removes the function and
    // its arguments, so two results land at 2 and 3, which the loop reads.
    const int base = lua_gettop(state) - 1;  // below the function
    luaL_checkstack(state, static_cast<int>(self.m_Arguments.size()) + 1, "too many arguments");
    for (const Value& argument : self.m_Arguments) {
        PushValue(state, argument);
    }
    lua_call(state, static_cast<int>(self.m_Arguments.size()), LUA_MULTRET);
    self.m_Results.clear();
    for (int i = base + 1; i <= lua_gettop(state); ++i) {
        self.m_Results.push_back(ReadValue(state, i));
    }
    return 0;
}

int LuaState::SetBody(lua_State* state, LuaState& self) {
    PushGlobalTable(state, self.m_Table);
    lua_pushlstring(state, self.m_Name.data(), self.m_Name.size());
    // The index is one-based so that 0 can mean "store m_Value". The first bound function has 1
    // here and carries upvalue 0, its place in m_Functions.
    if (self.m_FunctionIndex != 0) {
        lua_pushlightuserdata(state, &self);
        lua_pushinteger(state, static_cast<lua_Integer>(self.m_FunctionIndex - 1));
        lua_pushcclosure(state, &LuaState::Trampoline, 2);
    } else {
        PushValue(state, self.m_Value);
    }
    lua_rawset(state, -3);
    return 0;
}

bool LuaState::HasFunction(const std::string& name) {
    m_Name = name;
    m_Found = false;
    // An error during the lookup also counts as "not found".
    return Protect(&LuaState::HasFunctionBody, nullptr) && m_Found;
}

// On failure *results is left as it was and why receives the message.
bool LuaState::Call(const std::string& name, const Values& args, Values* results, std::string* why) {
    m_Name = name;
    m_Arguments = args;
    m_Results.clear();
    const bool ok = Protect(&LuaState::CallBody, why);
    if (ok && results != nullptr) {
        *results = m_Results;
    }
    m_Arguments.clear();
    return ok;
}

void LuaState::Bind(const std::string& table, const std::string& name, Function fn) {
    // Held by pointer, so a Function keeps its address when the vector grows, even if it is
    // running and binds another. It is appended first because its index is the new size.
    m_Functions.push_back(std::make_unique<Function>(std::move(fn)));
    m_Table = table;
    m_Name = name;
    m_FunctionIndex = m_Functions.size();
    std::string why;
    if (!Protect(&LuaState::SetBody, &why)) {
        engine::Log::Error("lua: cannot bind " + table + "." + name + ": " + why);
    }
    m_FunctionIndex = 0;
}

void LuaState::SetValue(const std::string& table, const std::string& name, const Value& value) {
    m_Table = table;
    m_Name = name;
    m_Value = value;
    m_FunctionIndex = 0;
    std::string why;
    if (!Protect(&LuaState::SetBody, &why)) {
        engine::Log::Error("lua: cannot set " + table + "." + name + ": " + why);
    }
}

bool LuaState::Invoke(lua_State* state, std::size_t index) {
    m_Arguments.clear();
    for (int i = 1; i <= lua_gettop(state); ++i) {
        m_Arguments.push_back(ReadValue(state, i));
    }
    // No C++ exception may pass through Lua's own frames, so the failure is kept as text in
    // m_Error for Trampoline to raise.
    try {
        m_Results = (*m_Functions.at(index))(m_Arguments);
        return true;
    } catch (const std::exception& error) {
        m_Error = error.what();
    } catch (...) {
        m_Error = "a bound function failed";
    }
    return false;
}

int LuaState::Trampoline(lua_State* state) {
    auto& self = *static_cast<LuaState*>(lua_touserdata(state, lua_upvalueindex(1)));
    const auto index = static_cast<std::size_t>(lua_tointeger(state, lua_upvalueindex(2)));
    bool ok = false;
    {
        // A bound function may be called from inside a Call: keep that call's arguments and
        // results. The scope ends before anything can raise a Lua error, so no destructor is skipped.
        Values outerArguments = std::move(self.m_Arguments);
        Values outerResults = std::move(self.m_Results);
        ok = self.Invoke(state, index);
        // The results go to a member, not a local, because the pushes below can raise a Lua error.
        self.m_Scratch = std::move(self.m_Results);
        self.m_Arguments = std::move(outerArguments);
        self.m_Results = std::move(outerResults);
    }
    const int count = static_cast<int>(self.m_Scratch.size());
    if (!ok) {
        lua_pushlstring(state, self.m_Error.data(), self.m_Error.size());
        return lua_error(state);
    }
    luaL_checkstack(state, count, "too many results");
    for (const Value& value : self.m_Scratch) {
        PushValue(state, value);
    }
    return count;
}

}  // namespace platform
