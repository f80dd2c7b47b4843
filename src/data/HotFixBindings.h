// The game data that hot-fix scripts may read, installed into every hot-fix state
// (HotFixBehaviour::AddBinder) once at start-up:
//
//   ItemType.COIN ... ItemType.GIFTS                 the item kinds (integers)
//   GameConfigManager.getItemTypeByID(id)           the kind of an item, 0 when unknown
//   GameConfigManager.GetQualityByID(id)            the quality (Rare) of an item, 0 when unknown
//   GameConfigManager.IsTableExits(name)            whether a table name is accepted
//   UserData.Uid(), UserData.Coin(), UserData.Diamond()
//   UserData.GetItemCountByID(id)                   how many of an item the player holds
//
// Reads only; a script cannot change the tables or the player. Thread: main thread only.
#pragma once

// Adds the bindings above to HotFixBehaviour (call once).
void InstallHotFixBindings();
