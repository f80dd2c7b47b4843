// The accounts section of the loopback world ("accounts" in the world file; README.md describes
// it). While its "enabled" is true, each account name that logs in is an account of its own: one
// that logs in for the first time in the server's run has no name (getuser leaves the field out)
// until it renames, and a later login of it, on any connection, gets the name it took. While the
// section is missing or disabled every account is the world's player (the default world ships it
// switched off; the login screens' tests switch it on).
//
// The last login names the account that the following requests are about (the tests play one
// client at a time). Thread: as World (the server's lock).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sproto/SprotoTypeBase.h"

namespace testserver {

// A login of `account` (the login request's account name).
void AccountLogin(nlohmann::json& doc, const std::string& account);
// Before the world answers a request: getuser takes the current account's name (or none), rename
// keeps the new name for the current account.
void AccountRequest(nlohmann::json& doc, std::string_view name,
                    const platform::sproto::SprotoTypeBase* request);

}  // namespace testserver
