/*
 * Registers a binder that publishes item kinds, item and table lookups and player balances to a
 * hot-fix Lua state. The binder fills in the ItemType constants first and then binds functions
 * that capture nothing and fetch the shared instances on each call, so a script sees the current
 * values. Integer arguments go through IntArgument, which throws on a bad one.
 */
#include "data/HotFixBindings.h"

#include <stdexcept>
#include <utility>

#include "data/GameConfigManager.h"
#include "data/ItemType.h"
#include "data/UserData.h"
#include "foundation/HotFixBehaviour.h"

namespace {

using Values = platform::LuaState::Values;

// `index` counts from 0 but the message counts from 1, so an empty list with index 0 reports
// "argument 1 must be an integer". A value held as another type, such as a string, is refused as
// well, not converted.
std::int64_t IntArgument(const Values& args, std::size_t index) {
    if (index < args.size()) {
        if (const auto* value = std::get_if<std::int64_t>(&args[index])) {
            return *value;
        }
    }
    throw std::invalid_argument("argument " + std::to_string(index + 1) + " must be an integer");
}

// Narrows to the 32-bit ids of the tables by keeping the low 32 bits: 4294967297 becomes 1.
std::int32_t Id(const Values& args) {
    return static_cast<std::int32_t>(IntArgument(args, 0));
}

}  // namespace

void InstallHotFixBindings() {
    HotFixBehaviour::AddBinder([](platform::LuaState& lua) {
        // The strings are what scripts see, so they are separate from the enumerator names; a new
        // ItemType needs its own entry here to reach scripts.
        const std::pair<const char*, ItemType> kinds[] = {{"COIN", ItemType::COIN},
                                                          {"DIAMOND", ItemType::DIAMOND},
                                                          {"RESOURCE", ItemType::RESOURCE},
                                                          {"ADDBLOOD", ItemType::ADDBLOOD},
                                                          {"STRENGTHEN", ItemType::STRENGTHEN},
                                                          {"SKIN", ItemType::SKIN},
                                                          {"WEAPON", ItemType::WEAPON},
                                                          {"AXE", ItemType::AXE},
                                                          {"FRAGMENT", ItemType::FRAGMENT},
                                                          {"FLARE", ItemType::FLARE},
                                                          {"GIFTS", ItemType::GIFTS}};
        for (const auto& [name, kind] : kinds) {
            lua.SetValue("ItemType", name, static_cast<std::int64_t>(kind));
        }
        // The result can be compared directly with the ItemType constants; an unknown item's 0
        // equals none of them, as they start at 1.
        lua.Bind("GameConfigManager", "getItemTypeByID", [](const Values& args) -> Values {
            return {static_cast<std::int64_t>(GameConfigManager::GetInstance().getItemTypeByID(Id(args)))};
        });
        lua.Bind("GameConfigManager", "GetQualityByID", [](const Values& args) -> Values {
            return {static_cast<std::int64_t>(GameConfigManager::GetInstance().GetQualityByID(Id(args)))};
        });
        lua.Bind("GameConfigManager", "IsTableExits", [](const Values& args) -> Values {
            // Unlike the id lookups, a missing or non-string argument gives false instead of
            // throwing.
            const auto* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
            return {name != nullptr && GameConfigManager::IsTableExits(*name)};
        });
        lua.Bind("UserData", "Uid", [](const Values&) -> Values { return {UserData::GetInstance().Uid()}; });
        lua.Bind("UserData", "Coin",
                 [](const Values&) -> Values { return {UserData::GetInstance().Coin()}; });
        lua.Bind("UserData", "Diamond",
                 [](const Values&) -> Values { return {UserData::GetInstance().Diamond()}; });
        // Passes the full 64-bit id on, without the narrowing done by Id.
        lua.Bind("UserData", "GetItemCountByID", [](const Values& args) -> Values {
            return {
                static_cast<std::int64_t>(UserData::GetInstance().GetItemCountByID(IntArgument(args, 0)))};
        });
    });
}
