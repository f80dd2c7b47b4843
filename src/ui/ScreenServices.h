// The screen manager as the screen service that the layers below ui call
// (foundation/ScreenService.h).
#pragma once

// Installs it and registers the screens' components (dialogs, UIDepth, ImageFitterText) (once at start-up, by
// the launcher; tests of the screens may call it too). Main thread; the installed object lives for the run.
// The lower layers' tests keep their recording double instead.
void InstallScreenServices();
