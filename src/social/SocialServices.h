// The social layer's implementations of the services that the layers below it call: the chat store
// behind GlobalManager::SaveChat (foundation/ChatService.h).
#pragma once

// Installs them (once at start-up, by the launcher; tests may call it too). Main thread; the
// installed object lives for the run.
void InstallSocialServices();
