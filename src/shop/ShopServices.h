// The shop layer's start-up: registers the components that the shop, top-up, bag and reward
// templates name, so the template loader can build them.
#pragma once

// Once at start-up, by the launcher (tests of the shop's screens may call it too); calling it again
// registers the same names again. Main thread.
void InstallShopServices();
