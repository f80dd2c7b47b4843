/*
 * Runs an optional Lua script for a component and routes named calls into it. Init looks for the
 * file and has LoadManager fetch its text; RunScript then builds a state from the shared limits
 * and binders and runs the text, which defines the functions CallPatch later looks up. Limits and
 * binders are read when the state is made, so they must be set before that. Failures are logged
 * and leave the caller to its own behaviour.
 */
#include "foundation/HotFixBehaviour.h"

#include <filesystem>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

#include "foundation/LoadManager.h"

namespace {

// The function-local static is built on first use, so AddBinder works even during static
// initialisation.
std::vector<HotFixBehaviour::Binder>& Binders() {
    static std::vector<HotFixBehaviour::Binder> binders;
    return binders;
}

}  // namespace

HotFixBehaviour::HotFixBehaviour(std::string fullClassName) : m_FullClassName(std::move(fullClassName)) {}

void HotFixBehaviour::AddBinder(Binder binder) {
    Binders().push_back(std::move(binder));
}

void HotFixBehaviour::ClearBinders() {
    Binders().clear();
}

void HotFixBehaviour::ApplyBinders(platform::LuaState& lua) {
    for (const Binder& binder : Binders()) {
        binder(lua);
    }
}

platform::LuaLimits& HotFixBehaviour::Limits() {
    static platform::LuaLimits limits;
    return limits;
}

std::string HotFixBehaviour::ScriptPath() const {
    return "Lua/" + m_FullClassName + ".lua.txt";
}

void HotFixBehaviour::Init() {
    const std::string path = ScriptPath();
    std::error_code ec;
    // With `ec` a file system error does not throw; it yields false and counts as no script.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return;  // no script: the normal case
    }
    // The load may finish in a later frame, so the callback holds this Ref and not a bare `this`.
    engine::Ref<HotFixBehaviour> self(this);
    LoadManager::LoadResource<engine::TextAsset>(path, [self](std::shared_ptr<engine::TextAsset> asset) {
        if (!self || !asset) {
            return;  // the component is gone, or the asset is missing
        }
        const std::string text = asset->Text();
        if (!text.empty()) {
            self->RunScript(text);
        }
    });
}

void HotFixBehaviour::RunScript(const std::string& text) {
    try {
        luaEnv = std::make_unique<platform::LuaState>(Limits());
        ApplyBinders(*luaEnv);
    } catch (const std::exception& error) {
        engine::Log::Error("hotfix " + ScriptPath() + ": no Lua state (" + error.what() + ")");
        // A binder may have thrown halfway; dropping the state keeps CallPatch from using one with
        // incomplete bindings.
        luaEnv.reset();
        return;
    }
    std::string why;
    if (!luaEnv->Run(text, "chunk", &why)) {
        engine::Log::Error("hotfix " + ScriptPath() + ": " + why);
    }
}

bool HotFixBehaviour::CallPatch(const std::string& method, const platform::LuaState::Values& args,
                                platform::LuaState::Values* results) {
    if (!luaEnv || !luaEnv->HasFunction(method)) {
        return false;
    }
    std::string why;
    if (!luaEnv->Call(method, args, results, &why)) {
        engine::Log::Error("hotfix " + ScriptPath() + ", " + method + ": " + why);
        // False makes the caller do its own work, although whatever the patch did before failing
        // is not undone here.
        return false;
    }
    return true;
}

void HotFixBehaviour::OnDestroy() {
    luaEnv.reset();
}
