// The battle's implementations of the services that the layers below it call
// (foundation/BattleService.h): FightManager's room flag and teardown, and MainLoopManager as the
// battle driver.
#pragma once

// Installs them (once at start-up, by the launcher; tests of the battle may call it too). Main
// thread; the installed object lives for the run.
void InstallBattleServices();
