// What the foundation uses of the chat store: moving the private-chat notices parked in
// GlobalData::ChatCache during a battle into the store (GlobalManager::SaveChat).
//
// The social layer installs its implementation at start-up (social/SocialServices.h,
// InstallSocialServices()). While nothing is installed the fallback's SaveChat() leaves the cache
// as it is (nothing is lost) and logs its first call once.
//
// Thread: main thread only. Lifetime: see ServiceSlot.h.
#pragma once

#include "foundation/ServiceSlot.h"

class IChatService {
public:
    virtual ~IChatService() = default;

    // Empties GlobalData::ChatCache into the chat store, oldest notice first.
    virtual void SaveChat() = 0;

    // The answer while nothing is installed (see above).
    static IChatService& Fallback();
};

using ChatService = ServiceSlot<IChatService>;
