// The battle's implementations of the services that the layers below it call: room entry and the
// leave by request (LoadFightRoom), FightManager's room flag and teardown and MainLoopManager as
// the battle driver (foundation/BattleService.h), the key frames into SyncData's queue
// (net/FrameSyncService.h) and the time-up push into FightTimeUp (TimeUpScreens.h). Installing them
// also registers the battle's components for templates and scenes (BattleComponents.h).
#pragma once

// Installs them (once at start-up, by the launcher; tests of the battle may call it too). Main
// thread; the installed object lives for the run.
void InstallBattleServices();
