// The world's bag side (section "bag" of the world file): equipping what the player owns, the
// wishing well's draws and the treasure wheel. While the section is missing or not "enabled",
// BagReply answers nothing (null) and the plain world answers instead.
//
// - `equip` {itemid}: an item the player owns becomes the equipped weapon, skin or flare (its kind by
//   the id ranges of "kinds"); item 0 takes the flare off. An item not owned is refused.
// - `lottery` {container}: spends one axe of the container (730 + container - 1) when the player
//   holds one and answers the next prize of "lottery"/<container> in turn; the prize is added to
//   the player. A container without prizes is refused.
// - `getcirclelottery`: the 16 slots, the free turns left and the cool-down of "wheel".
// - `circlelottery` {type}: 1 free (one free turn left; starts the cool-down while turns remain),
//   2 coins, 3 diamonds (the price is taken); answers the next prize list of "wheel"/"turns"/<type>
//   in turn, adds the prizes to the player and answers the balances after it. A turn that cannot
//   be paid for is refused.
//
// Refusals carry the section's "refused" code (default 1201). "late" names messages whose answer
// the server sends only after that many ms (BagDelayMs); the world's "errors" section makes any of
// them fail outright.
//
// Thread: as World (called under the server's lock).
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/sproto/SprotoTypeBase.h"

namespace testserver {

std::shared_ptr<platform::sproto::SprotoTypeBase> BagReply(nlohmann::json& doc, std::string_view name,
                                                           const platform::sproto::SprotoTypeBase* request);

// The delay the section gives a reply to the message, in ms (0 for none, or while not enabled).
int BagDelayMs(const nlohmann::json& doc, std::string_view name);

}  // namespace testserver
