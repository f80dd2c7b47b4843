// The default text loader of GameConfigManager: fetches a text asset through the asset loader.
#pragma once

#include "data/GameConfigManager.h"

// A loader that asks the asset loader for the text asset at the path (auto-release form) and
// answers with its text, or std::nullopt when there is no such asset. Main thread only.
GameConfigManager::TextLoader DefaultTableTextLoader();
