// The game data's implementations of the services that the layers below it call: the sound switches
// of StorageData for SoundManager (foundation/SoundSettings.h), and the settings, tables, player and
// product fields that start-up and the pay orders read (foundation/DataService.h).
#pragma once

// Installs them (once at start-up, by the launcher; tests that play sounds call it too). Main
// thread; the installed objects live for the run and read StorageData::GetInstance().
void InstallDataServices();
