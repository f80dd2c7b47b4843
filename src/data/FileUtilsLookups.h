// Gives FileUtils the table names its icon paths are built from (skin, weapon and fragment rows of
// GameConfigManager::GetInstance()). Call once at start-up. Thread: main thread only.
#pragma once

void InstallFileUtilsLookups();
