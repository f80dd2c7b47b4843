// The network side's implementation of the service that the foundation calls
// (foundation/NetService.h): UserHelper's two hand-off events and time-out handlers, RequestManager's
// session requests, NetWorkManager's heartbeat switches and closing.
#pragma once

// Installs it (once at start-up, by the launcher; tests that run the pump call it too). Main thread;
// the installed object lives for the run.
void InstallNetServices();
