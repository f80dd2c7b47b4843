// The social layer's implementations of the services that the layers below it call: the chat store
// behind GlobalManager::SaveChat (foundation/ChatService.h); and the registration of the social
// screens' components for their templates; and the chat notice receiver, started again after every
// login ("LoginFinished").
#pragma once

// Installs them (once at start-up, by the launcher; tests may call it too). Main thread; the
// installed object lives for the run.
void InstallSocialServices();
