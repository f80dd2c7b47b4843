// The components of the activity window, the gift view and the season reward, registered for their
// templates by type name (SignInOfWeek, SignInRow, TaskRow, GiftViewMethod, SeasonRewardMethod).
#pragma once

// Once at start-up (InstallShopServices calls it); again registers the same names again. Main thread.
void RegisterActivityComponents();
