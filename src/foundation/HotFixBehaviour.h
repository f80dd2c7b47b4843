// HotFixBehaviour: the base of the hot-fixable screen and widget components. When a component wakes
// (its Awake calls Init), it runs the patch script "Lua/" + full class name + ".lua.txt" from the
// assets, if a file of that relative path exists in the working directory, in a Lua state of its
// own. Shipping no script is the normal case: then no state is made and nothing is loaded.
//
// A script patches the component by defining global functions named after its patch points; a
// derived class offers a patch point by calling CallPatch(method) first and doing its own work only
// when that returns false. Scripts reach the client only through the binding set (AddBinder): the
// data layer installs GameConfigManager, UserData and ItemType at start-up (see
// data/HotFixBindings.h); later subsystems add theirs the same way.
//
// The state is sandboxed (platform/lua/LuaState.h: no io, os, package, require, debug, binary
// chunks; memory and instruction budgets). A script that fails, or exceeds a budget, is logged with
// its path and never reaches the frame loop or the asset loader's queue; the component goes on with
// its own behaviour.
//
// Thread: main thread only. Lifetime: the Lua state lives from the script's arrival until the
// component is destroyed (closed in OnDestroy). The script asset's reference is kept.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "platform/lua/LuaState.h"

class HotFixBehaviour : public engine::Component {
public:
    using Binder = std::function<void(platform::LuaState& lua)>;

    // Adds bindings every state made afterwards receives (installed once, at start-up).
    static void AddBinder(Binder binder);
    // Removes every binder (tests).
    static void ClearBinders();
    // Gives `lua` the bindings added so far (what every new state receives).
    static void ApplyBinders(platform::LuaState& lua);
    // The budgets of the states made afterwards.
    static platform::LuaLimits& Limits();

    // Looks for the script and, when there is one, loads and runs it (see above). Called by each
    // derived component when it wakes.
    void Init();

    // Runs the script's function `method` with `args` when the script defines one; true when it ran
    // to the end (its results in `results`). False when there is no script or no such function, and
    // when the patch failed (logged).
    bool CallPatch(const std::string& method, const platform::LuaState::Values& args = {},
                   platform::LuaState::Values* results = nullptr);

    // "Lua/" + full class name + ".lua.txt".
    std::string ScriptPath() const;
    const std::string& FullClassName() const { return m_FullClassName; }
    bool HasLuaState() const { return luaEnv != nullptr; }

protected:
    // `fullClassName`: the class name the script path uses ("MainUI", "Quibbo.TipsController").
    explicit HotFixBehaviour(std::string fullClassName);

    void OnDestroy() override;

private:
    void RunScript(const std::string& text);

    std::string m_FullClassName;
    std::unique_ptr<platform::LuaState> luaEnv;
};
