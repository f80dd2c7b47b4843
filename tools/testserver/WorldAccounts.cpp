/*
 * Gives each login account its own player name by editing the world's JSON in place. A login
 * records which account is current, and the requests after it read or store that account's entry
 * in a table of names. The login therefore has to come before the requests meant for it.
 */
#include "WorldAccounts.h"

#include "net/protocol/SprotoType.h"

namespace testserver {

using nlohmann::json;

namespace {

json* Enabled(json& doc) {
    auto section = doc.find("accounts");
    if (section == doc.end() || !section->is_object())
        return nullptr;
    auto enabled = section->find("enabled");
    return enabled != section->end() && enabled->is_boolean() && enabled->get<bool>() ? &*section : nullptr;
}

}  // namespace

void AccountLogin(json& doc, const std::string& account) {
    if (json* accounts = Enabled(doc))
        (*accounts)["current"] = account;
}

void AccountRequest(json& doc, std::string_view name, const platform::sproto::SprotoTypeBase* request) {
    json* accounts = Enabled(doc);
    if (accounts == nullptr)
        return;
    const std::string current = accounts->value("current", std::string());
    json& names = (*accounts)["names"];
    if (!names.is_object())
        names = json::object();
    if (name == "getuser") {
        json& player = doc["player"];
        // Without the erase, an account that has no name yet would be answered with the name of
        // the account before it.
        if (names.contains(current) && names[current].is_string())
            player["name"] = names[current];
        else
            player.erase("name");
    } else if (name == "rename") {
        if (const auto* rename = dynamic_cast<const SprotoType::rename::request*>(request))
            names[current] = rename->name();
    }
}

}  // namespace testserver
